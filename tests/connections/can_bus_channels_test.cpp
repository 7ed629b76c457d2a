/*
 * Tests the window that assigns diagnostic channels to the CAN buses, from the layout of its
 * entries to what OK writes into the configuration image. The fixture puts two channels on bus 3,
 * marks the spare bytes of the entries and keeps a copy of the image. Tests open the window,
 * select a bus, click its boxes and then compare the entries, the recorded idents and the image.
 * Questions the window asks are answered by scripts that must be queued before the click that
 * raises them.
 */
#include "connections/can_bus_channels.h"

#include "app/channels/channel_config_services.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "app/channels/warn_channel.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/records/math_expression_ext.h"
#include "config/tree/function_sections.h"
#include "device/pins_manager.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/connections/dialog_turns.h"
#include "tests/connections/pin_fixture.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Output = TTCanBusDiagnosticChannels::Output;
using conntest::DialogTurns;
using conntest::PinFixture;

// The program's channel services, with the channels a test names read by functions.
class UsedChannels : public IChannelConfigServices {
public:
    // Constructing the object makes it the current channel services and destroying it restores the
    // previous ones, so a test must keep it alive for as long as its window is in use.
    UsedChannels() : m_previous(SetChannelConfigServices(this)) {}
    ~UsedChannels() override { SetChannelConfigServices(m_previous); }

    bool IsKvrConfiguration(const CDeviceConfig& config) override { return Real().IsKvrConfiguration(config); }
    void GetOutputChannels(CDeviceConfig& config, IdentSet& ids) override { Real().GetOutputChannels(config, ids); }
    void RenameChannelInExpressions(CDeviceConfig& config, const std::string& from, const std::string& to) override
    {
        Real().RenameChannelInExpressions(config, from, to);
    }
    CDeviceConfig* GetTreeDeviceConfig(CKvrConfigTree& tree) override { return Real().GetTreeDeviceConfig(tree); }
    // The tree is ignored: a test decides the answer by filling Used, without having to build
    // functions that read the channel.
    bool IsChannelUsed(CKvrConfigTree&, std::int16_t id) override { return Used.count(id) != 0; }
    bool GetChannelSourcePathName(CKvrConfigTree& tree, std::int16_t id, std::string& name) override
    {
        return Real().GetChannelSourcePathName(tree, id, name);
    }

    IdentSet Used;

private:
    // Calls that are passed on go straight to the program's services rather than through
    // m_previous, so they do not depend on what was installed before.
    static IChannelConfigServices& Real() { return KvrChannelConfigServices(); }
    IChannelConfigServices* m_previous;
};

class CanBusChannelsTest : public ::testing::Test {
protected:
    CanBusChannelsTest()
    {
        // Bus 3 sends its utilisation and its receive count; the bytes after
        // each entry's channel hold something of their own.
        Fixture.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* image = written.data();
            WriteImageInt16(image, ImageAt(Output::Utilisation, 3), 9091);
            WriteImageInt16(image, ImageAt(Output::ReceiveErrors, 3), 9083);
            for (int output = 0; output < TTCanBusDiagnosticChannels::kOutputCount; ++output) {
                for (int bus = 0; bus < TTCanBusDiagnosticChannels::kBusCount; ++bus) {
                    const std::int32_t at = ImageAt(static_cast<Output>(output), bus);
                    // An entry takes four bytes, with the channel in the first two and this mark
                    // in the last two. Output 1 on bus 3 gets 0x5A00 + 16 + 3 = 0x5A13. Bus
                    // numbers stay below 16, so no two entries share a mark and a misplaced write
                    // can be noticed.
                    WriteImageInt16(image, at + 2, static_cast<std::int16_t>(0x5A00 + 16 * output + bus));
                }
            }
            // Taken after the last write, so the copy includes both channels and the marks.
            Before = Image();
        });
    }

    // The entries count from the comms settings, not from the image's start.
    static std::int32_t ImageAt(Output output, int bus)
    {
        return config_image::kCommsOffset + TTCanBusDiagnosticChannels::EntryOffset(output, bus);
    }
    // Returns a copy of the whole image, so a snapshot stays as it was when the document changes
    // later.
    std::vector<std::uint8_t> Image()
    {
        return {Fixture.Document.GetImage(), Fixture.Document.GetImage() + Fixture.Document.GetImageSize()};
    }
    // The document's ident level is 1 while the window is open and returns to 0 when it closes, so
    // each test ends by rejecting or accepting the window.
    std::unique_ptr<TTCanBusDiagnosticChannels> Open()
    {
        auto form = std::make_unique<TTCanBusDiagnosticChannels>(&Fixture.Document, nullptr);
        form->show();
        return form;
    }
    static void SelectBus(TTCanBusDiagnosticChannels& form, int bus)
    {
        form.LbxCanBuses->setCurrentRow(bus);
    }
    static std::vector<QCheckBox*> Boxes(TTCanBusDiagnosticChannels& form)
    {
        return {form.CheckBoxCanBusUtil, form.CheckBoxCanBusTXErrorCount, form.CheckBoxCanBusRXErrorCount};
    }

    KvrChannelWindowsScope Services;
    PinFixture Fixture;
    std::vector<std::uint8_t> Before;
};

