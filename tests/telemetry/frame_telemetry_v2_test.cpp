#include "telemetry/frame_telemetry_v2.h"

#include "app/channels/channel_multi_select.h"
#include "app/channels/kvr_channel_services.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/controls/list_view.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/w5_layout.h"
#include "config/telemetry/w5_security.h"
#include "telemetry/telemetry_setup_host.h"
#include "telemetry/w5_setup_file.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/config/document/document_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "workflow/main_form_device_config_helper.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

using namespace w5_layout;
using Channel = CTelemetry2::CChannel;

// The document's telemetry with a link and a distance check that a test can set. Streaming is
// fixed here, as this frame's tests do not vary it.
class CLinkTelemetry : public CTelemetry2T<Dev_WFT> {
public:
    using CTelemetry2T<Dev_WFT>::CTelemetry2T;
    // The outputs are filled whatever Configured says. A baud rate of 0 can thus be tried on a
    // configured link as well.
    bool GetLinkSettings(std::int32_t& baudRate, double& bitsPerChar, bool& streaming) override
    {
        baudRate = Baud;
        bitsPerChar = Bits;
        streaming = true;
        return Configured;
    }
    bool IsDistanceChannelMissing() override { return DistanceMissing; }
    bool Configured = true;
    std::int32_t Baud = 100000;
    double Bits = 10;
    bool DistanceMissing = false;
};

// Cancel never has the focus here, so the frame is never told to hold back its checks when an edit
// is left.
class CHost : public ITelemetrySetupHost {
public:
    CHost() { Window.setWindowTitle(QStringLiteral("Telemetry Setup")); }
    QWidget* HostWindow() override { return &Window; }
    bool IsCancelFocused() const override { return false; }
    QWidget Window;
};

// Counts what the frame tells the main window.
class CFakeHelper : public CMainFormDeviceConfigHelper {
public:
    CDeviceConfig* GetDeviceConfig() override { return nullptr; }
    THistoryList* GetHistory() override { return nullptr; }
    QString HistoryDisplayName(const std::string&) override { return {}; }
    void NewConfiguration() override {}
    void OpenConfigurationDialog() override {}
    bool Save() override { return false; }
    bool SaveAs() override { return false; }
    void GetConfiguration() override {}
    bool OpenConfigFile(const std::string&) override { return false; }
    void OpenHistoryItem(int) override {}
    bool QueryOpenHandedOverFile() override { return true; }
    bool QueryCloseConfiguration() override { return true; }
    void ResetPushButtonBeacons() override {}
    void RunSetupForm(QDialog*, bool) override {}
    void SetCurrentFileName(const std::string&) override {}
    // Keeps each call in order, so a test can tell one report from two and an accepted Apply from
    // a refused one.
    void SetModified(bool modified) override { Modified.push_back(modified); }
    bool SendConfiguration() override { return false; }
    std::vector<bool> Modified;
};

// Answers a file dialog with a file, or rejects it when the name is empty.
class CFileDialogAnswer : public IDialogSeam {
public:
    // Installs itself on construction and keeps the seam that was there before, which the
    // destructor puts back. Answers must therefore end in the reverse order of their making, as
    // block scopes ensure.
    explicit CFileDialogAnswer(QString file) : m_file(std::move(file)), m_previous(SetDialogSeam(this)) {}
    ~CFileDialogAnswer() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        ++Asked;
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        // The title is taken before the dialog is judged, so it is known after a rejection too.
        Title = dialog.windowTitle();
        if (files == nullptr || m_file.isEmpty())
            return QDialog::Rejected;
        // The dialog is never shown. Selecting the file and returning Accepted leaves it as if a
        // user had picked that name.
        files->selectFile(m_file);
        return QDialog::Accepted;
    }
    int Asked = 0;
    QString Title;

private:
    QString m_file;
    IDialogSeam* m_previous;
};

// Also true for a count of zero, so the sizes passed in must be the real ones.
bool AllZero(const std::uint8_t* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::uint8_t b) { return b == 0; });
}

