/*
 * Checks the diagnostic log viewer at three levels: turning raw table bytes into entry texts, the
 * window that reads a simulated logger and lists, filters, clears and prints those entries, and
 * the simulated logger's own handling of the clear word. Events are described as slots and written
 * big-endian by one helper, then either byte-swapped straight into the event model or placed in
 * the logger's memory for the window to fetch. Window tests prepare memory and configuration
 * before opening, then wait for the engine hours label, because the read finishes after the window
 * is shown.
 */
#include "online/windows/form_view_diag_logs.h"

#include "app/dialogs/function_password.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "app/printing/print_preview.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "setup/diaglogs/diagnostic_logs.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/app/printing/report_test_support.h"
#include "tests/online/online_viewer_support.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using diag_log_view::CDiagLogEvents;
using diag_log_view::DIAG_LOG_RECORD;

// A slot as the logger stores it: big-endian, the checksum right unless given.
struct Slot {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint16_t event = 0;
    std::uint8_t condition = 0;
    // A negative value makes PutSlot work out the right checksum; 0 to 255 is stored as given, so
    // a test can spoil a slot on purpose.
    int checksum = -1;
};

// Lays out one 12-byte slot: start in bytes 0 to 3, end in 4 to 7, event in 8 and 9, condition in
// 10, checksum in 11. The size is not checked, so the caller must leave 12 bytes from at.
void PutSlot(simlogger::Bytes& bytes, std::size_t at, const Slot& slot)
{
    viewertest::Put32(bytes, at, slot.start);
    viewertest::Put32(bytes, at + 4, slot.end);
    viewertest::Put16(bytes, at + 8, slot.event);
    bytes[at + 10] = slot.condition;
    unsigned sum = 0;
    for (std::size_t i = 0; i < 11; ++i)
        sum += bytes[at + i];
    // The right checksum brings the sum of the twelve bytes to a multiple of 256. Event 0x0101
    // with zeros elsewhere sums to 2, so byte 11 becomes 254. If the sum is already a multiple,
    // 256 narrows to 0, which is why a default Slot comes out as twelve zero bytes.
    bytes[at + 11] = slot.checksum >= 0 ? static_cast<std::uint8_t>(slot.checksum)
                                        : static_cast<std::uint8_t>(256 - (sum & 0xFF));
}

// The table and counter as ReadSwapped hands them over.
void Load(CDiagLogEvents& events, const std::vector<Slot>& filled, std::uint32_t total)
{
    simlogger::Bytes table(diag_log_view::kTableBytes, 0), counter(4, 0);
    for (std::size_t i = 0; i < filled.size(); ++i)
        PutSlot(table, i * 12, filled[i]);
    viewertest::Put32(counter, 0, total);
    // Exchanges the two bytes of each 16-bit word: a counter of 180000, bytes 00 02 BF 20, is
    // handed over as 02 00 20 BF. The model has to undo this before the fields make sense.
    for (simlogger::Bytes* bytes : {&table, &counter}) {
        for (std::size_t i = 0; i + 1 < bytes->size(); i += 2)
            std::swap((*bytes)[i], (*bytes)[i + 1]);
    }
    events.SetFromDevice(table.data(), counter.data());
    events.BuildEntries();
}

// Holds a configuration with two diagnostic conditions in use, indexes 0 and 1, where index 1 has
// one comparison set up. As a base class it is complete before the members and constructor bodies
// of the derived fixtures take the address of its document.
class DiagLogConfig {
public:
    DiagLogConfig()
    {
        DIAG_LOG_SECTION section = diag_log::Read(&config.Document);
        section.Count = 2;
        section.Conditions[1].Count = 1;
        section.Conditions[1].Comparisons[0].Channel = zerotest::kPinChannel;
        section.Conditions[1].Comparisons[0].Value = 5;
        diag_log::Write(&config.Document, section);
    }
    // Changes the document after the model was given its address. The model sees the new count
    // without a second SetConfig.
    void SetConditionCount(std::int16_t count)
    {
        DIAG_LOG_SECTION section = diag_log::Read(&config.Document);
        section.Count = count;
        diag_log::Write(&config.Document, section);
    }
    zerotest::ZeroConfig config;
};

