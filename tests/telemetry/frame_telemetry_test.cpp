/*
 * Checks the first generation telemetry frame against a real document image. A test puts raw
 * 16-bit words into the record, opens the frame over those bytes, works its widgets or calls its
 * methods, then reads the words back after a commit. The fixture owns the document, the scripted
 * link and the host window that the frame is opened on, so a frame has to go before the fixture
 * does. Words put into the record after opening reach the frame through another LoadFromRecord.
 * Message boxes are answered from a script, which also yields the text and caption to compare.
 */
#include "telemetry/frame_telemetry.h"

#include "app/controls/list_view.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/w5_layout.h"
#include "telemetry/telemetry_setup_file.h"
#include "telemetry/telemetry_setup_host.h"
#include "tests/config/document/document_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace w5_layout;

// The document's telemetry with a scripted serial link.
class CLinkTelemetry : public CTelemetry2T<Dev_WFT> {
public:
    using CTelemetry2T<Dev_WFT>::CTelemetry2T;
    // The three outputs are filled even when Configured is false, so the return value alone tells
    // the caller whether there is a link. The fields are read at each call, so a test can change
    // them between openings.
    bool GetLinkSettings(std::int32_t& baudRate, double& bitsPerChar, bool& streaming) override
    {
        baudRate = Baud;
        bitsPerChar = Bits;
        streaming = Streaming;
        return Configured;
    }
    bool Configured = true;
    std::int32_t Baud = 9600;
    double Bits = 10;
    bool Streaming = false;
};

// The dialog's caption and whether Cancel has the focus.
class CHost : public ITelemetrySetupHost {
public:
    // This title is the text the tests expect as the caption of the frame's message boxes.
    CHost() { Window.setWindowTitle(QStringLiteral("Telemetry Setup")); }
    QWidget* HostWindow() override { return &Window; }
    bool IsCancelFocused() const override { return CancelFocused; }
    QWidget Window;
    bool CancelFocused = false;
};

class FirstGenerationFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest_support::QuietChannelFilers();
        Document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        Link = std::make_unique<CLinkTelemetry>(Document.get());
        // Just these ids get names. An id outside the list, such as 1000, is shown as "Channel Not
        // Found".
        for (const std::int16_t id : {110, 300, 301, 302})
            List(id);
    }

    void List(std::int16_t id)
    {
        // The braces zero the whole entry, so the fields not set here hold no stray values.
        CHANNEL_LIST_ENTRY entry {};
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Channel " + std::to_string(id));
        Document->GetChannelList()->AddChannel(entry);
    }

    // The bytes of a handle ended at once: the next lookup compares the

    // image, as after a write of the program's own.

    std::uint8_t* Record()

    {

        std::uint8_t* bytes = nullptr;

        // Offsets given to Put and At count from kFirstGenOffset, not from the start of the image.
        // The pointer is fetched anew for each access instead of being kept.
        Document->WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data() + kFirstGenOffset; });

        return bytes;

    }
    void Put(std::size_t offset, std::int16_t value) { w5io::WriteInt16(Record() + offset, value); }
    // Reads the image and not the frame, so an edit in a widget does not show here until a commit
    // has written it.
    std::int16_t At(std::size_t offset) { return w5io::ReadInt16(Record() + offset); }

    std::unique_ptr<TFrameTelemetry> Open()
    {
        // The window is the frame's Qt parent while the returned pointer owns it. A test's local
        // pointer is destroyed before the fixture, and a dying child takes itself off its parent,
        // so the frame is deleted once.
        auto frame = std::make_unique<TFrameTelemetry>(&Host.Window);
        frame->Initialise(Record(), *Link, &Host);
        // Initialise hands over the record and the link before the load reads from them. Words
        // that should be in the frame from the start must be put before Open is called.
        frame->LoadFromRecord();
        Host.Window.resize(520, 420);
        frame->resize(520, 420);
        Host.Window.show();
        return frame;
    }

    // An empty list still gives one row here, because the view then shows a placeholder text.
    static QStringList Rows(const TListView* view)
    {
        QStringList rows;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            rows << view->topLevelItem(i)->text(0);
        return rows;
    }
    template <class T>
    static T* Find(QWidget& frame, const char* name)
    {
        // The search covers all widgets below the frame and matches both object name and type, so
        // a widget with the right name but another class counts as missing.
        T* child = frame.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Drops the second word of each entry, for tests that compare channels and their order alone.
    static std::vector<std::int16_t> Ids(const std::vector<CHANX>& list)
    {
        std::vector<std::int16_t> ids;
        for (const CHANX& entry : list)
            ids.push_back(entry.ID);
        return ids;
    }

    // Destruction runs from the bottom up: the link goes before the document it points to, and the
    // window goes last.
    CHost Host;
    std::unique_ptr<CDeviceConfigT<Dev_WFT>> Document;
    std::unique_ptr<CLinkTelemetry> Link;
};

} // namespace