class W5Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest_support::QuietChannelFilers();
        Document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        Link = std::make_unique<CLinkTelemetry>(Document.get());
        // Channels with these ids have names. Tests may add others, such as 1000, when the name
        // does not matter.
        for (const std::int16_t id : {110, 300, 301, 302, 7065})
            List(id);
    }

    void List(std::int16_t id)
    {
        CHANNEL_LIST_ENTRY entry {};
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Channel " + std::to_string(id));
        Document->GetChannelList()->AddChannel(entry);
    }

    Channel* Add(std::int16_t id, int group, std::int16_t rateIndex, std::int32_t filter = 0)
    {
        // The new channel is handed to the group and nothing here deletes it. The returned pointer
        // is for further changes by the test.
        auto* channel = new Channel(id, rateIndex, true);
        channel->SetFilter(filter);
        Link->GetGroup(group).AddChannel(channel);
        return channel;
    }

    // Opens the frame over the channels stored in the image.
    std::unique_ptr<TFrameTelemetryV2> Open()
    {
        // Saving comes first so that the image holds the channels added so far. It also means that
        // image bytes a test needs exactly as written must be put after a save, as the stored
        // password test does.
        Link->SaveToImage();
        auto frame = std::make_unique<TFrameTelemetryV2>(&Host.Window);
        frame->Init(&Host, *Link, &Helper);
        frame->Activate();
        Host.Window.resize(640, 460);
        frame->resize(640, 460);
        Host.Window.show();
        return frame;
    }

    // The bytes of a handle ended at once: the next lookup compares the

    // image, as after a write of the program's own.

    std::uint8_t* Block()

    {

        std::uint8_t* bytes = nullptr;

        // Offsets added to this pointer count from kAreaOffset, while those for FirstGen count
        // from kFirstGenOffset.
        Document->WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data() + kAreaOffset; });

        return bytes;

    }
    // The bytes of a handle ended at once: the next lookup compares the
    // image, as after a write of the program's own.
    std::uint8_t* FirstGen()
    {
        std::uint8_t* bytes = nullptr;
        Document->WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data() + kFirstGenOffset; });
        return bytes;
    }

    // Rows count channels in listed order and leave out the group headings. With two channels in
    // group 1 and one in group 2, row 2 is the channel in group 2.
    static void Select(TFrameTelemetryV2& frame, std::initializer_list<int> rows)
    {
        // Each call replaces the selection, so {0} followed by {2} selects one channel and not
        // two.
        frame.ListViewChannels->clearSelection();
        const std::vector<Channel*> channels = frame.ListedChannels();
        for (const int row : rows)
            frame.ItemOf(channels[static_cast<std::size_t>(row)])->setSelected(true);
    }
    // The focus events are sent straight to the edit and handled before the call returns, so the
    // tests do not depend on which window is active.
    static void Leave(QLineEdit* edit)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    static void Enter(QLineEdit* edit)
    {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(edit, &in);
    }
    // Acts as a user would: enter, type, leave. The order matters, because entering the password
    // edit empties its placeholder and leaving it without typing puts the placeholder back.
    static void Type(QLineEdit* edit, const QString& text)
    {
        Enter(edit);
        edit->setText(text);
        // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
        // sent by hand.
        emit edit->textEdited(text);
        Leave(edit);
    }
    // Security on with a name and a typed password.
    static void PasswordSecurity(TFrameTelemetryV2& frame, const QString& password, const QString& confirm)
    {
        // A click toggles the box, so clicking one that is already ticked would turn security off.
        if (!frame.CheckBoxEnableSecurity->isChecked())
            frame.CheckBoxEnableSecurity->click();
        frame.PasswordBTN->click();
        Type(frame.EditUserName, QStringLiteral("Pit Wall"));
        emit frame.EditUserName->textEdited(QStringLiteral("Pit Wall"));
        Type(frame.EditPassword, password);
        Type(frame.EditConfirmPassword, confirm);
    }

    CHost Host;
    CFakeHelper Helper;
    std::unique_ptr<CDeviceConfigT<Dev_WFT>> Document;
    std::unique_ptr<CLinkTelemetry> Link;
};

} // namespace