class DiagLogEvents : public ::testing::Test, public DiagLogConfig {
protected:
    DiagLogEvents() { events.SetConfig(&config.Document); }
    CDiagLogEvents events;
};

TEST_F(DiagLogEvents, TimesInHoursAgoOrAbsolute)
{
    // One count is 40 ms, so 90000 counts make an hour and the total makes two. Entry 0 began
    // 90000 counts ago and lasted 2500, which is 100.0 s. Entry 2 began 177000 counts ago, 1.97
    // hours. A zero start leaves both time and duration unknown, a zero end just the duration.
    Load(events, {{90000, 92500, 7, 0}, {0, 500, 6, 0}, {3000, 0, 5, 0}}, 180000);
    ASSERT_EQ(events.GetEntryCount(), 3);
    EXPECT_EQ(events.GetTotalHoursText(), "2.00 (Hrs)");
    EXPECT_EQ(events.GetEntryNumberText(0), "7");
    EXPECT_EQ(events.GetEntryTimeText(0), "- 1.00 (Hrs)");
    EXPECT_EQ(events.GetEntryDurationText(0), "100.0 (s)");
    EXPECT_EQ(events.GetEntryTimeText(1), "N/A");
    EXPECT_EQ(events.GetEntryDurationText(1), "N/A");
    EXPECT_EQ(events.GetEntryTimeText(2), "- 1.97 (Hrs)");
    EXPECT_EQ(events.GetEntryDurationText(2), "N/A");
    events.AbsoluteStartTimes = true;
    EXPECT_EQ(events.GetEntryTimeText(0), "1.00 (Hrs)");
    // Without a total, hours ago cannot be told.
    events.AbsoluteStartTimes = false;
    Load(events, {{90000, 92500, 7, 0}}, 0);
    EXPECT_EQ(events.GetEntryTimeText(0), "1.00 (Hrs)");
    EXPECT_EQ(events.GetTotalHoursText(), "0.00 (Hrs)");
    for (const int out : {-1, 1}) {
        EXPECT_EQ(events.GetEntryNumberText(out), "N/A");
        EXPECT_EQ(events.GetEntryTimeText(out), "N/A");
        EXPECT_EQ(events.GetEntryDurationText(out), "N/A");
        EXPECT_EQ(events.GetEntryConditionText(out), "N/A");
        EXPECT_FALSE(events.GetEntryFlag(out));
    }
    // Counts differ in unsigned 32 bits: a start after the total wraps.
    Load(events, {{0xFFFFFFFFu, 1, 7, 0}}, 1);
    // 1 minus 0xFFFFFFFF wraps to 2 counts, 0.08 s, for the age and the duration alike. That
    // rounds to 0.00 hours and 0.1 s.
    EXPECT_EQ(events.GetEntryTimeText(0), "- 0.00 (Hrs)");
    EXPECT_EQ(events.GetEntryDurationText(0), "0.1 (s)");
}

