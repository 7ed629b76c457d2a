/*
 * Checks the engine log viewer against a simulated logger: showing four logs, exploring a
 * histogram, clearing, printing, and saving to or loading from files. Tests write raw 32-bit words
 * into the logger's memory, open the window, wait until a running time label is filled, then press
 * buttons and compare the window's records and labels with the logger's memory and its list of
 * requests. Tests that count requests for an action empty that list after the first read. Which
 * logs are in use comes from the configuration, independently of the data stored in them.
 */
#include "online/windows/form_view_engine_log.h"

#include "app/files/file_dialogs.h"
#include "app/dialogs/select_printer.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "platform/exception.h"
#include "setup/enginelog/engine_log_file.h"
#include "tests/app/printing/report_test_support.h"
#include "tests/online/online_viewer_support.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/support/graph_checks.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using viewertest::Get32;
using viewertest::Put32;

// Distance in bytes from one log to the next, in the logger's live area and in its second copy
// alike.
constexpr std::uint32_t kLogBytes = sizeof(ENGINE_LOG_DATA);

class EngineLogWindow : public ::testing::Test {
protected:
    EngineLogWindow()
    {
        // Logs 1 and 2 are in use.
        ENGINE_LOG_SECTION section = engine_log::Read(&config.Document);
        section.Rpm[0].ID = 40;
        section.Rpm[1].ID = 40;
        engine_log::Write(&config.Document, section);
        // The simulated logger starts out with log data of its own. Zeroing the words first makes
        // sure that what a test finds is what was set below.
        for (int log = 0; log < 4; ++log) {
            for (std::uint32_t word = 0; word < engine_log::kDataWords; ++word)
                SetWord(log, word, 0);
        }
        // Word 1 is the number of revolutions, and the words from 3 on are histogram bins 100 rpm
        // wide, counted in units of 40 ms. Log 1 has 60 counts in bin 20 and 40 in bin 21, which
        // add up to the 100 in word 2. Log 4 gets a value in word 0 but no points.
        SetWord(0, 1, 1234);
        SetWord(0, 2, 100);
        SetWord(0, 3 + 20, 60);
        SetWord(0, 3 + 21, 40);
        SetWord(1, 1, 99);
        SetWord(1, 2, 99);
        SetWord(1, 3 + 5, 99);
        SetWord(3, 0, 77);
    }
    void SetWord(int log, std::uint32_t word, std::uint32_t value)
    {
        Put32(logger.Area(LoggingArea::EngineLogs), log * kLogBytes + word * 4, value);
    }
    // Takes the area and a starting offset, so one lookup serves both the live logs and the second
    // copy kept in the Records area.
    std::uint32_t DeviceWord(int area, std::uint32_t offset, int log, std::uint32_t word)
    {
        return Get32(logger.Area(area), offset + log * kLogBytes + word * 4);
    }
    std::unique_ptr<TFormViewEngineLog> Open()
    {
        auto window = std::make_unique<TFormViewEngineLog>(nullptr);
        viewertest::Attach(*window, logger, document);
        window->show();
        return window;
    }
    static bool Shown(TFormViewEngineLog& window) { return !window.RunningTimeLabel(0)->text().isEmpty(); }

    zerotest::ZeroConfig config;
    simlogger::SimLogger logger;
    const CDeviceConfig* document = &config.Document;
    QTemporaryDir dir;
};

TEST_F(EngineLogWindow, ShowsTheFourLogsReadFromTheLogger)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    EXPECT_EQ(window->windowTitle(), "View Engine Log");
    EXPECT_EQ(window->PageControl1->count(), 4);
    EXPECT_EQ(window->PageControl1->tabText(3), "Engine Log 4");
    EXPECT_EQ(window->RevolutionsLabel(0)->text(), "1234");
    EXPECT_EQ(window->RunningTimeLabel(1)->text(), "3.96 seconds");
    EXPECT_EQ(window->Records()[0].Words[3 + 21], 40u);
    EXPECT_EQ(window->Records()[3].Words[0], 77u);
    EXPECT_EQ(window->ConditionText(2)->text(), "No condition configured for this engine log.");
    EXPECT_EQ(window->ConditionText(2)->height(), 33);
    EXPECT_NE(window->findChild<QLabel*>("ImageEngineLog1"), nullptr);
    EXPECT_NE(window->findChild<QPushButton*>("ButtonEngineLog4Clear"), nullptr);
    window->grab().save(kvrtest::ArtefactPath("form_view_engine_log.png"));
    window->PageControl1->setCurrentIndex(2);
    window->grab().save(kvrtest::ArtefactPath("form_view_engine_log_no_points.png"));
    // Viewing must not write to the logs. The requests are not emptied in this test, so the count
    // covers everything since the window was opened.
    EXPECT_EQ(viewertest::WritesToArea(logger, LoggingArea::EngineLogs), 0);
}