TEST_F(W5Frame, ListsTheChannelsByGroupAndCountsThem)
{
    // Every third channel goes to group 0 and the others to group 4, which makes 4 and 8. The
    // filter rises by 16 every three channels, so id 300 comes with filters 0, 16, 32 and 48 and
    // no pair of id and filter repeats.
    for (int i = 0; i < 12; ++i)
        Add(static_cast<std::int16_t>(300 + i % 3), i % 3 == 0 ? 0 : 4, static_cast<std::int16_t>(i % 4),
            (i / 3) * 16);
    auto frame = Open();
    EXPECT_EQ(frame->LabelChannelsUsedRealTime->text(), "12 of 300 channels in use.");
    // Groups without channels get no heading, and group 0 is shown as "(No Group)".
    ASSERT_EQ(frame->ListViewChannels->topLevelItemCount(), 2);
    EXPECT_EQ(frame->ListViewChannels->topLevelItem(0)->text(0), "(No Group)");
    EXPECT_EQ(frame->ListViewChannels->topLevelItem(1)->text(0), "Group 4");
    QTreeWidgetItem* first = frame->ListViewChannels->topLevelItem(0)->child(0);
    EXPECT_EQ(first->text(0), "Channel 300");
    // The first channel has rate index 0, which is the slowest rate text used in these tests.
    EXPECT_EQ(first->text(1), "once/second");
    ASSERT_TRUE(Host.Window.grab().save(kvrtest::ArtefactPath("frame_telemetry_v2.png")));
    frame->PageControl1->setCurrentIndex(1);
    ASSERT_TRUE(Host.Window.grab().save(kvrtest::ArtefactPath("frame_telemetry_v2_parameters.png")));
    frame->PageControl1->setCurrentIndex(2);
    frame->CheckBoxEnableSecurity->click();
    ASSERT_TRUE(Host.Window.grab().save(kvrtest::ArtefactPath("frame_telemetry_v2_security.png")));
}

TEST_F(W5Frame, TheLinkLoadAndItsColour)
{
    Add(300, 0, 0); // 36 + 24 + 2 bytes a second
    const struct {
        double bits;
        const char* text;
        QColor colour;
    } cases[] = {
        {14.5, " 89.9% ", QColor(0, 255, 0)},
        {14.52, " 90.0% ", QColor(255, 255, 0)},
        {16.13, " 100.0% ", QColor(255, 255, 0)},
        {16.15, " 100.1% ", QColor(255, 0, 0)},
    };
    for (const auto& c : cases) {
        Link->Baud = 1000;
        Link->Bits = c.bits;
        auto frame = Open();
        EXPECT_EQ(frame->LabelThroughput->text(), c.text) << c.bits;
        EXPECT_EQ(frame->LabelThroughput->palette().color(QPalette::Window), c.colour) << c.bits;
    }
    // A baud rate of zero gives the same text as a link that is not configured.
    Link->Baud = 0;
    EXPECT_EQ(Open()->LabelThroughput->text(), "(No telemetry comms configured)");
    Link->Baud = 1000;
    Link->Configured = false;
    EXPECT_EQ(Open()->LabelThroughput->text(), "(No telemetry comms configured)");
    // The link is made good again, so the missing channels are the one cause left for the next
    // text.
    Link->Configured = true;
    Link->ClearGroups();
    EXPECT_EQ(Open()->LabelThroughput->text(), "(No telemetry channels configured)");
}