// An entry takes four bytes, the channel id and then a second word. Entries 2 and 40 are in use,
// and the commit must pack them into entries 0 and 1, at bytes 0 and 4, and zero the places they
// came from.
TEST_F(FirstGenerationFrame, ListsWithGapsLoadWithoutThemAndCommitContiguously)
{
    Put(kFirstGenRealTimeOffset + 2 * 4, 300);
    Put(kFirstGenRealTimeOffset + 2 * 4 + 2, 9); // an X word read is kept
    Put(kFirstGenRealTimeOffset + 7 * 4, -4);     // an empty entry
    Put(kFirstGenRealTimeOffset + 40 * 4, 301);
    // Entry 40 is the last in use, so 41 counts the gaps as well. The commit brings it down to 2.
    Put(kFirstGenRealTimeCountOffset, 41);
    // This is the last of the 128 entries. The test puts no count for this list, yet the entry
    // must load, so loading cannot rest on a count set here.
    Put(kFirstGenEndOfLapOffset + 127 * 4, 302);
    auto frame = Open();
    EXPECT_EQ(frame->RealTimeList(), (std::vector<CHANX> {{300, 9}, {301, 0}}));
    EXPECT_EQ(Ids(frame->EndOfLapList()), (std::vector<std::int16_t> {302}));
    EXPECT_EQ(Rows(Find<TListView>(*frame, "ListViewRealTime")), (QStringList {"Channel 300", "Channel 301"}));
    EXPECT_EQ(Find<QLabel>(*frame, "LabelChannelsUsedRealTime")->text(), "2 of 128 channels in use.");
    EXPECT_EQ(Find<QLabel>(*frame, "LabelChannelsUsedEndOfLap")->text(), "1 of 128 channels in use.");
    // The pictures are written for viewing. The test checks that they could be saved, not what
    // they show.
    ASSERT_TRUE(Host.Window.grab().save(kvrtest::ArtefactPath("frame_telemetry.png")));
    frame->PageControl->setCurrentIndex(1);
    ASSERT_TRUE(Host.Window.grab().save(kvrtest::ArtefactPath("frame_telemetry_end_of_lap.png")));
    frame->PageControl->setCurrentIndex(2);
    ASSERT_TRUE(Host.Window.grab().save(kvrtest::ArtefactPath("frame_telemetry_parameters.png")));

    ASSERT_TRUE(frame->Commit());
    EXPECT_EQ(At(kFirstGenRealTimeOffset), 300);
    EXPECT_EQ(At(kFirstGenRealTimeOffset + 2), 9);
    EXPECT_EQ(At(kFirstGenRealTimeOffset + 4), 301);
    // Byte 8 held 300 before the commit, so a zero shows that the old entry was cleared after its
    // move to the front.
    EXPECT_EQ(At(kFirstGenRealTimeOffset + 8), 0);
    EXPECT_EQ(At(kFirstGenRealTimeOffset + 40 * 4), 0);
    EXPECT_EQ(At(kFirstGenRealTimeCountOffset), 2);
    EXPECT_EQ(At(kFirstGenEndOfLapOffset), 302);
    EXPECT_EQ(At(kFirstGenEndOfLapOffset + 127 * 4), 0);
    EXPECT_EQ(At(kFirstGenEndOfLapCountOffset), 1);
}