TEST_F(EngineLogWindow, TheHistogramZoomsReadsItsBarsAndSavesThem)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    CGraphInteraction& graph = window->Graph(0);
    // Bins 20 and 21 hold 60 and 40 counts of 40 ms.
    const GraphRange home = graph.Home();
    // Home fits the bars that have counts: bins 20 and 21 span 2000 to 2200 rpm, and the taller
    // bar is 60 x 0.04 = 2.4 s high. The height gets a tolerance because 0.04 has no exact binary
    // form.
    EXPECT_DOUBLE_EQ(home.XMin, 2000);
    EXPECT_DOUBLE_EQ(home.XMax, 2200);
    EXPECT_DOUBLE_EQ(home.YMin, 0);
    EXPECT_NEAR(home.YMax, 2.4, 1e-9);
    const QFontMetrics metrics(window->LogImage(0)->font());
    EXPECT_TRUE(graph.AxisLabels(metrics).empty()) << "at home the window's own ticks label the axes";
    // Kept as the reference picture: the drawing must match it again after the zoom and pan checks
    // and after Reset.
    const QImage atHome = window->LogImage(0)->pixmap().toImage();
    kvrtest::ExpectZoomPanAndReset(graph);
    EXPECT_EQ(window->LogImage(0)->pixmap().toImage(), atHome) << "home draws exactly as before";

    EXPECT_EQ(graph.CursorText(QPointF(graph.ToPixelX(2050), graph.ToPixelY(0.5))),
              QStringLiteral("2000 - 2100 [rpm], 2.40 [s]"));
    // The bar is picked by x alone. This point lies at 2 s, above the 1.6 s top of its bar, and
    // still reads that bar.
    EXPECT_EQ(graph.CursorText(QPointF(graph.ToPixelX(2150), graph.ToPixelY(2))),
              QStringLiteral("2100 - 2200 [rpm], 1.60 [s]"));
    kvrtest::ExpectCsvMatchesSeries(graph, {"Engine RPM [rpm]", "Running Time [s]"}, "engine_log.csv");

    graph.ZoomAt(QPointF(graph.ToPixelX(2100), graph.ToPixelY(1)), 0.5, GraphZoomAxis::X);
    EXPECT_NE(window->LogImage(0)->pixmap().toImage(), atHome);
    const auto labels = graph.AxisLabels(metrics);
    EXPECT_GE(labels.size(), 4u) << "zoomed, round values stand in for the quarter ticks";
    kvrtest::ExpectLabelsApart(labels, window->LogImage(0)->rect());
    kvrtest::ExpectImagesSaved(graph, "engine_log_export");
    graph.Reset();
    EXPECT_EQ(window->LogImage(0)->pixmap().toImage(), atHome);

    EXPECT_TRUE(window->Graph(2).Series().empty()) << "a log without points has nothing to read or save";
    EXPECT_TRUE(window->Graph(2).AxisLabels(metrics).empty());
}

TEST_F(EngineLogWindow, ALogIndexOutsideTheFourRaises)
{
    auto window = Open();
    // These are the nearest values outside the indexes 0 to 3. ADD_FAILURE is reached when
    // LogImage returns instead of raising, so a missing exception fails the test. The index check
    // needs no data, hence no wait for the read.
    for (const int bad : {-1, 4}) {
        try {
            window->LogImage(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith("Bad Engine Log index")) << e.Message().toStdString();
        }
    }
}

TEST_F(EngineLogWindow, ClearingALogNotInUseTouchesNoDevice)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    logger.ClearRequests();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDOK);
    // Index 2 is Engine Log 3, which is not in use. Question, success message and caption still
    // appear as for a real clear; just the traffic to the device is left out.
    window->ClearButton(2)->click();
    EXPECT_EQ(prompts.Asked()[0].Text, "Are you sure you wish to clear this engine log ?");
    EXPECT_EQ(prompts.Last().Text, "The engine log has been cleared.");
    EXPECT_TRUE(logger.Requests().empty());
    EXPECT_EQ(window->windowTitle(), "View Engine Log (cleared)");
}