TEST_F(W5Frame, TheButtonsFollowTheSelection)
{
    Add(300, 1, 0);
    Add(301, 1, 0);
    Add(302, 2, 0);
    auto frame = Open();
    EXPECT_TRUE(frame->ButtonRemoveAllChannels->isEnabled());
    EXPECT_FALSE(frame->ButtonRemoveChannel->isEnabled());
    EXPECT_FALSE(frame->ButtonChannelProperties->isEnabled());
    // One selected channel keeps Remove All enabled, while the two selected below disable it.
    // Properties is open to several channels at once.
    Select(*frame, {0});
    EXPECT_TRUE(frame->ButtonRemoveAllChannels->isEnabled());
    EXPECT_TRUE(frame->ButtonRemoveChannel->isEnabled());
    Select(*frame, {0, 2});
    EXPECT_FALSE(frame->ButtonRemoveAllChannels->isEnabled());
    EXPECT_TRUE(frame->ButtonChannelProperties->isEnabled());

    // Removing the last channel of a group takes its list group away.
    Select(*frame, {2});
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        frame->ButtonRemoveChannel->click();
        EXPECT_EQ(prompts.Last().Text, "Are you sure you want to remove the Channel 302 channel from the telemetry setup ?");
    }
    EXPECT_EQ(Link->GetGroup(2).GetChannelCount(), 0);
    // -1 marks a group that has no heading in the list.
    EXPECT_EQ(Link->GetGroup(2).GetListGroupId(), -1);
    EXPECT_EQ(frame->ListViewChannels->topLevelItemCount(), 1);
    EXPECT_EQ(frame->LabelChannelsUsedRealTime->text(), "2 of 300 channels in use.");
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        frame->ButtonRemoveAllChannels->click();
        EXPECT_EQ(prompts.Last().Text, "Are you sure you want to remove all channels from the telemetry setup ?");
    }
    // The refusal leaves the two channels of group 1 in place.
    EXPECT_EQ(Link->GetChannelCount(), 2);
}

TEST_F(W5Frame, TheFirstClickOnAColumnSortsItDescending)
{
    Add(301, 0, 6);
    Add(300, 0, 0);
    Add(302, 0, 3);
    auto frame = Open();
    frame->ListViewChannelsColumnClick(0);
    // The heading is held across the clicks below, so sorting has to reorder its children and
    // leave the heading itself alive.
    QTreeWidgetItem* group = frame->ListViewChannels->topLevelItem(0);
    EXPECT_EQ(group->child(0)->text(0), "Channel 302");
    EXPECT_EQ(group->child(2)->text(0), "Channel 300");
    frame->ListViewChannelsColumnClick(1);
    // The column sorts by rate and not by text. As text, "once/second" would come before "100
    // times/second" in descending order.
    EXPECT_EQ(group->child(0)->text(1), "100 times/second");
    frame->ListViewChannelsColumnClick(1);
    EXPECT_EQ(group->child(0)->text(1), "once/second");
}

TEST_F(W5Frame, SecurityChecksBlockApplyOnTheSecurityTab)
{
    Add(300, 0, 0);
    auto frame = Open();
    frame->CheckBoxEnableSecurity->click();
    // Each use starts on the first tab, so ending on tab 2 shows that the refusal brought the
    // security tab forward.
    const auto refused = [&](const QString& text) {
        frame->PageControl1->setCurrentIndex(0);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(frame->Apply());
        EXPECT_EQ(prompts.Last().Text, text);
        EXPECT_EQ(prompts.Last().Caption, "Telemetry Setup");
        EXPECT_EQ(frame->PageControl1->currentIndex(), 2);
    };
    refused(QStringLiteral("Security name must not be blank."));
    // Each step cures the fault just reported and so uncovers the next check, which fixes their
    // order: name, password, then match.
    Type(frame->EditUserName, QStringLiteral("Pit Wall"));
    refused(QStringLiteral("Security password must not be blank."));
    Type(frame->EditPassword, QStringLiteral("secret"));
    // The two differ in the case of one letter, so the comparison must tell case apart.
    Type(frame->EditConfirmPassword, QStringLiteral("secreT"));
    refused(QStringLiteral("Security passwords do not match."));
    // Changing to key mode sets the password checks aside, and the mismatch above no longer
    // counts. A key file is asked for instead.
    frame->KeyBTN->click();
    refused(QStringLiteral("Key file must be created or imported."));
    EXPECT_TRUE(Helper.Modified.empty());
}