TEST_F(FirstGenerationFrame, AnEmptyListOffersOnlyAddAndLoad)
{
    auto frame = Open();
    for (const char* list : {"RealTime", "EndOfLap"}) {
        // The list name ends most of the button names but sits inside the move ones:
        // ButtonRemoveRealTime, but ButtonRealTimeMoveUp.
        const std::string tail(list);
        EXPECT_EQ(Rows(Find<TListView>(*frame, ("ListView" + tail).c_str())), (QStringList {"No channels selected"}));
        // The placeholder row sits in a disabled view, so it cannot be picked as if it were a
        // channel.
        EXPECT_FALSE(Find<TListView>(*frame, ("ListView" + tail).c_str())->isEnabled());
        for (const std::string& name : {"ButtonRemove" + tail, "ButtonRemoveAll" + tail, "ButtonSaveAs" + tail,
                                       "Button" + tail + "MoveUp", "Button" + tail + "MoveDown"})
            EXPECT_FALSE(Find<QPushButton>(*frame, name.c_str())->isEnabled()) << name;
        for (const std::string& name : {"ButtonAdd" + tail, "ButtonLoad" + tail})
            EXPECT_TRUE(Find<QPushButton>(*frame, name.c_str())->isEnabled()) << name;
    }
    // The link is configured by default, so it is the empty real time list that brings up this
    // text. With one channel and the same settings, MessageRateOfTheLink expects 50.0 packets a
    // second.
    EXPECT_EQ(Find<QLabel>(*frame, "LabelMessageRate")->text(),
              "Estimated message rate : (No telemetry comms configured)");
}

TEST_F(FirstGenerationFrame, AFullListOffersNoAdd)
{
    // Fills all 128 entries with ids 1000 to 1127, none of which has a name in the channel list.
    // The end of lap list stays empty and must keep its own Add button enabled.
    for (int i = 0; i < 128; ++i)
        Put(kFirstGenRealTimeOffset + i * 4, static_cast<std::int16_t>(1000 + i));
    auto frame = Open();
    EXPECT_EQ(frame->RealTimeList().size(), 128u);
    EXPECT_FALSE(Find<QPushButton>(*frame, "ButtonAddRealTime")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*frame, "ButtonAddEndOfLap")->isEnabled());
    EXPECT_EQ(Find<TListView>(*frame, "ListViewRealTime")->topLevelItem(0)->text(0), "Channel Not Found");
}

TEST_F(FirstGenerationFrame, MovesSwapTheSelectedEntry)
{
    Put(kFirstGenRealTimeOffset, 300);
    Put(kFirstGenRealTimeOffset + 4, 301);
    Put(kFirstGenRealTimeOffset + 8, 302);
    auto frame = Open();
    TListView* view = Find<TListView>(*frame, "ListViewRealTime");
    // Opening selects the first row, which can move down but not up.
    EXPECT_FALSE(Find<QPushButton>(*frame, "ButtonRealTimeMoveUp")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*frame, "ButtonRealTimeMoveDown")->isEnabled());
    Find<QPushButton>(*frame, "ButtonRealTimeMoveDown")->click();
    EXPECT_EQ(Ids(frame->RealTimeList()), (std::vector<std::int16_t> {301, 300, 302}));
    // The selection follows the moved channel, so a second click carries 300 on to the last place
    // and gives 301, 302, 300.
    EXPECT_EQ(view->indexOfTopLevelItem(view->selectedItems().front()), 1);
    Find<QPushButton>(*frame, "ButtonRealTimeMoveDown")->click();
    EXPECT_FALSE(Find<QPushButton>(*frame, "ButtonRealTimeMoveDown")->isEnabled());
    Find<QPushButton>(*frame, "ButtonRealTimeMoveUp")->click();
    EXPECT_EQ(Ids(frame->RealTimeList()), (std::vector<std::int16_t> {301, 300, 302}));
    EXPECT_EQ(Rows(view), (QStringList {"Channel 301", "Channel 300", "Channel 302"}));

    // Remove asks first; Remove All does not.
    {
        kvrtest::ScriptedPrompts prompts;
        // The first answer refuses and leaves three channels. The second removes the selected one,
        // 300, which the last move put in the middle.
        prompts.Then(IDNO).Then(IDYES);
        Find<QPushButton>(*frame, "ButtonRemoveRealTime")->click();
        EXPECT_EQ(frame->RealTimeList().size(), 3u);
        Find<QPushButton>(*frame, "ButtonRemoveRealTime")->click();
        EXPECT_EQ(prompts.Last().Text, "Are you sure you want to remove the assigned channel ?");
    }
    EXPECT_EQ(Ids(frame->RealTimeList()), (std::vector<std::int16_t> {301, 302}));
    Find<QPushButton>(*frame, "ButtonRemoveAllRealTime")->click();
    EXPECT_TRUE(frame->RealTimeList().empty());
}