TEST_F(DiagLogEvents, EntriesOfTheTable)
{
    Load(events,
         {
             {100, 200, 2, 0},
             {},                          // empty: never an entry
             {300, 400, 65535, 0},
             {0, 0, 9, 0, 0x55},          // nothing but a checksum byte: an entry, incomplete
             {0, 0, 0x0101, 0},           // start and end 0, right checksum: complete
             {500, 600, 3, 0, 0x00},      // bad checksum
         },
         1000);
    // Entries are ordered by event number from high to low, not by slot. The number is unsigned,
    // so 65535 leads instead of sorting as -1. Dropping the empty slot leaves five of the six.
    const std::vector<std::string> numbers = {"65535", "257", "9", "3", "2"};
    ASSERT_EQ(events.GetEntryCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(events.GetEntryNumberText(i), numbers[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(events.GetEntryFlag(0));
    EXPECT_TRUE(events.GetEntryFlag(1));
    // The flag is false when the stored checksum does not fit. Event 9 alone needs 247, not 0x55;
    // the slot of event 3 sums to 338 and needs 174, not 0.
    EXPECT_FALSE(events.GetEntryFlag(2));
    EXPECT_FALSE(events.GetEntryFlag(3));
    events.IncludeIncomplete = false;
    events.BuildEntries();
    ASSERT_EQ(events.GetEntryCount(), 3);
    EXPECT_EQ(events.GetEntryNumberText(2), "2");
}

TEST_F(DiagLogEvents, ConditionsAreThoseInUse)
{
    Load(events, {{10, 20, 3, 1}, {10, 20, 2, 2}, {10, 20, 1, 200}}, 100);
    const std::string matched = events.GetEntryConditionText(0);
    EXPECT_NE(matched.find("Oil Pressure"), std::string::npos) << matched;
    EXPECT_EQ(events.GetEntryConditionText(1), "(No matching condition found)");
    EXPECT_EQ(events.GetEntryConditionText(2), "(No matching condition found)");
    struct Case {
        std::int16_t stored;
        bool condition2;
        bool condition200;
    };
    // A negative count means that no condition is in use, and a count of 3 lets index 2 in. A
    // count of 300 must still not let index 200 in, so the stored count cannot be the sole limit
    // of the lookup.
    for (const Case& c : {Case {-1, false, false}, Case {3, true, false}, Case {300, true, false}}) {
        SetConditionCount(c.stored);
        EXPECT_EQ(events.FindCondition(*events.Entries()[1].Record).has_value(), c.condition2) << c.stored;
        EXPECT_EQ(events.FindCondition(*events.Entries()[2].Record).has_value(), c.condition200) << c.stored;
    }
    // A comparison count beyond the three records.
    DIAG_LOG_SECTION section = diag_log::Read(&config.Document);
    // The text must stay the same as with a count of 1, so the stored count may not drive a loop
    // over the comparisons unchecked.
    section.Conditions[1].Count = 32767;
    diag_log::Write(&config.Document, section);
    EXPECT_EQ(events.GetEntryConditionText(0), matched);
    events.SetConfig(nullptr);
    EXPECT_EQ(events.GetEntryConditionText(0), "N/A");
    EXPECT_FALSE(events.FindCondition(*events.Entries()[0].Record).has_value());
}

// Gives each window test its own simulated logger with an empty event table and a total of 180000
// counts, two hours. Memory is filled big-endian without the swap that Load applies, because here
// the bytes travel through the simulated communication.
class DiagLogWindow : public ::testing::Test, public DiagLogConfig {
protected:
    DiagLogWindow()
    {
        ClearTable();
        viewertest::Put32(logger.Area(simlogger::kAreaEngineHours), 0, 180000);
    }
    // The simulated logger starts out with data in this table, so it is zeroed before a test
    // relies on known rows. Bytes around the table are left alone.
    void ClearTable()
    {
        simlogger::Bytes& records = logger.Area(MemoryArea::Records);
        std::fill(records.begin() + simlogger::kDiagTableOffset,
                  records.begin() + simlogger::kDiagTableOffset + simlogger::kDiagTableBytes, 0);
    }
    void SetSlot(int slot, const Slot& value)
    {
        PutSlot(logger.Area(MemoryArea::Records), simlogger::kDiagTableOffset + slot * 12, value);
    }
    // Three slots with gaps between them, one for each display case. Event 2 is complete and has
    // the configured condition 1; event 65535 has no end and condition 5, which is not in use;
    // event 8 carries 0x33 where its bytes call for 216. Sorted, they become rows 2, 0 and 1.
    void SetUsualSlots()
    {
        ClearTable();
        SetSlot(0, {90000, 92500, 2, 1});
        SetSlot(4, {100000, 0, 65535, 5});
        SetSlot(9, {120000, 120500, 8, 0, 0x33});
    }
    // Reads the document pointer at the moment of the call, so a test that wants no configuration
    // must set it to null first. The caller owns the window.
    std::unique_ptr<TFormViewDiagLogs> Open()
    {
        auto window = std::make_unique<TFormViewDiagLogs>(nullptr);
        viewertest::Attach(*window, logger, document);
        window->show();
        return window;
    }
    static bool Read(TFormViewDiagLogs& window) { return !window.LabelEngineHours->text().isEmpty(); }
    static QString Cell(TFormViewDiagLogs& window, int row, int column)
    {
        return ListViewCellText(window.ListViewSummary, row, column);
    }
    static int Image(TFormViewDiagLogs& window, int row)
    {
        return ListViewItemAt(window.ListViewSummary, row)->data(0, TListView::ImageIndexRole).toInt();
    }

    simlogger::SimLogger logger;
    const CDeviceConfig* document = &config.Document;
};

TEST_F(DiagLogWindow, ListsTheEventsReadFromTheLogger)
{
    SetUsualSlots();
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Read(*window); }));
    EXPECT_EQ(window->LabelEngineHours->text(), "2.00 (Hrs)");
    ASSERT_EQ(ListViewItemCount(window->ListViewSummary), 3);
    EXPECT_EQ(Cell(*window, 0, 0), "65535");
    EXPECT_EQ(Cell(*window, 0, 2), "N/A");
    EXPECT_EQ(Cell(*window, 0, 3), "(No matching condition found)");
    EXPECT_EQ(Cell(*window, 1, 0), "8");
    EXPECT_EQ(Image(*window, 1), 0);
    EXPECT_EQ(Cell(*window, 2, 1), "- 1.00 (Hrs)");
    EXPECT_EQ(Cell(*window, 2, 2), "100.0 (s)");
    EXPECT_TRUE(Cell(*window, 2, 3).contains("Oil Pressure"));
    EXPECT_EQ(Image(*window, 2), 1);
    EXPECT_EQ(ListViewSelectedIndex(window->ListViewSummary), 0);
    EXPECT_FALSE(window->PanelNone->isVisible());
    EXPECT_TRUE(window->ImageBad->isVisible());
    EXPECT_TRUE(window->LabelBad->isVisible());
    EXPECT_TRUE(window->ButtonPrintAll->isEnabled());
    EXPECT_EQ(window->ListViewSummary->geometry(), QRect(12, 20, 482 - 8 - 12, 326 - 16 - 40));
    EXPECT_EQ(window->LabelOK->text(), "= Event information OK");
    window->grab().save(kvrtest::ArtefactPath("form_view_diag_logs.png"));
}

