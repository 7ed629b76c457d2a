/*
 * Drives the telemetry setup dialog against a document held in memory and checks what opening it,
 * switching servers, OK and Cancel leave behind. The fixture puts channels into the telemetry
 * model, saves them to the configuration image and loads them back; the tests then open the dialog
 * on that document, work its widgets and read the outcome from the image, the model or the saved
 * bytes. Model and image are separate states, so SaveToImage or LoadFromImage has to run before a
 * change to one can be relied on in the other. Message boxes and modal windows are answered by
 * steps queued ahead of the click that raises them.
 */
#include "telemetry/form_telemetry_main.h"

#include "app/channels/channel_multi_select.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/w5_layout.h"
#include "telemetry/frame_telemetry.h"
#include "telemetry/frame_telemetry_v2.h"
#include "tests/config/document/document_test_support.h"
#include "tests/config/telemetry/test_telemetry.h"
#include "tests/setup/overloaded_document.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using namespace w5_layout;
using Channel = CTelemetry2::CChannel;

// Compared as a whole, so the line breaks and the space before the question mark count too.
const QString kServerQuestion = QStringLiteral(
    "Some setup information may be lost if the telemetry server is changed.\r\n\r\nAre you sure you want to continue ?");

// The document's SetOverloaded(true) makes an OK run into the channel limit without any channels
// being added; one test below reaches the limit with real outputs instead.
class TelemetrySetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest_support::QuietChannelFilers();
        Owned = std::make_unique<setuptest::OverloadedDocument>();
        // Both channels go into group 1 at rate index 0; the tests that expect a channel count of
        // 2 count these.
        for (const std::int16_t id : {300, 301})
            Add(id, 1, 0);
        // The model is emptied and rebuilt from the saved image, so a test starts with the two
        // agreeing and with channels that have been through the image once.
        Telemetry().SaveToImage();
        Telemetry().ClearGroups();
        Telemetry().LoadFromImage();
    }

    setuptest::OverloadedDocument& Doc() { return *Owned; }
    CTelemetry2T<Dev_WFT>& Telemetry() { return *Doc().GetTelemetry(); }
    // The new channel is handed to the group as a bare pointer; nothing here deletes it.
    void Add(std::int16_t id, int group, std::int16_t rate)
    {
        Telemetry().GetGroup(group).AddChannel(new Channel(id, rate, true));
    }
    // The bytes of a handle ended at once: the next lookup compares the
    // image, as after a write of the program's own.
    std::uint8_t* Image()
    {
        // The pointer leaves the Edit call that supplied it. Callers mostly ask again instead of
        // keeping it, above all after the dialog has run.
        std::uint8_t* bytes = nullptr;
        Doc().WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data(); });
        return bytes;
    }
    // Copies from the start of the image to the end of the telemetry area, so a comparison also
    // notices a change in front of the area. The two Image() calls form one range and rely on
    // getting the same buffer.
    std::vector<std::uint8_t> Telemetered()
    {
        return {Image(), Image() + kAreaOffset + kAreaSize};
    }
    // The raw image followed by the blocks the filer writes, kept in memory; comparing two results
    // therefore covers more than the image alone.
    std::string Saved()
    {
        std::ostringstream out(std::ios::binary);
        out.write(reinterpret_cast<const char*>(Image()), Doc().GetImageSize());
        Doc().GetFiler()->WriteBlocks(out);
        return out.str();
    }
    // Uses show() and not exec(), so control comes straight back to the test and result() can be
    // read after a button has closed the form. The caller owns the form.
    std::unique_ptr<TFormTelemetryMain> Open()
    {
        auto form = std::make_unique<TFormTelemetryMain>(nullptr, nullptr, &Doc());
        form->show();
        return form;
    }

    // Data type and units stay 0 from the empty initialiser; only the identifier and the name are
    // filled in.
    void List(std::int16_t id)
    {
        CHANNEL_LIST_ENTRY entry {};
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Channel " + std::to_string(id));
        Doc().GetChannelList()->AddChannel(entry);
    }
    // Comms outputs of the image's own references take new channels until
    // the configuration generates as many as the logger has slots, one more
    // than fit; their identifier offsets.
    std::vector<std::int32_t> FillToTheChannelLimit()
    {
        const CCfgChanDescList& references = *Doc().GetChanDescList();
        const auto ident = [&](const CCfgChanDesc& desc) { return ReadImageInt16(Doc().GetImage(), desc.GetIdentOffset()); };
        // A set, because outputs that share an identifier count once: 300, 300 and 301 make two
        // generated channels.
        std::set<std::int16_t> generated;
        for (const CCfgChanDesc& desc : references.GetDescs()) {
            if (desc.IsActiveOutput())
                generated.insert(ident(desc));
        }
        std::vector<std::int32_t> offsets;
        for (const CCfgChanDesc& desc : references.GetDescs()) {
            // With 3 identifiers already generated, 997 offsets are collected before the sum
            // reaches 1000. If the references run out first, the result is shorter.
            if (generated.size() + offsets.size() >= 1000)
                break;
            // Only outputs whose identifier is 0 are taken, so writing 0 at the returned offsets
            // later undoes the fill exactly.
            if (desc.IsOutput() && desc.GetSuppressOffset() != 0 && desc.IsEnabled() && ident(desc) == 0)
                offsets.push_back(desc.GetIdentOffset());
        }
        return Doc().WriteImage().Edit([&](std::span<std::uint8_t> image) {
            // Counting up from 2000 gives each output a different identifier; equal ones would
            // count as a single channel.
            for (std::size_t i = 0; i < offsets.size(); ++i)
                WriteImageInt16(image.data(), offsets[i], static_cast<std::int16_t>(2000 + i));
            return offsets;
        });
    }
    // (group, channel) of every record of the image's packet table.
    static std::vector<std::pair<int, std::int16_t>> Packed(const std::uint8_t* image)
    {
        std::vector<w5io::PacketEntry> entries;
        // An unreadable table fails the test but does not stop it. The pairs keep the order of the
        // table, so comparisons with the result depend on order.
        EXPECT_TRUE(w5io::ReadPacketTable(image + kAreaOffset, entries));
        std::vector<std::pair<int, std::int16_t>> channels;
        for (const w5io::PacketEntry& entry : entries) {
            for (const w5io::ChannelRecord& record : entry.Records)
                channels.emplace_back(entry.Group, record.ChannelId);
        }
        return channels;
    }

    // Made once the channel filers are quiet.
    std::unique_ptr<setuptest::OverloadedDocument> Owned;
    // No comms device is a telemetry link.
    telemetrytest::CScriptedDeviceTypes DeviceTypes {{}, {}};
};

} // namespace