TEST_F(EngineLogWindow, ClearAllWithNoLogInUseTouchesNoDevice)
{
    ENGINE_LOG_SECTION section = engine_log::Read(&config.Document);
    section.Rpm[0].ID = 0;
    // Zero and negative IDs both count as not in use.
    section.Rpm[1].ID = -3;
    engine_log::Write(&config.Document, section);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    logger.ClearRequests();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDOK);
    window->ButtonClearAll->click();
    EXPECT_EQ(prompts.Last().Text, "The engine logs have been cleared.");
    EXPECT_TRUE(logger.Requests().empty());
}

TEST_F(EngineLogWindow, ClearingPollsUntilEveryLogInUseIsDone)
{
    // Here clearPolls is how many polls the simulated device keeps a request pending, and polls is
    // how many reads the window should make. With 2, two reads find the request pending and the
    // third finds it done. With -1 it is never done, and the window gives up after kClearPolls
    // reads.
    struct Case {
        int clearPolls;
        int polls;
        const char* told;
    };
    const Case cases[] = {{2, 3, "The engine logs have been cleared."},
                          {-1, TFormViewEngineLog::kClearPolls, "The Engine Logs could not be cleared"}};
    for (const Case& c : cases) {
        simlogger::SimLoggerOptions options;
        options.clearPolls = c.clearPolls;
        // Each case needs its own device, because the poll setting is passed in at construction.
        // The fixture's zeroed logger is not used, and the check on the third log relies on this
        // device's starting data.
        simlogger::SimLogger device(options);
        Put32(device.Area(LoggingArea::EngineLogs), 1, 500);
        auto window = std::make_unique<TFormViewEngineLog>(nullptr);
        viewertest::Attach(*window, device, document);
        window->show();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
        device.ClearRequests();
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES).Then(IDOK);
        window->ButtonClearAll->click();
        EXPECT_EQ(prompts.Asked()[0].Text, "Are you sure you wish to clear ALL the engine logs ?");
        EXPECT_EQ(prompts.Last().Text, c.told);
        EXPECT_EQ(viewertest::Writes(device, MemoryArea::Control, LoggingControl::ClearEngineLogsOffset), 1);
        // Only the two logs in use were asked for.
        const simlogger::Bytes& control = device.Area(MemoryArea::Control);
        // A request that is not carried out stays in the control area, where it can be inspected:
        // the word at byte 32 is set, while the one at byte 36, for a log not in use, is 0.
        if (c.clearPolls < 0) {
            EXPECT_EQ(viewertest::Get16(control, 32), LoggingControl::ClearEngineLog);
            EXPECT_EQ(viewertest::Get16(control, 36), 0);
            EXPECT_EQ(window->windowTitle(), "View Engine Log");
        } else {
            EXPECT_EQ(window->windowTitle(), "View Engine Log (cleared)");
            EXPECT_EQ(window->Records()[0].Words[1], 0u);
            EXPECT_NE(window->Records()[2].Words[1], 0u) << "a log not in use is not cleared";
        }
        EXPECT_EQ(viewertest::Reads(device, MemoryArea::Control, LoggingControl::ClearEngineLogsOffset), c.polls);
        // The logs are read again either way.
        EXPECT_EQ(viewertest::Reads(device, LoggingArea::EngineLogs, 0), 1);
    }
}

class PrintedEngineLog : public EngineLogWindow {
protected:
    // Built from dir, which belongs to the base class and so exists already.
    QString pdf = dir.filePath("engine-log.pdf");
};

TEST_F(PrintedEngineLog, PrintAllPrintsADocumentPerLogWithPoints)
{
    reporttest::PdfTestPrinter printer(pdf, {"Office"});
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    QStringList documents;
    // Both documents go to the same path, so the text is taken as soon as one ends, and the file
    // is removed before the next is written.
    printer.DocumentEnded = [&] {
        documents << viewertest::PdfText(pdf);
        QFile::remove(pdf);
    };
    reporttest::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Print engine log");
        return int(QDialog::Accepted);
    });
    window->ButtonPrintAll->click();
    // Logs 1 and 2 have points. Log 4 has a value in word 0 but empty bins, so it gives no
    // document.
    ASSERT_EQ(documents.size(), 2);
    EXPECT_TRUE(documents[0].contains("Engine Log Report")) << documents[0].toStdString();
    EXPECT_TRUE(documents[0].contains("Total Revolutions : 1234")) << documents[0].toStdString();
    EXPECT_TRUE(documents[0].contains("Engine RPM")) << documents[0].toStdString();
    EXPECT_TRUE(documents[0].contains("2000")) << documents[0].toStdString();
    EXPECT_TRUE(documents[1].contains("Total Running Time :3.96 seconds")) << documents[1].toStdString();
    EXPECT_TRUE(documents[1].contains("Running Time (seconds)")) << documents[1].toStdString();
}