TEST_F(CanBusChannelsTest, TheEntriesLieWhereTheLoggerReadsThem)
{
    // Each output has a block of six entries of four bytes, 24 bytes in all: 556556, 556580 and
    // 556604. Within a block the bus number times four is added, so utilisation on bus 5 lies at
    // 556604 + 20 = 556624.
    EXPECT_EQ(TTCanBusDiagnosticChannels::EntryOffset(Output::ReceiveErrors, 0), 556556);
    EXPECT_EQ(TTCanBusDiagnosticChannels::EntryOffset(Output::TransmitErrors, 0), 556580);
    EXPECT_EQ(TTCanBusDiagnosticChannels::EntryOffset(Output::Utilisation, 0), 556604);
    EXPECT_EQ(TTCanBusDiagnosticChannels::EntryOffset(Output::Utilisation, 5), 556624);
    EXPECT_EQ(TTCanBusDiagnosticChannels::EntryOffset(Output::ReceiveErrors, 2), 556564);
    // Where the configuration tree and the channel references read them.
    EXPECT_EQ(ImageAt(Output::ReceiveErrors, 0), function_sections::kCanRxErrorsOffset);
    EXPECT_EQ(ImageAt(Output::TransmitErrors, 0), function_sections::kCanTxErrorsOffset);
    EXPECT_EQ(ImageAt(Output::Utilisation, 0), function_sections::kCanUtilisationOffset);
    // The error count defaults follow no formula: bus 2 has receive before transmit (9080, 9081),
    // while bus 3 has them the other way round (9083, 9082). They are therefore listed one by one.
    // Utilisation is regular, so bus 3 gives 9088 + 3 = 9091.
    const std::vector<std::int16_t> receive {8911, 8913, 9080, 9083, 9085, 9087};
    const std::vector<std::int16_t> transmit {8912, 8914, 9081, 9082, 9084, 9086};
    for (int bus = 0; bus < 6; ++bus) {
        EXPECT_EQ(TTCanBusDiagnosticChannels::DefaultChannel(Output::ReceiveErrors, bus), receive[bus]);
        EXPECT_EQ(TTCanBusDiagnosticChannels::DefaultChannel(Output::TransmitErrors, bus), transmit[bus]);
        EXPECT_EQ(TTCanBusDiagnosticChannels::DefaultChannel(Output::Utilisation, bus), 9088 + bus);
    }
    auto form = Open();
    EXPECT_EQ(form->Entry(Output::Utilisation, 3), 9091);
    EXPECT_EQ(form->Entry(Output::ReceiveErrors, 3), 9083);
    // Zero means that no channel is assigned; the fixture left this output of bus 3 empty.
    EXPECT_EQ(form->Entry(Output::TransmitErrors, 3), 0);
    form->reject();
}

TEST_F(CanBusChannelsTest, OpeningListsTheBusesWithNoneSelected)
{
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("CAN Bus Channels"));
    QStringList names;
    for (int i = 0; i < form->LbxCanBuses->count(); ++i)
        names << form->LbxCanBuses->item(i)->text();
    EXPECT_EQ(names, (QStringList {"CAN Bus 0", "CAN Bus 1", "CAN Bus 2 (Expansion)", "CAN Bus 3 (Expansion)",
                                   "CAN Bus 4 (Expansion)", "CAN Bus 5 (Expansion)"}));
    // Without a selected bus the boxes would have no entry to act on, so the group and the boxes
    // start disabled.
    EXPECT_TRUE(form->LbxCanBuses->selectedItems().isEmpty());
    EXPECT_FALSE(form->GbxChannels->isEnabled());
    for (QCheckBox* box : Boxes(*form))
        EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(Fixture.Document.GetIdentLevel(), 1);

    SelectBus(*form, 3);
    EXPECT_TRUE(form->GbxChannels->isEnabled());
    EXPECT_TRUE(form->CheckBoxCanBusUtil->isChecked());
    EXPECT_FALSE(form->CheckBoxCanBusTXErrorCount->isChecked());
    EXPECT_TRUE(form->CheckBoxCanBusRXErrorCount->isChecked());
    EXPECT_EQ(form->EditCanBusUtil->text(), QStringLiteral("Bus Channel 9091"));
    EXPECT_EQ(form->EditCanBusTXErrorCount->text(), QString());
    EXPECT_EQ(form->EditCanBusRXErrorCount->text(), QStringLiteral("Bus Channel 9083"));
    // The select button and the name field follow the box: enabled for the two assigned outputs,
    // disabled for the empty one.
    EXPECT_TRUE(form->ButtonSelectChanCanBusUtil->isEnabled());
    EXPECT_FALSE(form->ButtonSelectChanCanBusTxErrorCount->isEnabled());
    EXPECT_FALSE(form->EditCanBusTXErrorCount->isEnabled());
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("can_bus_channels.png")));
    form->reject();
    EXPECT_EQ(Fixture.Document.GetIdentLevel(), 0);
}