TEST_F(DiagLogWindow, OptionsChooseAbsoluteTimesAndHideIncompleteEvents)
{
    SetUsualSlots();
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Read(*window); }));
    reporttest::ScriptedDialogs dialogs;
    // Handlers are used in the order queued and run while their dialog is open, so both must be in
    // place before the first click on ButtonOptions.
    dialogs.Then([](QDialog& dialog) {
        auto* options = dynamic_cast<TFormViewDiagLogsOptions*>(&dialog);
        EXPECT_NE(options, nullptr);
        if (!options)
            return 0;
        EXPECT_EQ(options->CheckBoxRelative->text(), "&Show start times as \"Engine hours ago\"");
        EXPECT_TRUE(options->CheckBoxRelative->isChecked());
        EXPECT_TRUE(options->CheckBoxShowAll->isChecked());
        options->CheckBoxRelative->setChecked(false);
        options->CheckBoxShowAll->setChecked(false);
        options->grab().save(kvrtest::ArtefactPath("form_view_diag_logs_options.png"));
        options->ButtonOK->click();
        return options->result();
    });
    // Cancel leaves both.
    dialogs.Then([](QDialog& dialog) {
        auto* options = dynamic_cast<TFormViewDiagLogsOptions*>(&dialog);
        options->CheckBoxShowAll->setChecked(true);
        options->ButtonCancel->click();
        return options->result();
    });
    window->ButtonOptions->click();
    EXPECT_TRUE(window->AbsoluteStartTimes());
    EXPECT_FALSE(window->IncludeIncomplete());
    // Event 8 is gone, so event 2 moves from row 2 to row 1, and its start of 90000 counts now
    // reads 1.00 without the minus sign. With no bad entry listed, the legend for it hides too.
    ASSERT_EQ(ListViewItemCount(window->ListViewSummary), 2);
    EXPECT_EQ(Cell(*window, 1, 1), "1.00 (Hrs)");
    EXPECT_FALSE(window->ImageBad->isVisible());
    EXPECT_FALSE(window->LabelBad->isVisible());
    window->ButtonOptions->click();
    EXPECT_FALSE(window->IncludeIncomplete());
    EXPECT_EQ(ListViewItemCount(window->ListViewSummary), 2);
}

