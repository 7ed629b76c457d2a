#include "firmware/kvrsyslog.h"

#include "tests/firmware/maintenance_fixture.h"
#include "tests/support/scripted_prompts.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const char* kQuestion = "This will retrieve the system log from the KVR.\r\n"
                        "You do not need to perform this operation unless you have been asked to do so by your "
                        "Quarn dealer.\r\n\r\nDo you want to continue ?";
const char* kErrorText = "An error occured while retrieving the KVR system log.\r\n"
                         "Please reset the KVR and then try retrieving the system log again.\r\n\r\n"
                         "If this fails, please forward the error log file 'kvrmanager.log' to your Quarn dealer.";

std::string Joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Answers the confirmation Yes and runs the retrieval's window to its end.
kvrtest::WindowRun Retrieve(kvrtest::ScriptedPrompts& prompts, const QString& screenshot)
{
    kvrtest::WindowRun run;
    kvrtest::ModalDialogDriver driver;
    driver.Then(kvrtest::OutputWindowStep(run, screenshot));
    prompts.Then(IDYES);
    CKVRSysLogRetriever retriever;
    retriever.Retrieve(nullptr);
    EXPECT_EQ(prompts.Asked().front().Text.toStdString(), kQuestion);
    EXPECT_EQ(prompts.Asked().front().Caption, "Retrieve System Log");
    EXPECT_EQ(prompts.Asked().front().Flags, MB_YESNO | MB_ICONQUESTION);
    return run;
}

TEST(KVRSysLogRetriever, RetrievesTheLoggersLogFolder)
{
    kvrtest::MaintenanceSetup setup;
    ASSERT_TRUE(setup.Start());
    setup.logger.WriteFile("/mnt/ide0/log/messages", "boot\n");
    setup.logger.WriteFile("/mnt/ide0/log/kvr/run.log", "logging\n");
    std::ofstream(setup.LogFile("systemlog.tar.gz")) << "an older archive";

    kvrtest::ScriptedPrompts prompts;
    const kvrtest::WindowRun run = Retrieve(prompts, "get_system_log.png");
    ASSERT_TRUE(run.shown);
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_FALSE(run.closedByItself);
    ASSERT_GE(run.lines.size(), 4u) << setup.logger.ServerLog();
    // Two empty lines; the tool's output runs on in the second.
    EXPECT_EQ(Lines(run.lines.begin(), run.lines.begin() + 3), Lines({"=== Preparing System Log ===", "", "./"}));
    for (const char* member : {"./messages", "./kvr/run.log"})
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), member), run.lines.end()) << member;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "=== Retrieving System Log ==="), run.lines.end());
    EXPECT_EQ(run.lines.back(), "The system log has been retrieved into the file 'systemlog.tar.gz'")
        << Joined(run.lines);

    // The archive is the scratch log folder's, replacing the older one.
    QProcess tar;
    tar.start("tar", {"-xzOf", QString::fromStdString(setup.LogFile("systemlog.tar.gz")), "./kvr/run.log"});
    ASSERT_TRUE(tar.waitForFinished(30000));
    EXPECT_EQ(tar.readAllStandardOutput().toStdString(), "logging\n");
    EXPECT_FALSE(kvrtest::FileExists(setup.LogFile("kvrmanager.log")));
    EXPECT_TRUE(setup.runtime.Files().isEmpty());
}

TEST(KVRSysLogRetriever, NoStartsNothing)
{
    kvrtest::MaintenanceSetup setup;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    kvrtest::ModalDialogDriver driver; // any window fails the test
    CKVRSysLogRetriever retriever;
    retriever.Retrieve(nullptr);
    EXPECT_EQ(driver.Handled(), 0);
    EXPECT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(setup.connection.discovery.resolved.empty());
}

TEST(KVRSysLogRetriever, OnlyOnAnIpConnection)
{
    kvrtest::MaintenanceSetup setup;
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { setup.connection.UseSerial(); }, "This operation can only be performed on an IP connection."},
        {[&] { setup.connection.UseNone(); }, "No connection type has been specified."},
    };
    for (const auto& [use, message] : cases) {
        use();
        kvrtest::ScriptedPrompts prompts;
        const kvrtest::WindowRun run = Retrieve(prompts, "get_system_log_not_ip.png");
        EXPECT_EQ(run.lines, Lines({message}));
        EXPECT_TRUE(run.closeEnabled);
        EXPECT_EQ(prompts.Asked().size(), 1u) << "no message box";
        EXPECT_TRUE(setup.runtime.Files().isEmpty());
        EXPECT_FALSE(kvrtest::FileExists(setup.LogFile("kvrmanager.log")));
    }
}

TEST(KVRSysLogRetriever, FailingTarIsLoggedRunAfterRun)
{
    kvrtest::MaintenanceSetup setup;
    ASSERT_TRUE(setup.Start());
    // No log folder on the card: the cd before tar fails.
    QDir(QString::fromStdString(setup.logger.Scratch("/mnt/ide0/log"))).removeRecursively();

    std::string expectedLog;
    for (int attempt = 0; attempt < 2; ++attempt) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES).Then(IDOK);
        kvrtest::WindowRun run;
        {
            kvrtest::ModalDialogDriver driver;
            driver.Then(kvrtest::OutputWindowStep(run, "get_system_log_error.png"));
            CKVRSysLogRetriever retriever;
            retriever.Retrieve(nullptr);
        }
        ASSERT_EQ(prompts.Asked().size(), 2u);
        EXPECT_EQ(prompts.Last().Text.toStdString(), kErrorText);
        EXPECT_EQ(prompts.Last().Caption, "Get System Log Error");
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
        ASSERT_EQ(run.lines.size(), 8u) << Joined(run.lines);
        EXPECT_EQ(run.lines.front(), "=== Preparing System Log ===");
        // The tool's own complaint comes before the window's error line.
        EXPECT_NE(run.lines[2].find("cd: "), std::string::npos) << Joined(run.lines);
        EXPECT_EQ(Lines(run.lines.end() - 5, run.lines.end()),
                  Lines({"", "ERROR: Return value was 1 expected 0.", "ERROR: ssh failed.", "",
                         "Writing log to kvrmanager.log"}));
        EXPECT_TRUE(run.closeEnabled);
        expectedLog += Joined(run.lines);
        EXPECT_EQ(kvrtest::ReadWhole(setup.LogFile("kvrmanager.log")), expectedLog) << "attempt " << attempt;
    }
    EXPECT_TRUE(setup.runtime.Files().isEmpty());
}

TEST(KVRSysLogRetriever, UnwritableErrorLogIsSaidInTheWindow)
{
    kvrtest::MaintenanceSetup setup;
    // A folder where the log file would be cannot be opened for appending.
    QDir(setup.logFolder.path()).mkdir("kvrmanager.log");
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Lines lines;
    class Window : public TFormMemoCloseWithCallback {
    public:
        Window() : TFormMemoCloseWithCallback(nullptr, nullptr, "Log") {}
    } window;
    window.AddLine("Something failed");
    WriteErrorLog(&window);
    EXPECT_EQ(prompts.Last().Text, "Error writing log file");
    EXPECT_EQ(prompts.Last().Caption, "File IO Error");
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONWARNING);
    ASSERT_EQ(window.GetLineCount(), 3);
    EXPECT_EQ(window.GetLine(1), "");
    EXPECT_EQ(window.GetLine(2), "ERROR: could not open file for writing");
}

} // namespace
