// The simulated logger served over TCP as scripts/simlogger.sh --serve
// serves it, reached by the program's retrieval through the current
// connection: what Yes to the clear question leaves behind.
#include "logging/kvr_logging_retrieve.h"
#include "workflow/config_sender.h"

#include "comms/command_words.h"
#include "comms/connection_records.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "foundation/named_directories.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_discovery.h"
#include "tests/logging/scripted_details.h"
#include "tests/simlogger/sim_logged_config.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace rr = retrieve_result;

simlogger::SimLoggerOptions ServedOptions()
{
    simlogger::SimLoggerOptions options;
    options.serial = 4321;
    // As the served logger has it: its handles outlive its restarts.
    options.gatewayKeepsHandles = true;
    return options;
}

struct ServedLoggerClear : ::testing::Test {
    ServedLoggerClear() : server(ServedOptions())
    {
        folders.Set(LoggingImagesDir, dir.filePath("images").toStdString());
        folders.Set(LoggedDataFilesDir, dir.filePath("data").toStdString());
        QDir(dir.path()).mkpath("images");
        SetTelemetryMetadataPathSource([] { return std::string(); });
        // Started empty, then "log 1" typed at it.
        server.WithLogger([](simlogger::SimLogger& logger) {
            logger.SetLogStatus(64, 0, 0);
            simlogger::HoldLoggingConfiguration(logger);
            logger.GiveLoggedSectors(1);
            return 0;
        });
        discovery.devices = {kvrtest::Ipv4Device("127.0.0.1", server.TcpPort())};
        auto ip = std::make_unique<CIPDeviceConnectionInfo>();
        ip->SetSerialNumber(4321);
        connections.Use(std::move(ip));
        shell.isPasswordSet = [](int, const std::uint8_t*) { return false; };
        shell.checkPassword = [](int, const std::uint8_t*, CDeviceComms&) { return true; };
        shell.retrieveOptions = [] { return retrieve_options::AskToClear << retrieve_options::ChoiceShift; };
    }

    // The clear request word as the program reads it from the logger.
    std::uint16_t ClearWord()
    {
        CDashComms comms(kDashCommsRememberIdentity, nullptr, {});
        std::uint16_t word = 0xFFFF;
        comms.ReadSwapped(reinterpret_cast<std::uint8_t*>(&word), 2, MemoryArea::Control,
                          LoggingControl::ClearLoggedDataOffset);
        return word;
    }
    QStringList DataFiles() const { return QDir(dir.filePath("data")).entryList({"*.ld"}, QDir::Files); }

    transfertest::QuietChannelFiles quietFiles;
    loggedtest::ScopedConfirmOptions confirmOptions;
    loggedtest::ScriptedDetails details;
    QTemporaryDir dir;
    kvrtest::ScopedNamedDirectories folders;
    kvrtest::QuietReporter reporter;
    kvrtest::FakeDiscovery discovery;
    kvrtest::InstalledConnections connections;
    simlogger::SimNetServer server;
    kvrtest::ScriptedPrompts prompts;
    LoggingShell shell;
};

} // namespace

// Get Logged Data, Yes to the clear question, Get Logged Data again: the
// logger has emptied its memory on its own, without being watched, and the
// second retrieval finds nothing.
TEST_F(ServedLoggerClear, YesToTheClearQuestionLeavesNothingToRetrieve)
{
    prompts.Then(IDYES);
    CKvrLoggingRetrieve first(7, shell);
    first.Run(nullptr, 0);
    ASSERT_EQ(first.GetResult(), rr::Completed) << first.GetMessage();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Asked()[0].Text.toStdString(),
              "The logged data has been retrieved.\nDo you want to clear the logging memory ?");
    ASSERT_EQ(DataFiles().size(), 1);

    // The logger carries the request out on its own time, watched or not,
    // and puts the word back at 0.
    EXPECT_TRUE(kvrtest::WaitFor(
        [&] {
            return server.WithLogger([](simlogger::SimLogger& logger) {
                return logger.ClearsDone(LoggingControl::ClearLoggedDataOffset) == 1;
            });
        },
        std::chrono::seconds(5)))
        << "the logger never cleared";
    EXPECT_EQ(ClearWord(), 0);

    prompts.Then(IDOK);
    CKvrLoggingRetrieve second(7, shell);
    second.Run(nullptr, 0);
    EXPECT_EQ(second.GetResult(), rr::NothingToRetrieve) << second.GetMessage();
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Asked()[1].Text.toStdString(), "There is no logged data to retrieve.");
    EXPECT_EQ(DataFiles().size(), 1) << "no second logged-data file";
}