TEST_F(PrintedEngineLog, NoPointsSaysSoOnce)
{
    // Empties the bins of both logs but keeps their revolutions and totals, so that the bins alone
    // decide whether there is something to print.
    for (int log = 0; log < 2; ++log) {
        for (std::uint32_t word = 3; word < engine_log::kDataWords; ++word)
            SetWord(log, word, 0);
    }
    reporttest::PdfTestPrinter printer(pdf, {"Office"});
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    EXPECT_FALSE(window->Range().Valid);
    // Printing everything meets several logs without points, yet must give a single message, just
    // like the button of one log.
    for (QPushButton* button : {window->ButtonPrintAll, window->PrintButton(0)}) {
        reporttest::ScriptedDialogs dialogs;
        dialogs.Then([](QDialog&) { return int(QDialog::Accepted); });
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        button->click();
        EXPECT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, "There are no points to print.");
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

class EngineLogFiles : public EngineLogWindow {
protected:
    // The next file dialog takes the name.
    static void Choose(reporttest::ScriptedDialogs& dialogs, const QString& name)
    {
        // The name is captured by value, because the handler runs on a later click, after this
        // function has returned.
        dialogs.Then([name](QDialog& dialog) {
            auto* files = dynamic_cast<TFormFileManager*>(&dialog);
            EXPECT_NE(files, nullptr);
            if (files)
                files->FileName = name.toStdString();
            return int(QDialog::Accepted);
        });
    }
    QString file = dir.filePath("logs.el1");
};

TEST_F(EngineLogFiles, SaveThenLoadWritesTheRecordsToBothCopies)
{
    simlogger::Bytes original = logger.Area(LoggingArea::EngineLogs);
    {
        auto window = Open();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
        reporttest::ScriptedDialogs dialogs;
        Choose(dialogs, file);
        window->ButtonSaveAs->click();
    }
    ASSERT_TRUE(QFile::exists(file));
    // The logger moves on; the load puts the saved logs back.
    SetWord(0, 1, 5);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    reporttest::ScriptedDialogs dialogs;
    Choose(dialogs, file);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    window->ButtonLoad->click();
    ASSERT_EQ(prompts.Asked().size(), 1u) << "the same setup asks only once";
    EXPECT_TRUE(prompts.Asked()[0].Text.startsWith("Loading an engine log file will clear all current engine log data.\n"));
    EXPECT_EQ(logger.Area(LoggingArea::EngineLogs), original);
    const simlogger::Bytes& records = logger.Area(MemoryArea::Records);
    // A load writes the four records twice, to the live area and at kCopyOffset in the Records
    // area, and the two must agree.
    EXPECT_TRUE(std::equal(original.begin(), original.end(), records.begin() + TFormViewEngineLog::kCopyOffset));
    EXPECT_EQ(window->RevolutionsLabel(0)->text(), "1234");
}

TEST_F(EngineLogFiles, AnotherSetupAsksTwiceAndLeavesTheSetup)
{
    {
        auto window = Open();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
        reporttest::ScriptedDialogs dialogs;
        Choose(dialogs, file);
        window->ButtonSaveAs->click();
    }
    ENGINE_LOG_SECTION section = engine_log::Read(&config.Document);
    section.Logs[1].Count = 0;
    // Changing the setup of one log is enough to make the file count as recorded with a different
    // setup. If the load put the file's setup back, these values would be lost and the memcmp at
    // the end would show it.
    section.Logs[1].Reserved[0] = 9;
    engine_log::Write(&config.Document, section);
    for (const int answer : {IDNO, IDYES}) {
        logger.ClearRequests();
        auto window = Open();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
        reporttest::ScriptedDialogs dialogs;
        Choose(dialogs, file);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES).Then(answer);
        window->ButtonLoad->click();
        ASSERT_EQ(prompts.Asked().size(), 2u);
        EXPECT_TRUE(prompts.Last().Text.startsWith("The selected file was recorded with a different setup"));
        EXPECT_EQ(viewertest::WritesToArea(logger, LoggingArea::EngineLogs) > 0, answer == IDYES);
    }
    const ENGINE_LOG_SECTION after = engine_log::Read(&config.Document);
    EXPECT_EQ(std::memcmp(&after, &section, sizeof section), 0);
}