TEST_F(W5Frame, ApplyWritesTheSecurityAndClearsTheFirstGeneration)
{
    Add(300, 0, 0);
    // Both fills put non-zero bytes where Apply must leave zeros, so the checks below cannot pass
    // on bytes that were clear from the start.
    std::memset(FirstGen(), 0x44, kFirstGenSize);
    std::memset(Block() + kKeyOffset, 0x77, 32);
    auto frame = Open();
    PasswordSecurity(*frame, QStringLiteral("secret"), QStringLiteral("secret"));
    ASSERT_TRUE(frame->Apply());
    EXPECT_EQ(Helper.Modified, (std::vector<bool> {true}));
    EXPECT_TRUE(AllZero(FirstGen(), kFirstGenSize));
    EXPECT_EQ(w5io::ReadUInt16(Block() + kSecurityFlagOffset), 128);
    EXPECT_TRUE(AllZero(Block() + kKeyOffset, 32));
    EXPECT_EQ(Link->GetSecurityName(), "Pit Wall");
    const auto digest = w5enc::Md5OfBytes("secret", 6);
    // The MD5 digest of the password takes 16 bytes of the record, starting at byte 34.
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), Link->GetSecurityRecord().begin() + 34));
    EXPECT_EQ(Link->GetKeyMaterialText().size(), 128u);

    // Off: the flag and the record go.
    std::memset(FirstGen(), 0x44, kFirstGenSize);
    frame->CheckBoxEnableSecurity->click();
    ASSERT_TRUE(frame->Apply());
    EXPECT_EQ(w5io::ReadUInt16(Block() + kSecurityFlagOffset), 0);
    EXPECT_TRUE(AllZero(Link->GetSecurityRecord().data(), CTelemetry2::kSecurityRecordSize));
    EXPECT_TRUE(AllZero(FirstGen(), kFirstGenSize));
    EXPECT_EQ(Helper.Modified.size(), 2u);
}

TEST_F(W5Frame, TheStoredPasswordStaysBehindItsPlaceholder)
{
    Link->SetSecurityName("Pit Wall");
    Link->SetPasswordDigest(w5enc::Md5OfBytes("old", 3));
    const CTelemetry2::SecurityRecord stored = Link->GetSecurityRecord();
    w5io::WriteUInt16(Block() + kSecurityFlagOffset, 128);
    Add(300, 0, 0);
    Link->SaveToImage();
    // The flag is written again after the save and is the last change before Init. Open is not
    // used here because it would save once more in between.
    w5io::WriteUInt16(Block() + kSecurityFlagOffset, 128);
    auto frame = std::make_unique<TFrameTelemetryV2>(&Host.Window);
    frame->Init(&Host, *Link, &Helper);
    frame->Activate();
    EXPECT_EQ(frame->EditPassword->text(), "**********");
    // Entering shows an empty edit in place of the placeholder. Leaving without typing restores
    // it, and Apply then treats the password as unchanged.
    Enter(frame->EditPassword);
    EXPECT_EQ(frame->EditPassword->text(), "");
    Leave(frame->EditPassword);
    EXPECT_EQ(frame->EditPassword->text(), "**********");
    ASSERT_TRUE(frame->Apply());
    EXPECT_EQ(Link->GetSecurityRecord(), stored) << "digest, salt and key untouched";

    // Unticked and ticked again, the kept texts come back.
    frame->CheckBoxEnableSecurity->click();
    EXPECT_EQ(frame->EditUserName->text(), "");
    EXPECT_EQ(frame->EditPassword->text(), "");
    frame->CheckBoxEnableSecurity->click();
    EXPECT_EQ(frame->EditUserName->text(), "Pit Wall");
    EXPECT_EQ(frame->EditPassword->text(), "**********");

    // Typing the placeholder's own text makes it the password.
    Type(frame->EditPassword, QStringLiteral("**********"));
    Type(frame->EditConfirmPassword, QStringLiteral("**********"));
    ASSERT_TRUE(frame->Apply());
    const auto typed = w5enc::Md5OfBytes("**********", 10);
    EXPECT_TRUE(std::equal(typed.begin(), typed.end(), Link->GetSecurityRecord().begin() + 34));
}