TEST_F(FirstGenerationFrame, CommitCountsChangesAndClaimsTheImage)
{
    // The fill makes the area non-zero, so the commit below must clear it even though no setting
    // has changed.
    Document->WriteImage().Fill(kAreaOffset, kAreaSize, 0x5A);
    Put(kFirstGenRealTimeOffset, 300);
    Put(kFirstGenRealTimeCountOffset, 1);
    Put(1114, -1); // the change count wraps
    Put(kFirstGenMarkerOffset, 1);
    // These 198 bytes, 1124 up to but not including 1322, must come through a commit as they were.
    std::memset(Record() + 1124, 0x33, 198);
    auto frame = Open();
    ASSERT_TRUE(frame->Commit());
    EXPECT_EQ(At(1114), -1) << "no change";
    EXPECT_EQ(At(kFirstGenMarkerOffset), 1);
    EXPECT_TRUE(std::all_of(Record() + 1124, Record() + 1322, [](std::uint8_t b) { return b == 0x33; }));
    EXPECT_TRUE(std::all_of(Document->GetImage() + kAreaOffset, Document->GetImage() + kAreaOffset + kAreaSize,
                            [](std::uint8_t b) { return b == 0; }));

    frame->LoadFromRecord();
    // The text is longer than its field. 79 characters are kept, and the string read below ends at
    // the zero byte after them.
    frame->MemoInitialiser->setPlainText(QString(100, QLatin1Char('i')));
    frame->EditRepeat->setText(QStringLiteral("3"));
    frame->EditTransmitPoint->setText(QStringLiteral("2.5"));
    ASSERT_TRUE(frame->Commit());
    EXPECT_EQ(At(1114), 0) << "a change, wrapping";
    EXPECT_EQ(At(1030), 3);
    // The transmit point is stored in tenths, so 2.5 becomes 25.
    EXPECT_EQ(At(1028), 25);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Record() + kFirstGenInitTextOffset)), std::string(79, 'i'));

    // The in-use word is set after the comparison: on its own it is no change.
    Put(kFirstGenMarkerOffset, 0);
    // Loads again so that the frame compares with the record as it now stands, with the in-use
    // word at 0.
    frame->LoadFromRecord();
    ASSERT_TRUE(frame->Commit());
    EXPECT_EQ(At(1114), 0);
    EXPECT_EQ(At(kFirstGenMarkerOffset), 1);
}

TEST_F(FirstGenerationFrame, TheEncryptionKeyIsFourHexDigits)
{
    Put(1112, static_cast<std::int16_t>(0xBEEF));
    auto frame = Open();
    EXPECT_EQ(frame->EditEncryption->text(), "BEEF");
    // Blanks around the text are dropped and short keys padded with zeros: " ab " is stored as
    // 0xAB and shown as 00AB.
    frame->EditEncryption->setText(QStringLiteral(" ab "));
    ASSERT_TRUE(frame->Commit());
    EXPECT_EQ(frame->EditEncryption->text(), "00AB");
    EXPECT_EQ(w5io::ReadUInt16(Record() + 1112), 0xAB);

    // One case each for a character that is no hex digit, a value one above the largest 16-bit key
    // 0xFFFF, and a prefix.
    for (const char* bad : {"12G", "10000", "0x12"}) {
        // Starts from the first tab, so ending on tab 2 proves that the refusal brought the
        // field's tab to the front.
        frame->PageControl->setCurrentIndex(0);
        frame->EditEncryption->setText(QString::fromLatin1(bad));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(frame->Commit()) << bad;
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("'%1' is not a valid entry for encryption key.").arg(bad));
        EXPECT_EQ(prompts.Last().Caption, "Telemetry Setup");
        EXPECT_EQ(frame->PageControl->currentIndex(), 2);
    }
    EXPECT_EQ(w5io::ReadUInt16(Record() + 1112), 0xAB) << "a refused commit writes nothing";
}