TEST_F(TelemetrySetupDialog, OpensOnTheServerInUse)
{
    {
        auto form = Open();
        EXPECT_EQ(form->windowTitle(), "Telemetry Setup");
        EXPECT_EQ(form->ComboBoxTelemetryServer->currentText(), "Quarn W5");
        EXPECT_EQ(form->Server(), 2);
        EXPECT_TRUE(form->FrameT2->isVisible());
        EXPECT_FALSE(form->FrameTelemetry->isVisible());
        ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("telemetry_setup_w5.png")));
        form->reject();
    }
    // A non-zero marker in the first generation record is enough to turn the next dialog to the
    // other server, although the two channels from SetUp are still in the image.
    w5io::WriteInt16(Image() + kFirstGenOffset + kFirstGenMarkerOffset, 7);
    auto form = Open();
    EXPECT_EQ(form->ComboBoxTelemetryServer->currentText(), "Quarn Telemetry");
    EXPECT_EQ(form->Server(), 1);
    EXPECT_TRUE(form->FrameTelemetry->isVisible());
    EXPECT_FALSE(form->FrameT2->isVisible());
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("telemetry_setup_first_generation.png")));
    form->reject();
}

// The combo index and Server() run in opposite directions: index 0 is server 2, index 1 is server
// 1.
TEST_F(TelemetrySetupDialog, AServerSwitchAsksFirst)
{
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    form->ComboBoxTelemetryServer->setCurrentIndex(0); // the one in effect
    EXPECT_TRUE(prompts.Asked().empty());
    // The answer has to be queued first, because the question is asked inside setCurrentIndex and
    // is over when that call returns.
    prompts.Then(IDNO);
    form->ComboBoxTelemetryServer->setCurrentIndex(1);
    EXPECT_EQ(prompts.Last().Text, kServerQuestion);
    EXPECT_EQ(prompts.Last().Caption, "Change Telemetry Server");
    // After No the combo has to go back by itself, or it would name a server that is not in
    // effect.
    EXPECT_EQ(form->ComboBoxTelemetryServer->currentIndex(), 0);
    EXPECT_EQ(form->Server(), 2);
    EXPECT_EQ(Telemetry().GetChannelCount(), 2);

    prompts.Then(IDYES);
    form->ComboBoxTelemetryServer->setCurrentIndex(1);
    EXPECT_EQ(form->Server(), 1);
    EXPECT_TRUE(form->FrameTelemetry->isVisible());
    EXPECT_EQ(form->FrameTelemetry->RealTimeList().size(), 2u);
    form->reject();
}