TEST_F(W5Frame, AKeyFileThatIsGoneBlocksApplyAndChangesNothing)
{
    QTemporaryDir folder;
    std::string key = QDir(folder.path()).filePath(QStringLiteral("car.w5key")).toStdString();
    // The path in key is used after this call for the import, the field check and the removal, so
    // by then it must name a file that exists.
    ASSERT_TRUE(w5enc::CreateKeyFilePair(key, 28));
    Add(300, 0, 0);
    auto frame = Open();
    frame->CheckBoxEnableSecurity->click();
    Type(frame->EditUserName, QStringLiteral("Car"));
    frame->KeyBTN->click();
    {
        CFileDialogAnswer answer(QString::fromStdString(key));
        frame->ImportKeyBTN->click();
        EXPECT_EQ(answer.Title, "Import Telemetry Key File");
    }
    EXPECT_EQ(frame->KeyFileEDT->text().toStdString(), key);
    // The import succeeded, so the failure below shows that Apply needs the file again and does
    // not live on what the import read.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(key)));

    std::memset(FirstGen(), 0x44, kFirstGenSize);
    // The copy is taken after the fill, so clearing the first generation bytes too early would
    // show as a difference. Apply has to build the keys before it writes anything.
    const std::vector<std::uint8_t> image(Document->GetImage(), Document->GetImage() + Document->GetImageSize());
    const CTelemetry2::SecurityRecord record = Link->GetSecurityRecord();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_FALSE(frame->Apply());
    EXPECT_EQ(prompts.Last().Text, "The telemetry security keys could not be built.");
    EXPECT_EQ(frame->PageControl1->currentIndex(), 2);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), Document->GetImage()));
    EXPECT_EQ(Link->GetSecurityRecord(), record);
    EXPECT_TRUE(Helper.Modified.empty());
}

TEST_F(W5Frame, KeyFilesAreCreatedAndBadOnesRefused)
{
    QTemporaryDir folder;
    auto frame = Open();
    frame->CheckBoxEnableSecurity->click();
    frame->KeyBTN->click();
    {
        CFileDialogAnswer answer(QDir(folder.path()).filePath(QStringLiteral("car.w5key")));
        frame->CreateKeyBTN->click();
        EXPECT_EQ(answer.Title, "Create Telemetry Key File");
    }
    // The chosen name is split in two: car.w5key gives car-Private.w5key and car-Public.w5key, and
    // the edit takes the private one.
    const QString privateFile = QDir(folder.path()).filePath(QStringLiteral("car-Private.w5key"));
    EXPECT_EQ(frame->KeyFileEDT->text(), privateFile);
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("car-Public.w5key"))));

    const QString bad = QDir(folder.path()).filePath(QStringLiteral("bad.w5key"));
    std::ofstream(bad.toStdString()) << "not a key";
    CFileDialogAnswer answer(bad);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    frame->ImportKeyBTN->click();
    EXPECT_EQ(prompts.Last().Text, "Error importing key. Key file is corrupted or contains invalid key.");
    // This message carries its own caption, not the window title that the other refusals use.
    EXPECT_EQ(prompts.Last().Caption, "Error");
    EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
    // A refused import leaves the earlier key file in the edit.
    EXPECT_EQ(frame->KeyFileEDT->text(), privateFile);
}