// Selecting a bus sets the boxes from its entries. That must not count as a click by the user, or
// browsing would assign defaults, remove channels or ask questions.
TEST_F(CanBusChannelsTest, BrowsingTheBusesRunsNoTickHandler)
{
    auto form = Open();
    // Bus 3 has two ticked boxes and the others have none, so this order makes the boxes change in
    // both directions.
    for (int bus : {3, 0, 5, 3, 1}) {
        kvrtest::ScriptedPrompts prompts;
        SelectBus(*form, bus);
        EXPECT_TRUE(prompts.Asked().empty());
    }
    EXPECT_TRUE(Fixture.Document.GetAddedIdents(0).empty());
    EXPECT_TRUE(Fixture.Document.GetRemovedIdents(0).empty());
    form->ButtonOkClick();
    // The marks are part of the comparison, so OK without an edit must also leave the spare bytes
    // alone.
    EXPECT_EQ(Image(), Before);
}

TEST_F(CanBusChannelsTest, TickingAFreeOutputAssignsItsDefault)
{
    auto form = Open();
    SelectBus(*form, 2);
    kvrtest::ScriptedPrompts prompts;
    form->CheckBoxCanBusUtil->click();
    EXPECT_TRUE(prompts.Asked().empty());
    // The default for utilisation on bus 2 is 9088 + 2 = 9090. It is free, so it is assigned
    // without a question and recorded as an added ident.
    EXPECT_EQ(form->Entry(Output::Utilisation, 2), 9090);
    EXPECT_EQ(form->EditCanBusUtil->text(), QStringLiteral("Bus Channel 9090"));
    EXPECT_TRUE(form->ButtonSelectChanCanBusUtil->isEnabled());
    EXPECT_EQ(Fixture.Document.GetAddedIdents(0), (IdentSet {9090}));
    // Cancel leaves the image byte for byte.
    form->ButtonCancel->click();
    EXPECT_EQ(Image(), Before);
    EXPECT_EQ(Fixture.Document.GetIdentLevel(), 0);
}

TEST_F(CanBusChannelsTest, ADefaultGeneratedElsewhereIsNotAssigned)
{
    // A maths expression makes bus 4's utilisation default.
    CMathExpressionExt<Dev_WFT> expression;
    // 9092 is 9088 + 4, the channel that ticking utilisation on bus 4 would propose.
    expression.SetOutputChannel(9092);
    Fixture.Document.GetMathExpressions().push_back(expression);
    auto form = Open();
    SelectBus(*form, 4);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->CheckBoxCanBusUtil->click();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    const QString text = prompts.Last().Text;
    // Only the start and the end of the message are fixed here. The text between the quotes names
    // what generates the channel and comes from the configuration.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The default channel for the CAN Bus Utilization : Output is "
                                               "\"Bus Channel 9092\".\nThis channel is already being generated by\n\n\"")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\".\n\nYou will need to manually select a different channel for this "
                                             "Output.")))
        << text.toStdString();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("CAN Bus Channels"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    // The default is refused but the box stays ticked and the select button enabled, so the user
    // can pick another channel. Until then the entry stays 0: a ticked box does not imply an
    // assigned channel.
    EXPECT_EQ(form->Entry(Output::Utilisation, 4), 0);
    EXPECT_TRUE(form->CheckBoxCanBusUtil->isChecked());
    EXPECT_TRUE(form->ButtonSelectChanCanBusUtil->isEnabled());
    EXPECT_EQ(form->EditCanBusUtil->text(), QString());

    // Recorded by this window alone: no system is named.
    Fixture.Document.AddIdent(9093);
    SelectBus(*form, 5);
    prompts.Then(IDOK);
    form->CheckBoxCanBusUtil->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The default channel for the CAN Bus Utilization : Output is "
                                                  "\"Bus Channel 9093\".\nThis channel is already being generated."
                                                  "\n\nYou will need to manually select a different channel for "
                                                  "this Output."));
    EXPECT_EQ(form->Entry(Output::Utilisation, 5), 0);
    form->reject();
}