// Covers both kinds of change Cancel has to undo: those that reach the document while the dialog
// is open, such as the new salt, and text still waiting in an edit.
TEST_F(TelemetrySetupDialog, CancelPutsEverythingBack)
{
    Telemetry().SetSecurityName("Pit Wall");
    Telemetry().SetPasswordDigest({1, 2, 3});
    w5io::WriteUInt16(Image() + kAreaOffset + kSecurityFlagOffset, 128);
    Telemetry().SaveToImage();
    Telemetry().GetGroup(1).GetChannel(0)->SetAlias("Oil");
    // Saves the alias as well, so model and image agree when the snapshots below are taken and any
    // later difference comes from the dialog.
    Telemetry().SaveToImage();
    const std::vector<std::uint8_t> image = Telemetered();
    const CTelemetry2::SecurityRecord security = Telemetry().GetSecurityRecord();
    const std::string saved = Saved();
    const auto copy = Doc().Clone();

    auto form = Open();
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES); // a new salt
        form->FrameT2->GenerateSaltBTN->click();
        EXPECT_NE(Telemetry().GetSecurityRecord(), security);
        // One answer for each of the two switches that follow.
        prompts.Then(IDYES).Then(IDYES); // to the first generation and back
        form->ComboBoxTelemetryServer->setCurrentIndex(1);
        form->ComboBoxTelemetryServer->setCurrentIndex(0);
    }
    form->FrameT2->EditUserName->setText(QStringLiteral("Other"));
    // QLineEdit::setText does not emit textEdited, which is sent only for typing, so the signal is
    // raised by hand to make the edit look like the user's.
    emit form->FrameT2->EditUserName->textEdited(QStringLiteral("Other"));
    form->ButtonCancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(Telemetered(), image);
    EXPECT_EQ(Telemetry().GetSecurityRecord(), security);
    EXPECT_TRUE(Doc().IsEqual(*copy));
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(Telemetry().GetChannelCount(), 2);
    EXPECT_EQ(Telemetry().GetGroup(1).GetChannel(0)->GetAlias(), "Oil");
}