TEST_F(EngineLogFiles, PairsAfterTheFourthAreIgnored)
{
    const ENGINE_LOG_SECTION section = engine_log::Read(&config.Document);
    EngineLogPairs pairs;
    // The pairs carry 10 to 14 in word 1. The fifth has a setup with another count: if it were
    // compared, a second question would come up, and if it were loaded, 14 would appear in place
    // of an earlier value.
    for (int i = 0; i < 5; ++i) {
        ENGINE_LOG_DATA data {};
        data.Words[1] = static_cast<std::uint32_t>(10 + i);
        ENGINE_LOGS setup = section.Logs[i % 4];
        if (i == 4)
            setup.Count = 3;
        pairs.emplace_back(setup, data);
    }
    {
        // The enclosing scope closes the stream, so the file is fully written before the window
        // reads it.
        std::ofstream out(file.toStdString(), std::ios::binary);
        WriteEngineLogFile(pairs, out);
    }
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    reporttest::ScriptedDialogs dialogs;
    Choose(dialogs, file);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    window->ButtonLoad->click();
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(window->RevolutionsLabel(3)->text(), "13");
    EXPECT_EQ(DeviceWord(LoggingArea::EngineLogs, 0, 3, 1), 13u);
    EXPECT_EQ(DeviceWord(MemoryArea::Records, TFormViewEngineLog::kCopyOffset, 3, 1), 13u);
}

TEST_F(EngineLogFiles, ABadFileChangesNothing)
{
    std::ofstream(file.toStdString(), std::ios::binary) << "not an engine log file at all";
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    logger.ClearRequests();
    reporttest::ScriptedDialogs dialogs;
    Choose(dialogs, file);
    kvrtest::ScriptedPrompts prompts;
    // The warning is answered before the file's format is reported, so the error is the second
    // prompt. The file has to be accepted before a request goes to the logger.
    prompts.Then(IDYES).Then(IDOK);
    window->ButtonLoad->click();
    EXPECT_TRUE(prompts.Last().Text.startsWith("File format not valid")) << prompts.Last().Text.toStdString();
    EXPECT_TRUE(logger.Requests().empty());
}

TEST_F(EngineLogFiles, ALoadGivenUpKeepsTheRecordsReadFromTheLogger)
{
    {
        auto window = Open();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
        reporttest::ScriptedDialogs dialogs;
        Choose(dialogs, file);
        window->ButtonSaveAs->click();
    }
    // Makes the logger hold 5 while the file holds 1234, so the values below tell which of the two
    // the window kept.
    SetWord(0, 1, 5);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Shown(*window); }));
    const std::array<ENGINE_LOG_DATA, 4> read = window->Records();
    logger.SetSilent(true);
    reporttest::ScriptedDialogs dialogs;
    Choose(dialogs, file);
    kvrtest::ScriptedPrompts prompts;
    // Yes agrees to the load, and Cancel gives up when the silent logger does not answer. The
    // file's records may replace those in the window only after they have been written to the
    // logger.
    prompts.Then(IDYES).Then(IDCANCEL);
    window->ButtonLoad->click();
    EXPECT_EQ(std::memcmp(window->Records().data(), read.data(), sizeof read), 0);
    EXPECT_EQ(window->RevolutionsLabel(0)->text(), "5");
    // A later save writes what the logger holds.
    logger.SetSilent(false);
    const QString again = dir.filePath("again.el1");
    reporttest::ScriptedDialogs saving;
    Choose(saving, again);
    window->ButtonSaveAs->click();
    std::ifstream in(again.toStdString(), std::ios::binary);
    EngineLogPairs pairs;
    ReadEngineLogFile(pairs, in);
    // The file holds all four logs, whether in use or not, and the first has the logger's 5 rather
    // than the 1234 from the abandoned load.
    ASSERT_EQ(pairs.size(), 4u);
    const std::uint32_t revolutions = pairs[0].second.Words[1];
    EXPECT_EQ(revolutions, 5u);
}

} // namespace