TEST_F(FirstGenerationFrame, TheIntermediatePacketInterval)
{
    auto frame = Open();
    EXPECT_FALSE(frame->CheckBoxEOLTxInterval->isChecked());
    EXPECT_FALSE(frame->EditEOLTxInterval->isEnabled());
    frame->CheckBoxEOLTxInterval->click();
    EXPECT_TRUE(frame->EditEOLTxInterval->isEnabled());
    frame->EditEOLTxInterval->setText(QStringLiteral("0"));
    ASSERT_TRUE(frame->Commit());
    // A ticked box with interval 0 is stored as 0, which reads back as unticked. Zero therefore
    // stands for off.
    EXPECT_EQ(At(1120), 0);
    frame->LoadFromRecord();
    EXPECT_FALSE(frame->CheckBoxEOLTxInterval->isChecked());

    frame->CheckBoxEOLTxInterval->click();
    // 40000 is a valid number but does not fit the signed 16-bit word, which ends at 32767.
    for (const char* bad : {"x", "-1", "40000"}) {
        frame->EditEOLTxInterval->setText(QString::fromLatin1(bad));
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(frame->Commit()) << bad;
        EXPECT_TRUE(prompts.Last().Text.contains("end of lap interval")) << prompts.Last().Text.toStdString();
    }
    frame->EditEOLTxInterval->setText(QStringLiteral("12"));
    ASSERT_TRUE(frame->Commit());
    EXPECT_EQ(At(1120), 12);
    frame->LoadFromRecord();
    EXPECT_TRUE(frame->CheckBoxEOLTxInterval->isChecked());
    EXPECT_EQ(frame->EditEOLTxInterval->text(), "12");
}

TEST_F(FirstGenerationFrame, MessageRateOfTheLink)
{
    // An entry is needed because an empty real time list shows the text for a missing link,
    // whatever the settings.
    Put(kFirstGenRealTimeOffset, 300);
    const struct {
        bool configured;
        std::int32_t baud;
        double bits;
        bool streaming;
        const char* text;
    } cases[] = {
        {true, 9600, 10, false, "Estimated message rate : 50.0 packets/second"},
        {true, 9600, 10, true, "Estimated message rate : 60.0 packets/second"},
        {true, 100000, 10, true, "Estimated message rate : 100.0 packets/second"},
        {true, 1000000, 10, true, ""}, // under a millisecond a message
        {false, 9600, 10, false, "Estimated message rate : (No telemetry comms configured)"},
        {true, 0, 10, false, ""},
        {true, 9600, 0, false, ""},
    };
    for (const auto& c : cases) {
        // The settings must be in place before the frame opens, as the label is read straight
        // after.
        Link->Configured = c.configured;
        Link->Baud = c.baud;
        Link->Bits = c.bits;
        Link->Streaming = c.streaming;
        auto frame = Open();
        EXPECT_EQ(Find<QLabel>(*frame, "LabelMessageRate")->text(), c.text) << c.baud << " " << c.streaming;
    }
}