TEST_F(DiagLogWindow, TheConditionOpensViewOnlyOnlyWhenItMatches)
{
    SetUsualSlots();
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Read(*window); }));
    // Row 0 has condition 5 of 2 in use: nothing opens.
    window->ButtonViewTrigger->click();
    // Row 2 is event 2 with condition 1, which matches. The script is created after the first
    // click, so Shown counts the second click alone.
    ListViewSelectIndex(window->ListViewSummary, 2);
    reporttest::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto* detail = dynamic_cast<TFormDiagnosticLogsDetail*>(&dialog);
        EXPECT_NE(detail, nullptr);
        if (detail) {
            // View only is met if at least one of these holds: OK is disabled, the edit is
            // disabled, or the edit is read-only.
            EXPECT_FALSE(detail->ButtonOK->isEnabled() && detail->EditSepDelay->isEnabled() &&
                         !detail->EditSepDelay->isReadOnly());
            detail->grab().save(kvrtest::ArtefactPath("form_view_diag_logs_condition.png"));
        }
        return int(QDialog::Rejected);
    });
    window->ButtonViewTrigger->click();
    EXPECT_EQ(dialogs.Shown(), 1);
}

TEST_F(DiagLogWindow, NoEventsShowThePanel)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Read(*window); }));
    EXPECT_TRUE(window->PanelNone->isVisible());
    EXPECT_EQ(window->PanelNone->text(), "No Diagnostic Events to display");
    EXPECT_EQ(window->PanelNone->geometry(), QRect(12, 20, 482 - 8 - 12, 326 - 32));
    EXPECT_FALSE(window->ListViewSummary->isVisible());
    EXPECT_FALSE(window->ImageOK->isVisible());
    EXPECT_FALSE(window->ButtonPrintAll->isEnabled());
    EXPECT_FALSE(window->ButtonViewTrigger->isEnabled());
    EXPECT_TRUE(window->ButtonClearAll->isEnabled());
    window->grab().save(kvrtest::ArtefactPath("form_view_diag_logs_none.png"));
}

TEST_F(DiagLogWindow, ClearAsksThePasswordAndTheQuestionAndEmptiesTheList)
{
    FunctionPasswordTable table;
    SetFunctionPassword(kFunctionDiagnosticLog, "secret", table);
    const auto bytes = table.ToBytes();
    // The logger's words arrive byte-swapped.
    simlogger::Bytes& stored = logger.Area(MemoryArea::FunctionPasswords);
    // The index i ^ 1 exchanges neighbours within a word: byte 4 goes to index 5 and byte 5 to
    // index 4. The count must be even, or the last byte would land one place too far.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        stored[i ^ 1] = bytes[i];
    SetUsualSlots();
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Read(*window); }));
    for (int round = 1; round <= 2; ++round) {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& dialog) {
            dialog.findChild<QLineEdit*>("EditPassword")->setText("secret");
            dialog.findChild<QPushButton*>("ButtonOk")->click();
        });
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES).Then(IDOK);
        logger.ClearRequests();
        window->ButtonClearAll->click();
        ASSERT_EQ(prompts.Asked().size(), 2u);
        EXPECT_EQ(prompts.Asked()[0].Text, "Are you sure you wish to clear ALL diagnostic log events ?");
        EXPECT_EQ(prompts.Asked()[0].Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        EXPECT_EQ(prompts.Last().Text, "All diagnostic log events have been cleared");
        EXPECT_EQ(viewertest::Writes(logger, MemoryArea::Control, RunningTotalsControl::ClearDiagnosticLogOffset), 1);
        // The word written is the request the logger carries out.
        logger.AdvanceTime(logger.Options().clearMs);
        // ClearRequests resets the recorded requests but not this tally, so the write count is 1
        // in both rounds while the finished clears add up to the round number.
        EXPECT_EQ(logger.ClearsDone(RunningTotalsControl::ClearDiagnosticLogOffset), round);
        QString caption = "View Diagnostic Log";
        for (int i = 0; i < round; ++i)
            caption += " (cleared)";
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_EQ(ListViewItemCount(window->ListViewSummary), 0);
        EXPECT_TRUE(window->PanelNone->isVisible());
        EXPECT_EQ(window->LabelEngineHours->text(), "0.00 (Hrs)");
    }
}