// OK writes the edits to the document before the channel limit is checked, so a refusal leaves
// them there with the dialog still open. Both ways on from that state are tried.
TEST_F(TelemetrySetupDialog, AnOkOverTheChannelLimitStaysOpenWithTheApplyInTheDocument)
{
    const std::vector<std::uint8_t> opened = Telemetered();
    for (const bool thenOk : {true, false}) {
        SCOPED_TRACE(thenOk ? "then OK" : "then Cancel");
        auto form = Open();
        form->FrameT2->MemoInitialiser->setPlainText(QStringLiteral("AT"));
        Doc().SetOverloaded(true);
        {
            kvrtest::ScriptedPrompts prompts;
            prompts.Then(IDOK);
            form->ButtonOk->click();
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                          "You should clear some channels and try again."));
        }
        // A dialog that has not been closed has result 0, the same value as Rejected, so only the
        // visibility check below proves that it is still open.
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_TRUE(form->isVisible());
        // Building the string from a char pointer reads up to the first zero byte, so the text
        // must end in one within the image.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Image() + kAreaOffset + kInitTextOffset)), "AT")
            << "the apply was taken out of the document";
        EXPECT_EQ(form->FrameT2->MemoInitialiser->toPlainText(), "AT") << "the edit is kept for the next OK";

        Doc().SetOverloaded(false);
        if (thenOk) {
            form->ButtonOk->click();
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(Image() + kAreaOffset + kInitTextOffset)), "AT");
            // The snapshot was taken once, before the loop, so the accepted text has to be taken
            // out again for the Cancel round to start from the same bytes. LoadFromImage then
            // brings the model back in line.
            std::memcpy(Image(), opened.data(), opened.size());
            Telemetry().LoadFromImage();
        } else {
            form->ButtonCancel->click();
            EXPECT_EQ(form->result(), QDialog::Rejected);
            // Cancel must also remove what the refused OK had already written.
            EXPECT_EQ(Telemetered(), opened);
        }
    }
}

// One edit of a record that has changed 7 times: however many OKs the
// channel limit refuses first, the OK that closes counts one change, and
// Cancel after them puts the record back as it was.
TEST_F(TelemetrySetupDialog, ARefusedFirstGenerationOkCountsNoChangeOfItsOwn)
{
    // Byte offsets from the start of the first generation record, both read and written as 16-bit
    // numbers.
    constexpr std::size_t kRepeat = 1030;
    constexpr std::size_t kChangeCount = 1114;
    // Each round starts with a count of 7 and a repeat of 0. An accepted OK gives 8 and 4 after 0,
    // 1 or 3 refusals; Cancel after two refusals gives 7 and 0 again.
    const struct {
        int refused;
        bool ok;
        std::int16_t count;
        std::int16_t repeat;
    } cases[] = {{0, true, 8, 4}, {1, true, 8, 4}, {3, true, 8, 4}, {2, false, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.refused) + (c.ok ? " refused, then OK" : " refused, then Cancel"));
        std::uint8_t* record = Image() + kFirstGenOffset;
        w5io::WriteInt16(record + kFirstGenMarkerOffset, 1);
        w5io::WriteInt16(record + kChangeCount, 7);
        w5io::WriteInt16(record + kRepeat, 0);
        // Taken anew in each round, since an earlier accepted OK may have left other bytes of the
        // image different.
        const std::vector<std::uint8_t> opened = Telemetered();
        auto form = Open();
        form->FrameTelemetry->EditRepeat->setText(QStringLiteral("4"));
        Doc().SetOverloaded(true);
        for (int i = 0; i < c.refused; ++i) {
            kvrtest::ScriptedPrompts prompts;
            prompts.Then(IDOK);
            form->ButtonOk->click();
            ASSERT_EQ(prompts.Asked().size(), 1u);
            ASSERT_TRUE(form->isVisible());
            EXPECT_EQ(w5io::ReadInt16(Image() + kFirstGenOffset + kRepeat), 4) << "the apply left the document";
            // Still 8 after the third refusal; adding one for each click would have reached 10.
            EXPECT_EQ(w5io::ReadInt16(Image() + kFirstGenOffset + kChangeCount), 8);
        }
        Doc().SetOverloaded(false);
        if (c.ok) {
            form->ButtonOk->click();
            EXPECT_EQ(form->result(), QDialog::Accepted);
        } else {
            form->ButtonCancel->click();
            EXPECT_EQ(form->result(), QDialog::Rejected);
            EXPECT_EQ(Telemetered(), opened);
        }
        EXPECT_EQ(w5io::ReadInt16(Image() + kFirstGenOffset + kChangeCount), c.count);
        EXPECT_EQ(w5io::ReadInt16(Image() + kFirstGenOffset + kRepeat), c.repeat);
    }
}