TEST_F(CanBusChannelsTest, UntickingAskWhenFunctionsReadTheChannel)
{
    UsedChannels used;
    // 9083 is the receive count of bus 3. Its utilisation channel, 9091, is left out of the set so
    // that the last step can show an untick without a question.
    used.Used = {9083};
    auto form = Open();
    SelectBus(*form, 3);
    {
        kvrtest::ModalDialogDriver driver;
        // The cast to a reference throws if another window appears, so the wrong question cannot
        // be answered by mistake.
        driver.Then([](QWidget& window) { dynamic_cast<TFormWarnChannel&>(window).ButtonNo->click(); });
        form->CheckBoxCanBusRXErrorCount->click();
        EXPECT_EQ(driver.Handled(), 1);
    }
    // The click has already cleared the box by the time the question appears, so after No the
    // window has to tick it again and keep both the entry and the ident.
    EXPECT_TRUE(form->CheckBoxCanBusRXErrorCount->isChecked());
    EXPECT_EQ(form->Entry(Output::ReceiveErrors, 3), 9083);
    EXPECT_TRUE(Fixture.Document.GetRemovedIdents(0).empty());
    {
        // A new driver for the second question, as the first one was set up for a single answer.
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) { dynamic_cast<TFormWarnChannel&>(window).ButtonYes->click(); });
        form->CheckBoxCanBusRXErrorCount->click();
    }
    EXPECT_FALSE(form->CheckBoxCanBusRXErrorCount->isChecked());
    EXPECT_EQ(form->Entry(Output::ReceiveErrors, 3), 0);
    EXPECT_EQ(Fixture.Document.GetRemovedIdents(0), (IdentSet {9083}));
    EXPECT_FALSE(form->ButtonSelectChanCanBusRXErrorCount->isEnabled());
    // A channel no function reads goes without a question.
    kvrtest::ScriptedPrompts prompts;
    form->CheckBoxCanBusUtil->click();
    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(form->Entry(Output::Utilisation, 3), 0);
    form->reject();
}

TEST_F(CanBusChannelsTest, OkWritesOnlyTheChannelsOfTheEntries)
{
    // The picker offers what the configuration generates: a maths output here.
    CMathExpressionExt<Dev_WFT> expression;
    expression.SetOutputChannel(9085);
    Fixture.Document.GetMathExpressions().push_back(expression);
    auto form = Open();
    SelectBus(*form, 0);
    // Three kinds of change are made on three buses before OK: a default assigned on bus 0, a
    // channel removed on bus 3 and a default replaced through the picker on bus 1. Switching buses
    // must not lose the earlier ones.
    form->CheckBoxCanBusTXErrorCount->click();
    SelectBus(*form, 3);
    form->CheckBoxCanBusUtil->click();
    SelectBus(*form, 1);
    form->CheckBoxCanBusRXErrorCount->click();
    EXPECT_EQ(form->EditCanBusRXErrorCount->text(), QStringLiteral("Error Count 8913"));
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& window) {
            auto& picker = dynamic_cast<TFormChannelSelect&>(window);
            picker.ChannelSelect->SelectChannel(9085, -1, false);
            picker.ButtonOk->click();
            // If the picker refuses the channel it stays open. Rejecting it ends its modal loop,
            // so the test fails with a message instead of hanging.
            if (picker.isVisible()) {
                ADD_FAILURE() << "the picker did not take the channel";
                picker.reject();
            }
        });
        form->ButtonSelectChanCanBusRXErrorCount->click();
    }
    EXPECT_EQ(form->EditCanBusRXErrorCount->text(), QStringLiteral("Bus Channel 9085"));
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Fixture.Document.GetIdentLevel(), 0);

    // The expected image is the snapshot with three channels rewritten. Bus 1 ends with 9085 and
    // not the default 8913 it held for a while, and the marks after each channel must survive.
    std::vector<std::uint8_t> expected = Before;
    WriteImageInt16(expected.data(), ImageAt(Output::TransmitErrors, 0), 8912);
    WriteImageInt16(expected.data(), ImageAt(Output::Utilisation, 3), 0);
    WriteImageInt16(expected.data(), ImageAt(Output::ReceiveErrors, 1), 9085);
    EXPECT_EQ(Image(), expected);
}

} // namespace