TEST_F(DiagLogWindow, ARefusedClearChangesNothing)
{
    SetUsualSlots();
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Read(*window); }));
    logger.ClearRequests();
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        window->ButtonClearAll->click();
    }
    {
        // The clear is accepted, but a silent logger makes it fail, and the second answer cancels
        // the error prompt. Caption, rows and hours must be as before, so the display may change
        // only once the clear has gone through.
        logger.SetSilent(true);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES).Then(IDCANCEL);
        window->ButtonClearAll->click();
        EXPECT_EQ(prompts.Asked().size(), 2u);
    }
    EXPECT_EQ(window->windowTitle(), "View Diagnostic Log");
    EXPECT_EQ(ListViewItemCount(window->ListViewSummary), 3);
    EXPECT_EQ(window->LabelEngineHours->text(), "2.00 (Hrs)");
}

TEST_F(DiagLogWindow, PrintOpensThePreviewOnTheRows)
{
    SetUsualSlots();
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Read(*window); }));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("diag.pdf");
    reporttest::PdfTestPrinter printer(pdf, {"Office"});
    reporttest::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        auto* preview = dynamic_cast<TFormPrintPreview*>(&dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return 0;
        EXPECT_TRUE(preview->ReportTitle().ends_with(" Diagnostic Logs Report")) << preview->ReportTitle();
        // Printing from inside the handler writes the PDF while the preview is open, so the file
        // can be read as soon as the click below returns.
        preview->PrintWithoutPreview();
        return int(QDialog::Rejected);
    });
    window->ButtonPrintAll->click();
    const QString text = viewertest::PdfText(pdf);
    EXPECT_TRUE(text.contains("65535")) << text.toStdString();
    EXPECT_TRUE(text.contains("100.0 (s)")) << text.toStdString();
    EXPECT_TRUE(text.contains("(No matching condition found)")) << text.toStdString();
}

TEST_F(DiagLogWindow, NoConfigurationOrNoLoggerCloses)
{
    document = nullptr;
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    document = &config.Document;
    logger.SetSilent(true);
    // The answer is queued before Open, because the failing read starts with the window and its
    // prompt can come at any time during the wait. The closed window stays alive in its pointer,
    // so isVisible can still be asked.
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    auto again = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !again->isVisible(); }));
}

TEST(SimulatedDiagnosticLog, TheClearWordEmptiesTheTableAfterItsPolls)
{
    // With 0 the clear needs no waiting, with 2 the request stays pending for two polls, and with
    // -1 it stays pending for good. Three reads are enough to see the first two through.
    for (const int polls : {0, 2, -1}) {
        simlogger::SimLoggerOptions options;
        options.clearPolls = polls;
        simlogger::SimLogger logger(options);
        COnlineDeviceAccess access("Test");
        access.SetCommsMaker([&logger](const std::set<eHALT_REASON>& tolerated) {
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        });
        const std::uint16_t command = RunningTotalsControl::ClearDiagnosticLog;
        access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(&command), 2, MemoryArea::Control,
                                    RunningTotalsControl::ClearDiagnosticLogOffset);
        std::vector<std::int16_t> word(1);
        for (int read = 0; read < 3; ++read)
            access.Read16(MemoryArea::Control, RunningTotalsControl::ClearDiagnosticLogOffset, word);
        const simlogger::Bytes& records = logger.Area(MemoryArea::Records);
        const bool cleared = std::all_of(records.begin() + simlogger::kDiagTableOffset,
                                         records.begin() + simlogger::kDiagTableOffset + simlogger::kDiagTableBytes,
                                         [](std::uint8_t b) { return b == 0; });
        EXPECT_EQ(cleared, polls >= 0) << polls;
        // The word is its own progress report: it reads 0 once the clear is done and keeps a
        // nonzero value while the request is pending.
        EXPECT_EQ(word[0] == 0, polls >= 0) << polls;
        EXPECT_EQ(logger.ClearsDone(RunningTotalsControl::ClearDiagnosticLogOffset), polls >= 0 ? 1 : 0);
        // The counter next door is kept.
        EXPECT_NE(records[simlogger::kDiagTableOffset - 1], 0) << polls;
    }
}

} // namespace