TEST_F(TelemetrySetupDialog, OkOnTheFirstGenerationCommitsIt)
{
    // The marker makes the dialog open on the first generation page, whose repeat field is the one
    // at offset 1030.
    w5io::WriteInt16(Image() + kFirstGenOffset + kFirstGenMarkerOffset, 1);
    auto form = Open();
    form->FrameTelemetry->EditRepeat->setText(QStringLiteral("4"));
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(w5io::ReadInt16(Image() + kFirstGenOffset + 1030), 4);
}

TEST_F(TelemetrySetupDialog, LeavingADelayEditForCancelShowsNoMessage)
{
    auto form = Open();
    form->activateWindow();
    // A widget gets the keyboard focus only in the active window, so the focus steps below depend
    // on this wait.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form->isActiveWindow(); }));
    // The delay edit has to be on the page showing, as a hidden widget cannot take the focus.
    form->FrameT2->PageControl1->setCurrentIndex(1);
    QLineEdit* delay = form->FrameT2->EditInitialiserDelay;
    delay->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return delay->hasFocus(); }));
    delay->setText(QStringLiteral("x"));
    {
        // Leaving it for another control checks it.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonHelp->setFocus();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return !prompts.Asked().empty(); }));
        EXPECT_TRUE(prompts.Last().Text.startsWith("'x' is not a valid entry for initialiser delay."));
    }
    // The text is still the invalid "x", so leaving the edit once more would bring up the message
    // again if the focus went anywhere but Cancel. No answer is scripted from here on because no
    // message may come.
    delay->setFocus();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return delay->hasFocus(); }));
    form->ButtonCancel->setFocus(); // as the press on Cancel does
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form->ButtonCancel->hasFocus(); }));
    EXPECT_TRUE(form->IsCancelFocused());
    form->ButtonCancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(TelemetrySetupDialog, WithoutTheCommsDeviceTypesTheLinkShowsAsNone)
{
    // The call swaps a setting shared beyond this form and returns the former value, which the
    // last line puts back so that later tests do not inherit the null.
    ITelemetryDeviceTypes* previous = SetTelemetryDeviceTypes(nullptr);
    auto form = Open();
    EXPECT_EQ(form->FrameT2->LabelThroughput->text(), "(No telemetry comms configured)");
    form->reject();
    SetTelemetryDeviceTypes(previous);
}

