// The batch decision and the start-up processing with the command line, run
// in the window with the subsystems around it recording what they were asked.
#include "app/shell/form_main.h"

#include "tests/app/shell/form_main_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <QLabel>

namespace {

using formmaintest::CallLog;
using formmaintest::Contains;
using formmaintest::IndexOf;

// Base for the single-case tests. The command line goes in with Run, so whatever the start is to
// find, such as a loaded configuration, a connection or a failing service, is set on the fixture's
// members before that call.
class Startup : public formmaintest::MainFormFixture {
protected:
    // Runs the whole start with the arguments; false when it never ended.
    bool Run(const QStringList& arguments)
    {
        // The arguments reach the window only here, as RunStartup takes none.
        Create(arguments);
        return RunStartup();
    }
};

// One row of the switch table. GoogleTest builds the test's name from the name field, so it has to
// be unique and made of letters and digits. The two lists hold whole log entries: those in
// expected must turn up one after the other, those in absent nowhere in the log.
struct CommandLineCase {
    const char* name;
    QStringList arguments;
    std::vector<std::string> expected; // in this order
    std::vector<std::string> absent;
    // Stands last with a default, so rows that start without a configuration can leave it out.
    bool loaded = false; // a configuration is loaded before the start-up
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be shown as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartupCommandLine : public formmaintest::MainFormFixture,
                           public ::testing::WithParamInterface<CommandLineCase> {};

// Checks order by position in the log: each expected call must lie strictly after the one before
// it. Other entries may come between them, so a row names just the calls that matter to it.
TEST_P(StartupCommandLine, PerformsTheSwitchesInTheOrderMet)
{
    const CommandLineCase& c = GetParam();
    // Set ahead of Create, so that the window finds the configuration in place when its start
    // runs.
    Product.StartLoaded = c.loaded;
    Create(c.arguments);
    ASSERT_TRUE(RunStartup());
    EXPECT_TRUE(Form->isVisible()) << "no batch mode";
    // Starts below index 0, so that a call recorded as the very first log entry still counts as
    // coming later.
    std::ptrdiff_t last = -1;
    for (const std::string& call : c.expected) {
        const std::ptrdiff_t at = IndexOf(Log, call);
        EXPECT_GT(at, last) << call;
        last = at;
    }
    for (const std::string& call : c.absent)
        EXPECT_FALSE(Contains(Log, call)) << call;
}

// The rows work in contrasts. A file name counts in first place only: "car.K16" "/s" opens and
// then sends, while "/s" "car.K16" opens nothing and so has nothing to send. Each switch needs its
// own slash: "/e/t" joins both retrievals into run 6 and puts it after the send, although "/s"
// stands later, whereas "/et" is read as e alone and gives run 2. The unload word in capitals or
// in second place is no batch mode but is read by its first letter, hence run 7.
INSTANTIATE_TEST_SUITE_P(
    Switches, StartupCommandLine,
    ::testing::Values(
        CommandLineCase{"FileThenSend", {"car.K16", "/s"}, {"open car.K16", "send", "event settings"}, {}},
        CommandLineCase{"SendThenFileOpensNothing", {"/s", "car.K16"}, {"event settings"}, {"open car.K16", "send"}},
        CommandLineCase{"SendThenUpdateInThatOrder", {"/s", "/u"}, {"send", "upgrade firmware"}, {}, true},
        CommandLineCase{"BothRetrievalsTogetherAfterTheOthers",
                        {"/e/t", "/s"},
                        {"send", "run 6 mode 0 with progress"},
                        {"run 2 mode 0 with progress"},
                        true},
        CommandLineCase{"OnlyTheFirstOfJoinedLetters", {"/et"}, {"run 2 mode 0 with progress"}, {"run 6 mode 0 with progress"}},
        CommandLineCase{"GetLoggedDataInTheOpenWindow", {"-l"}, {"run 7 mode 0 with progress", "event settings"}, {}},
        CommandLineCase{"CapitalLIsNoBatchMode", {"/L"}, {"run 7 mode 0 with progress"}, {}},
        CommandLineCase{"UnloadInCapitalsIsTheSwitchL", {"-LOG_UNLOAD"}, {"run 7 mode 0 with progress"}, {"unload report ''"}},
        CommandLineCase{"UnloadInSecondPlaceIsTheSwitchL",
                        {"car.K16", "-log_unload"},
                        {"open car.K16", "run 7 mode 0 with progress"},
                        {"unload report ''"}},
        CommandLineCase{"AbsolutePathIsTheFileNameNeverSwitches",
                        {"/usr/nonexistent.K17"},
                        {"open /usr/nonexistent.K17"},
                        {"upgrade firmware", "send"}},
        CommandLineCase{"AbsolutePathAfterASwitchIsIgnored", {"/s", "/abs/car.K16"}, {}, {"open /abs/car.K16", "send"}},
        CommandLineCase{"PrintNeedsAConfiguration", {"/p"}, {"event settings"}, {}},
        CommandLineCase{"SecondFileNameIsIgnored", {"a.K16", "b.K16"}, {"open a.K16"}, {"open b.K16"}},
        CommandLineCase{"UnknownLettersAreSkipped", {"/q/z", "car.K16"}, {"event settings"}, {"open car.K16"}},
        CommandLineCase{"UpgradeRunsOnceWithItsMarker",
                        {},
                        {"dictionary", "device types", "upgrade FilesUpgraded in the configuration folder", "event settings"},
                        {}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// The x switch ends the program after the other work is done, with exit code 0 and before the
// event settings are looked at.
TEST_F(Startup, EndAfterStartupSkipsTheEventQuestion)
{
    // Needed for the send to be recorded at all, since the s switch does nothing without a
    // configuration.
    Product.StartLoaded = true;
    ASSERT_TRUE(Run({QStringLiteral("/s"), QStringLiteral("/x")}));
    EXPECT_TRUE(Contains(Log, "send"));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Application().ExitCode, 0);
    EXPECT_FALSE(Contains(Log, "event settings"));
}

// The name follows the letter c directly, without a space. PitWall is added second, so it has
// index 1, and the label, which counts from one, reads "Connection 2 of 2".
TEST_F(Startup, ConnectionNameChoosesTheConnectionForThisRunOnly)
{
    Connections.AddCan("Bench");
    Connections.AddIp("PitWall", 417);
    // Starting from the other connection makes the later index 1 proof of a change.
    Connections.SetCurrentIndex(0);
    ASSERT_TRUE(Run({QStringLiteral("/cPitWall")}));
    EXPECT_EQ(Connections.GetCurrentIndex(), 1);
    EXPECT_FALSE(Contains(Log, "save connections 1")) << "the stored list is not rewritten";
    EXPECT_EQ(Form->LabelCurrentConnection->text(), QStringLiteral("Connection 2 of 2 : PitWall (IP to Device 417)"));
}

// Everything after the c is the name, so the x here is not the switch that ends the program. The
// event settings entry at the end confirms that.
TEST_F(Startup, UnknownConnectionNameIsReportedAndTheCurrentOneStays)
{
    Connections.AddIp("Car", 1);
    Connections.SetCurrentIndex(0);
    kvrtest::ScriptedPrompts prompts;
    // The answer is queued before Run because the message comes up while the start is still
    // running.
    prompts.Then(IDOK);
    ASSERT_TRUE(Run({QStringLiteral("/cx")}));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There is no connection with the name 'x'.\nYou should choose another connection."));
    EXPECT_EQ(prompts.Last().Caption, Form->windowTitle());
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(Connections.GetCurrentIndex(), 0);
    EXPECT_TRUE(Contains(Log, "event settings")) << "the start goes on";
}

// The failure has to stop the start before the command line is acted on, so the file named there
// must not be opened.
TEST_F(Startup, MissingDeviceTypeListsCloseTheProgramBeforeAnyFileIsOpened)
{
    Services.DeviceTypesFail = true;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    ASSERT_TRUE(Run({QStringLiteral("car.K16")}));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("There was an error loading data required for running Quarn KVR Manager\n"
                             "Some registry entries are missing or corrupt.\n"
                             "You must re-install Quarn KVR Manager to run the program.\n\n"
                             "Details : loading the device types list\n"
                             "returned the error : Registry key CANDeviceList is missing"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(Application().Terminated());
    EXPECT_TRUE(Contains(Log, "query close")) << "closed through the close sequence";
    EXPECT_FALSE(Contains(Log, "open car.K16"));
    // The list is asked for a single time; a retry after the failure would make this 2.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "device types"), 1);
}

// The dictionary comes before the device types, so its failure must leave both the list and the
// file untouched.
TEST_F(Startup, ChannelDictionaryThatDidNotLoadClosesTheProgram)
{
    Services.DictionaryLoads = false;
    ASSERT_TRUE(Run({QStringLiteral("car.K16")}));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(Contains(Log, "device types"));
    EXPECT_FALSE(Contains(Log, "open car.K16"));
}

TEST_F(Startup, OutOfDateEventSettingsOfferTheDetailsWindow)
{
    Services.EventOutOfDate = true;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    ASSERT_TRUE(Run({}));
    // Waits for the entry instead of checking at once, so the test also holds when the window
    // appears after RunStartup has returned.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Contains(Log, "shown FormDetails"); }));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The current Event settings are out of date.\nDo you want to change the settings now ?"));
    EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONINFORMATION);
}

struct BatchCase {
    const char* name;
    QStringList arguments;
    bool unloads;
    std::string call;
    int exitCode;
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class BatchMode : public formmaintest::MainFormFixture, public ::testing::WithParamInterface<BatchCase> {};

// RunStartup is not called here. A batch mode has to end by itself, so the test waits for the
// application to be terminated and then looks at what was recorded.
TEST_P(BatchMode, EndsWithItsExitCodeAndNeverShowsTheWindow)
{
    const BatchCase& c = GetParam();
    Logging.UnloadSucceeds = c.unloads;
    bool everShown = false;
    Create(c.arguments);
    struct ShowWatch : QObject {
        bool* shown;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                *shown = true;
            // False lets the event go on to the window, so watching doesn't change its behaviour.
            return false;
        }
    } watch;
    // Must be set before the filter is installed, because the filter writes through this pointer
    // on the first show event.
    watch.shown = &everShown;
    Form->installEventFilter(&watch);
    ASSERT_TRUE(kvrtest::WaitFor([] { return Application().Terminated(); }));
    Form->removeEventFilter(&watch);
    EXPECT_TRUE(Contains(Log, c.call)) << c.call;
    EXPECT_EQ(Application().ExitCode, c.exitCode);
    EXPECT_FALSE(everShown);
    EXPECT_FALSE(Started()) << "no start-up processing in a batch mode";
}

// The first two rows differ only in the result of the unload, which moves the exit code from 0 to
// -1. The last row has a succeeding unload and still expects -1, so that code says nothing about
// failure for the l switch.
INSTANTIATE_TEST_SUITE_P(
    Modes, BatchMode,
    ::testing::Values(BatchCase{"UnloadSucceeds", {"-log_unload"}, true, "unload report ''", 0},
                      BatchCase{"UnloadFails", {"-log_unload"}, false, "unload report ''", -1},
                      BatchCase{"UnloadWithReport", {"-log_unload", "/tmp/report.xml"}, true,
                                "unload report '/tmp/report.xml'", 0},
                      BatchCase{"GetLoggedDataEndsWithMinusOneEvenOnSuccess", {"/l"}, true,
                                "run 7 mode 0 with progress", -1}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

} // namespace