TEST_F(W5Frame, DuplicatesAndAMissingDistanceChannelAreRaised)
{
    // The two entries differ in group and rate but share id 300 and filter 32, which is enough to
    // make them duplicates.
    Add(300, 0, 0, 32);
    Add(300, 3, 2, 32);
    auto frame = Open();
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(frame->Apply());
        EXPECT_EQ(prompts.Last().Text,
                  "The Channel 300 channel cannot be added to the configuration more than once with the same filter.");
    }
    // Changes the filter in the link under the open frame. The next Apply sees 16 against 32 and
    // no longer finds a duplicate.
    Link->GetGroup(3).GetChannel(0)->SetFilter(16);
    Link->DistanceMissing = true;
    kvrtest::ScriptedPrompts prompts;
    // The question comes up at each Apply. No refuses without reporting a change, and Yes goes on
    // with the channel still missing.
    prompts.Then(IDNO).Then(IDYES);
    EXPECT_FALSE(frame->Apply());
    EXPECT_EQ(prompts.Last().Text, "A distance channel is being generated but is not included in the telemetry "
                                   "setup.\r\n\r\nDo want to continue anyway ?");
    EXPECT_TRUE(Helper.Modified.empty());
    EXPECT_TRUE(frame->Apply());
}

TEST_F(W5Frame, ADamagedSetupFileLeavesTheList)
{
    QTemporaryDir folder;
    Add(300, 1, 0);
    auto frame = Open();
    const std::string good = QDir(folder.path()).filePath(QStringLiteral("good.qrnw5")).toStdString();
    {
        // A telemetry object without a document is enough to write a setup file, as its groups are
        // filled directly.
        CLinkTelemetry other(nullptr);
        other.GetGroup(5).AddChannel(new Channel(301, 2, true));
        other.GetGroup(5).AddChannel(new Channel(302, 3, true));
        // The block ends the stream, so the file is complete before it is loaded.
        std::ofstream out(good, std::ios::binary);
        WriteW5SetupFile(other, out);
    }
    const std::string damaged = QDir(folder.path()).filePath(QStringLiteral("damaged.qrnw5")).toStdString();
    std::ofstream(damaged, std::ios::binary) << "W5SETUP";
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        frame->LoadSetupFile(damaged);
        EXPECT_EQ(prompts.Last().Text, "File format not valid");
        EXPECT_EQ(prompts.Last().Caption, "Telemetry Setup");
    }
    EXPECT_EQ(frame->ListedChannels().size(), 1u);
    frame->LoadSetupFile(good);
    // Loading replaces the list: the two channels of group 5 are counted, and the one in group 1
    // is gone.
    EXPECT_EQ(frame->LabelChannelsUsedRealTime->text(), "2 of 300 channels in use.");
    EXPECT_EQ(frame->ListViewChannels->topLevelItem(0)->text(0), "Group 5");
}

TEST_F(W5Frame, TheAddDialogOffersWhatRoomIsLeft)
{
    // 299 channels spread over groups 0 to 12 leave one place of the 300.
    for (int i = 0; i < 299; ++i)
        Add(static_cast<std::int16_t>(1000 + i), i % 13, 0);
    KvrChannelWindowsScope services;
    auto frame = Open();
    // 99 is neither of the expected answers, so a picker that never opened would be noticed.
    unsigned offered = 99;
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([&](QWidget& window) {
            if (auto* picker = dynamic_cast<TFormChannelMultiSelect*>(&window))
                offered = picker->MaxChannels();
            // The dialog must be closed here, or the click below would not return from its modal
            // loop. Rejecting it adds no channel.
            static_cast<QDialog&>(window).reject();
        });
        frame->ButtonAddChannel->click();
    }
    EXPECT_EQ(offered, 1u);
    Add(2000, 0, 0);
    // Opening again saves the added channel to the image. The new frame is built before the
    // assignment destroys the old one.
    frame = Open();
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([&](QWidget& window) {
            if (auto* picker = dynamic_cast<TFormChannelMultiSelect*>(&window))
                offered = picker->MaxChannels();
            static_cast<QDialog&>(window).reject();
        });
        frame->ButtonAddChannel->click();
    }
    // The value was 1 before this click, so a zero shows that the picker opened again and offered
    // no room.
    EXPECT_EQ(offered, 0u) << "300 channels: no pick";
    EXPECT_EQ(Link->GetChannelCount(), 300);
}