// A refused OK leaves its apply, a third channel in the first group, in
// the document. Whether Cancel then puts the opened image back or, a channel
// freed, OK keeps the apply, the next channel count leaves every group whole,
// and the file saved and loaded again holds each group's channels.
TEST_F(TelemetrySetupDialog, ARefusedOkThenCancelOrOkLeavesEveryGroupToTheNextChannelCount)
{
    KvrChannelWindowsScope services;
    // 302 is listed but not yet in any group; it is the channel the picker adds later.
    for (const std::int16_t id : {300, 301, 302})
        List(id);
    const std::vector<std::pair<int, std::int16_t>> opened = {{0, 300}, {1, 301}};
    // 302 is added last yet stands second, because the packet table is compared group by group.
    const std::vector<std::pair<int, std::int16_t>> applied = {{0, 300}, {0, 302}, {1, 301}};
    for (const bool thenOk : {false, true}) {
        SCOPED_TRACE(thenOk ? "then OK" : "then Cancel");
        // Each round rebuilds the groups, since the one before may have kept 302. Unlike in SetUp,
        // the two channels sit in different groups, so the loss of either group would show.
        Telemetry().ClearGroups();
        Telemetry().CreateChannel(300, 0, -1);
        Telemetry().CreateChannel(301, 1, -1);
        Telemetry().SaveToImage();
        Telemetry().LoadFromImage();
        ASSERT_EQ(Packed(Doc().GetImage()), opened);
        // Filled before the dialog opens, so that the outputs belong to the state Cancel returns
        // to.
        const std::vector<std::int32_t> generated = FillToTheChannelLimit();
        ASSERT_FALSE(generated.empty());

        auto form = Open();
        {
            kvrtest::ModalDialogDriver driver;
            // The picker is modal and the click on the add button returns only after it has
            // closed, so its steps are queued first. The cast to a reference throws if a different
            // window turns up.
            driver.Then([](QWidget& window) {
                auto& picker = dynamic_cast<TFormChannelMultiSelect&>(window);
                EXPECT_TRUE(picker.AddChannel(302));
                picker.ButtonOk->click();
            });
            form->FrameT2->ButtonAddChannel->click();
        }
        // The picked channel is in the model at once; the image gets it only with the OK below.
        ASSERT_EQ(Telemetry().GetGroup(0).GetChannelCount(), 2);
        {
            kvrtest::ScriptedPrompts prompts;
            prompts.Then(IDOK);
            form->ButtonOk->click();
            ASSERT_EQ(prompts.Asked().size(), 1u);
            EXPECT_EQ(prompts.Last().Text, QStringLiteral("The maximum number of channels has been exceeded.\n"
                                                          "You should clear some channels and try again."));
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Packed(Doc().GetImage()), applied);
        // Another window frees the channels (the opened image Cancel puts
        // back holds them).
        const auto freeChannels = [&] {
            for (const std::int32_t offset : generated)
                Doc().WriteImage().SetWord(offset, 0);
        };
        if (thenOk) {
            // Room has to be made before this click, or OK would be refused a second time.
            freeChannels();
            form->ButtonOk->click();
            EXPECT_EQ(form->result(), QDialog::Accepted);
        } else {
            form->ButtonCancel->click();
            EXPECT_EQ(form->result(), QDialog::Rejected);
            freeChannels();
        }
        const auto& kept = thenOk ? applied : opened;
        EXPECT_EQ(Packed(Doc().GetImage()), kept);
        // The send's count passes and writes the channel indices.
        ASSERT_TRUE(Doc().GetHelper()->CheckChannelCount(false));
        // Compared again because the count has just written to the image and must not have cost a
        // group its records.
        EXPECT_EQ(Packed(Doc().GetImage()), kept);

        // What is saved holds every group, read back from the file.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string file = folder.filePath(QStringLiteral("Telemetry.K17")).toStdString();
        Doc().GetFiler()->Save(file);
        // A fresh document, so nothing can come from the state of the one that was saved. The
        // table in its image and the groups loaded from it are checked separately.
        CDeviceConfigT<Dev_WFT> reopened;
        ASSERT_TRUE(reopened.GetFiler()->Load(file));
        EXPECT_EQ(Packed(reopened.GetImage()), kept);
        ASSERT_TRUE(reopened.GetTelemetry()->LoadFromImage());
        std::vector<std::pair<int, std::int16_t>> grouped;
        // Walks groups 0 and 1 in the same order as the expected pairs. A record in another group
        // would show in the table comparison above.
        for (int group = 0; group < 2; ++group) {
            for (int i = 0; i < reopened.GetTelemetry()->GetGroup(group).GetChannelCount(); ++i)
                grouped.emplace_back(group, reopened.GetTelemetry()->GetGroup(group).GetChannel(i)->GetChannelId());
        }
        EXPECT_EQ(grouped, kept);
    }
}