TEST_F(FirstGenerationFrame, DuplicatesAreRefusedWithTheirListsMessage)
{
    Put(kFirstGenRealTimeOffset, 300);
    Put(kFirstGenEndOfLapOffset, 301);
    auto frame = Open();
    // False means that the channel may not be added. Empty ids, zero or negative, are refused
    // without a message, and 301 passes because it is in the other list.
    EXPECT_FALSE(frame->CheckRealTimeDuplicate(0));
    EXPECT_FALSE(frame->CheckRealTimeDuplicate(-3));
    EXPECT_TRUE(frame->CheckRealTimeDuplicate(301));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK);
    EXPECT_FALSE(frame->CheckRealTimeDuplicate(300));
    EXPECT_EQ(prompts.Last().Text, "The selected channel is already present in the real time setup.");
    EXPECT_EQ(prompts.Last().Caption, "Telemetry Setup");
    EXPECT_FALSE(frame->CheckEndOfLapDuplicate(301));
    EXPECT_EQ(prompts.Last().Text, "The channel selected is already present in the end of lap setup.");

    // The filter works from the list it is given and silently turns down the ids in it.
    TelemetryChannelSelectFilter filter(frame->RealTimeList());
    EXPECT_FALSE(filter.Accept(300, CHANNEL_LIST_ENTRY {}));
    EXPECT_TRUE(filter.Accept(301, CHANNEL_LIST_ENTRY {}));
}

TEST_F(FirstGenerationFrame, LoadingAFileReplacesTheListOrLeavesIt)
{
    QTemporaryDir folder;
    const auto file = [&](const char* name, const std::vector<CHANX>& ids) {
        const std::string path = QDir(folder.path()).filePath(QString::fromLatin1(name)).toStdString();
        // The stream closes when the lambda returns, so the file is complete before the frame
        // reads it.
        std::ofstream out(path, std::ios::binary);
        WriteTelemetrySetupFile(ids, out);
        return path;
    };
    Put(kFirstGenRealTimeOffset, 300);
    Put(kFirstGenRealTimeOffset + 4, 301);
    auto frame = Open();

    frame->LoadListFromFile(frame->RealTimePage(), file("three.CT1", {{302, 5}, {110, 0}, {302, 0}}));
    // The second word does not survive the trip through the file, so 5 comes back as 0. A channel
    // that occurs twice in the file is kept twice.
    EXPECT_EQ(frame->RealTimeList(), (std::vector<CHANX> {{302, 0}, {110, 0}, {302, 0}}));

    std::vector<CHANX> many;
    // 129 entries are one more than the list holds.
    for (int i = 0; i < 129; ++i)
        many.push_back({static_cast<std::int16_t>(1000 + i), 0});
    const std::string tooMany = file("many.CT1", many);
    std::string damaged = QDir(folder.path()).filePath(QStringLiteral("damaged.CT1")).toStdString();
    std::ofstream(damaged, std::ios::binary) << "COMSETT";
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK).Then(IDOK);
        frame->LoadListFromFile(frame->RealTimePage(), tooMany);
        EXPECT_EQ(prompts.Last().Text, "The selected file contains too many channels for telemetry.");
        frame->LoadListFromFile(frame->RealTimePage(), damaged);
        EXPECT_EQ(prompts.Last().Text, "File format not valid");
        EXPECT_EQ(prompts.Last().Caption, "Telemetry Setup");
    }
    EXPECT_EQ(frame->RealTimeList().size(), 3u);

    // A file without channels is valid and empties the list, where the two refused files left
    // three entries.
    frame->LoadListFromFile(frame->RealTimePage(), file("none.CT1", {}));
    EXPECT_TRUE(frame->RealTimeList().empty());
    EXPECT_EQ(Rows(Find<TListView>(*frame, "ListViewRealTime")), (QStringList {"No channels selected"}));
}

TEST_F(FirstGenerationFrame, LeavingADelayEditValidatesItUnlessCancelHasTheFocus)
{
    auto frame = Open();
    frame->EditTransmitDelay->setText(QStringLiteral("x"));
    const auto leave = [&] {
        // Sending the event directly runs the frame's handling before sendEvent returns, without
        // depending on real window focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(frame->EditTransmitDelay, &out);
    };
    Host.CancelFocused = true;
    leave();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Host.CancelFocused = false;
    leave();
    // The one question comes from the second leave, when Cancel no longer has the focus.
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.startsWith("'x' is not a valid entry for transmit delay."))
        << prompts.Last().Text.toStdString();
    EXPECT_EQ(prompts.Last().Caption, "Telemetry Setup");
}
