// Whole runs of the built program, headless, with private settings and user
// folders, observed through its exit code and its start-up trace.
#include "app/dialogs/window_fit.h"
#include "app/program/program_icon.h"
#include "calibration/calibration_model.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/vendor_settings.h"
#include "config/file/device_config_filer.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "tests/discovery/static_discovery_peer/peer_process.h"
#include "tests/app/channels/kvr_channel_config.h"
#include "comms/command_words.h"
#include "comms/commsexception.h"
#include "comms/memory_areas.h"
#include "config/document/config_image.h"
#include "setup/outputs/auxiliary_mode_factory.h"
#include "tests/app/program/program_run.h"
#include "tests/conversion/kvr16_file.h"
#include "tests/firmware/zip_writer.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/setup/gen2_output_checks.h"
#include "tests/simlogger/sim_net_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

// The path comes from the build, so the runs that use it start the program in the build tree. The
// tests on an installed copy pass their own path to RunProgramAt instead.
const char* const kProgram = KVR_MANAGER_PATH;
// The machine settings file the program is installed with.
const char* const kShippedMachineSettings = KVR_MACHINE_SETTINGS_PATH;

// A private home for one or more runs, on a machine with the program's own
// machine settings (machine.db) unless told otherwise.
class ProgramHome {
public:
    // Builds the folder tree that stands for one user on one machine. With false no machine.db is
    // put in place, which is how a test gets a machine without settings or writes its own. Runs
    // that share one ProgramHome see each other's settings, locks and documents, so a test of a
    // fresh start needs a new object.
    explicit ProgramHome(bool shippedMachineSettings = true)
    {
        // These names are the vocabulary of Path: the settings file is later looked for below
        // "config", session files and locks below "runtime", and documents below "home". Deeper
        // folders are not made here, so a test that plants a file further down creates its folder
        // itself.
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        // The runtime folder gets mode 0700, because the XDG base directory rules want it open to
        // its owner alone and Qt checks those permissions when it looks the folder up.
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The home gets a copy, not the installed file itself, so whatever a run does to its
        // machine settings stays in this home. The walk over the menus relies on this when it
        // compares the bytes before and after.
        if (shippedMachineSettings)
            QFile::copy(QString::fromUtf8(kShippedMachineSettings), Path("machine.db"));
    }
    // Joins names without looking at the disk, so it also serves for files that do not exist yet,
    // such as machine.db in a home made with false.
    QString Path(const char* sub) const { return QDir(m_root.path()).filePath(QString::fromLatin1(sub)); }

    // The screen the offscreen platform gives the program.
    QString ScreenConfig(int width, int height) const
    {
        // The file name is fixed, so a second call on the same home replaces the first screen.
        // Finish the run that uses one size before asking for the next, as the window test does by
        // making the call an argument of each run.
        const QString path = Path("screen.json");
        QFile file(path);
        // One screen at the origin, with a logical resolution of 96 dpi, so the sizes in the trace
        // can be checked as plain pixel arithmetic against the width and height given here.
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                                      "\"logicalDpi\":96}]}")
                           .arg(width)
                           .arg(height)
                           .toUtf8());
        return path;
    }

    // Puts the environment together in layers, from the most general to the most specific: the
    // test's own, the private home, the display platform, the sanitizers and last the caller's
    // extras. A later layer replaces a variable of the same name from an earlier one, so the order
    // is part of the contract.
    QProcessEnvironment Environment(const QString& screenConfig = QString(),
                                    const QProcessEnvironment& extra = QProcessEnvironment()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        kvrtest::InsertProgramHome(env, [this](const char* sub) { return Path(sub); });
        // The offscreen platform draws without a display server. Given a configuration file it
        // takes its screen from there, which makes the window's position predictable; without one
        // the plugin's own default screen is used.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   screenConfig.isEmpty() ? QStringLiteral("offscreen")
                                          : QStringLiteral("offscreen:configfile=") + screenConfig);
        // The sanitizers' reports end the run like any other failure.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
        // Must stay the last insertion: this is how a test points the program at its own message
        // bus or switches the menu walk on, whatever was set above.
        env.insert(extra);
        return env;
    }

private:
    // Owns the whole tree and deletes it when the home goes out of scope. A program still running
    // then would lose its files, so tests end their processes before they return.
    QTemporaryDir m_root;
};

using kvrtest::ProgramResult;
using kvrtest::TraceLines;

// A file that cannot be opened, or a folder, gives an empty array, the same as an empty file.
// Comparing two results therefore proves something only when one of them is known to hold bytes,
// so the menu walk first asserts that its machine settings are not empty.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The one place where a run is started and waited for to its end. It collects standard error as
// the trace and the exit code, and returns both in a result, also after a failure, so the caller
// can print the trace with its own expectations. Tests that must act while the program runs use a
// QProcess of their own.
ProgramResult RunProgramAt(const QString& program, const QString& workingFolder, const ProgramHome& home,
                           const QStringList& arguments, const QString& screenConfig = QString(),
                           const QProcessEnvironment& extra = QProcessEnvironment(), bool obeyFilePermissions = false)
{
    QProcess process;
    process.setProcessEnvironment(home.Environment(screenConfig, extra));
    // With an empty folder the program inherits the test's own working directory. Tests that name
    // a file relative to the command line have to pass one.
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // File modes already bind an ordinary user, so the wrapper is used for root alone and the tool
    // is not needed otherwise.
    if (obeyFilePermissions && geteuid() == 0) {
        // Run as root, the program would read and write whatever the file modes say.
        const QStringList wrapped{QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), QStringLiteral("--"),
                                  program};
        // When root starts a program, its capabilities are limited by the bounding set. With the
        // two file-access capabilities taken out of that set, the program stays root but a file of
        // mode 0400 can no longer be opened for writing. The "--" ends setpriv's own options, and
        // setpriv then becomes the program, so the exit code is the program's.
        process.start(QStringLiteral("setpriv"), wrapped + arguments);
    } else {
        process.start(program, arguments);
    }
    ProgramResult run;
    // The bound is two minutes for the whole run. After a kill the second wait collects the
    // process, so no child is left over, and the failure is recorded without leaving the function:
    // an ASSERT cannot be used in a function that returns a value.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "kvrmanager did not end";
    }
    // A crash or the kill above is no normal exit, and the code then keeps the value ProgramResult
    // starts with. A crashed run is thus not reported with a number that the program did not
    // return.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    // Read after the end, when QProcess has buffered the complete output, so no line of the trace
    // is cut off.
    run.trace = TraceLines(process.readAllStandardError());
    return run;
}

// The usual form: the program of the build tree, in the test's working directory, with the file
// permissions left as they are for the current user.
ProgramResult RunProgram(const ProgramHome& home, const QStringList& arguments, const QString& screenConfig = QString(),
                         const QProcessEnvironment& extra = QProcessEnvironment())
{
    return RunProgramAt(QString::fromLocal8Bit(kProgram), QString(), home, arguments, screenConfig, extra);
}

// One command line and what is to be seen of it. The lines in present and absent are compared as
// starts of trace lines, so a short entry in absent rules out a whole family: "switch s" excludes
// both "switch s skipped" and "switch s: send configuration".
struct RunCase {
    const char* name;
    QStringList arguments;
    // The code as the system reports it, from 0 to 255. A program that ends with -1 shows 255
    // here, since the system keeps the low eight bits.
    int exitCode;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// RunCase. Without it a failing case would be printed as the raw bytes of the structure.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramRun : public ::testing::TestWithParam<RunCase> {};

// A fresh home for each case keeps the settings of one command line from changing the outcome of
// the next.
TEST_P(ProgramRun, EndsAsTheCommandLineSays)
{
    const RunCase& c = GetParam();
    ProgramHome home;
    const ProgramResult run = RunProgram(home, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.Text();
    for (const char* line : c.present)
        EXPECT_TRUE(run.HasStart(QString::fromUtf8(line))) << line << "\n" << run.Text();
    for (const char* line : c.absent)
        EXPECT_FALSE(run.HasStart(QString::fromUtf8(line))) << line << "\n" << run.Text();
    // The program traces the number it means, before the system cuts it to eight bits, so the
    // expected 255 has to be turned back into -1. For "-log_unload" without a connection the
    // process ends with 255 and the trace says "exit code -1".
    EXPECT_TRUE(run.Has(QStringLiteral("exit code %1").arg(c.exitCode == 255 ? -1 : c.exitCode))) << run.Text();
}

// The pairs show that the order and form of the switches matter. "/e/t" is two switches and asks
// for flags=6, while "/et" counts as its first letter and gives flags=2. A file before "/s" is
// opened, and one after it is ignored. The case names become parts of the test names, so they are
// limited to letters, digits and underscores. The "\\n" in a prompt is a backslash and an n, as
// the trace writes a line break.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramRun,
    ::testing::Values(
        RunCase{"EndAfterStartup", {"/x"}, 0, {"show main window", "end after start-up: terminating"}, {"prompt"}},
        RunCase{"AbsolutePathOpensNothingAndStartsNothing",
                {"/usr/nonexistent.K17", "/x"},
                0,
                {"configuration file '/usr/nonexistent.K17'"},
                {"switch u", "update device firmware", "switch s", "send configuration"}},
        RunCase{"SecondAbsolutePath",
                {"/srv/x.K17", "/x"},
                0,
                {"configuration file '/srv/x.K17'"},
                {"switch s", "send configuration", "switch u"}},
        RunCase{"PathAfterASwitchIsIgnored", {"/s", "/abs/car.K16", "/x"}, 1, {"switch s skipped"}, {"configuration file", "open"}},
        RunCase{"UnloadWithoutReport",
                {"-log_unload"},
                255,
                {"batch: unload logged data"},
                {"show main window", "main window at", "prompt"}},
        RunCase{"GetLoggedDataAndEnd",
                {"/l"},
                255,
                {"batch: get logged data", "retrieve flags=7",
                 "prompt [Get Logged Data] The operation cannot be completed.\\n\\nNo connection type has been "
                 "specified."},
                {"show main window", "main window at"}},
                // A send or retrieval that was asked for and not done ends the run
        // with its code: 1 for the send, 3 for a retrieval.
        RunCase{"FileBeforeSendIsOpened", {"car.K16", "/s", "/x"}, 1, {"configuration file 'car.K16'", "open 'car.K16'"}, {}},
        RunCase{"SendBeforeFileOpensNothing", {"/s", "car.K16", "/x"}, 1, {"switch s skipped"}, {"open", "configuration file"}},
        RunCase{"BothRetrievals", {"/e/t", "/x"}, 3, {"retrieve flags=6"}, {"retrieve flags=2"}},
        RunCase{"FirstRetrievalOnly", {"/et", "/x"}, 3, {"retrieve flags=2"}, {"retrieve flags=6"}},
        RunCase{"UnknownConnection",
                {"/cx", "/x"},
                0,
                {"connection name 'x'",
                 "prompt [Quarn KVR Manager] There is no connection with the name 'x'.\\nYou should choose another "
                 "connection."},
                {}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Gives an empty text for a file that is not there, so a missing report shows up as a failed
// search for its contents in the test that reads it.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The same start without a report is among the command line cases; here the argument after the
// switch names the file in which the run explains itself.
TEST(ProgramRunReport, UnloadWithoutALoggerReportsWhyAndEndsWithMinusOne)
{
    ProgramHome home;
    // The home already has its "data" folder, so the program has to create the file and no folder
    // for it.
    const QString report = QDir(home.Path("data")).filePath(QStringLiteral("report.xml"));
    const ProgramResult run = RunProgram(home, {QStringLiteral("-log_unload"), report});
    EXPECT_EQ(run.exitCode, 255) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("show main window"))) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt"))) << run.Text();
    const QString text = ReadText(report);
    // The report holds the full number -1, while the process can show no more than 255 for the
    // same result. Both are checked, since another program may read either of them.
    EXPECT_TRUE(text.contains(QStringLiteral("<Text ID=\"ExitCode\" Value=\"-1\"/>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No connection type has been specified."))) << text.toStdString();
}

// The first start finds an older configuration file it cannot upgrade: an
// unattended start waits for no one to close the upgrade's window.
TEST(ProgramRunFirstStart, UnattendedUpgradeOfStoredFilesEndsWithItsReasons)
{
    ProgramHome home;
    // Built by hand to match the place where a first start in this home looks for stored
    // configurations. If the program's default folder changes, this path has to follow, or the run
    // will find nothing to upgrade.
    const QString folder = home.Path("home") + QStringLiteral("/Documents/Quarn/KVR/Config");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // The inner block closes the file before the program starts, so the text has reached the
        // disk when the upgrade reads it. The content is no configuration in any version.
        QFile file(folder + QStringLiteral("/bad.K15"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a configuration");
    }
    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")});
    // A file that cannot be upgraded does not count as a failed start: the code stays 0, and the
    // error appears in the messages alone.
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("end after start-up: terminating"))) << run.Text();
    // Compared by its start, because the reason after the colon comes from the reader of the file.
    // The total in the next expectation is compared as a whole line.
    EXPECT_TRUE(run.HasStart(QStringLiteral("message: Upgrading file bad.K15 ** Error ** :"))) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("message: 1 error occurred during upgrade."))) << run.Text();
}

// On 1600 by 1000 the window of 1024 by 720 is centred: (1600 - 1024) / 2 = 288 from the left and
// (1000 - 720) / 2 = 140 from the top, the numbers in the expected line.
TEST(ProgramRunWindow, MainWindowIsCentredOnTheWorkAreaOrFillsASmallerOne)
{
    ProgramHome home;
    const ProgramResult wide = RunProgram(home, {QStringLiteral("/x")}, home.ScreenConfig(1600, 1000));
    EXPECT_TRUE(wide.Has(QStringLiteral("main window at 288,140 size 1024x720"))) << wide.Text();
    // On a smaller screen the frame a window manager puts around it fits
    // too, so the inside is the screen less that frame.
    const ProgramResult small = RunProgram(home, {QStringLiteral("/x")}, home.ScreenConfig(800, 600));
    const QMargins frame = AssumedFrameMargins();
    // Neither 1024 nor 720 fits into 800 by 600, so the window starts in the corner and its size
    // depends on the frame margins. They are taken from the program's own function, which keeps
    // the test right when the assumed frame changes.
    EXPECT_TRUE(small.Has(QStringLiteral("main window at 0,0 size %1x%2")
                              .arg(800 - frame.left() - frame.right())
                              .arg(600 - frame.top() - frame.bottom())))
        << small.Text();
}

// The running copy's trace, read as it comes, until the line or the bound.
bool ReadTraceUntil(QProcess& process, QByteArray& output, const QString& line)
{
    // The text is searched before any wait, so a line that an earlier read brought in is found at
    // once. It is split anew from the beginning on each pass, because a read may end in the middle
    // of a line. The comparison is with whole lines, and the caller keeps the collected output for
    // later checks.
    while (!TraceLines(output).contains(line)) {
        // The bound is 30 seconds without new output, not 30 seconds in total. The wait watches
        // the current read channel, so the caller must have chosen standard error with
        // setReadChannel first.
        if (!process.waitForReadyRead(30000))
            return false;
        output += process.readAllStandardError();
    }
    return true;
}

// A run killed with SIGKILL while its SSH session held a copy of the client
// key leaves the key and the hosts file behind; the next start of the
// program deletes them, whether or not an SSH session ever runs again. The
// files of a run still going (this test's own) stay.
TEST(ProgramRunStart, TheSessionFilesOfAKilledRunGoAtTheNextStart)
{
    ProgramHome home;
    const QString folder = home.Path("runtime") + QStringLiteral("/kvrmanager-ssh");
    ASSERT_TRUE(QDir().mkpath(folder));
    // mkpath leaves the mode to the umask, so it is set explicitly to owner-only, as fits a folder
    // that holds copies of keys.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    // The session's files are named after their run: pid and start time.
    const auto runName = [](pid_t pid) {
        // Written as a lambda used on both sides of the fork, so that the dead run and the live
        // one get names of the same form. An unreadable entry yields an empty text.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return std::string();
        const QByteArray text = stat.readAll();
        // The second field of this line is the command name in brackets, which may itself hold
        // spaces or brackets, so the split starts behind the last closing one. The first part is
        // then field 3 of the line, and index 19 is field 22, the start time. Together with the
        // pid it tells a run from a later process that got the same number.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        return std::to_string(pid) + "_" + fields.value(19).toStdString();
    };
    const std::string own = folder.toStdString() + "/";
    // A real child is used so that the pid and the start time belonged to a process that existed
    // and is now gone. Invented numbers could by chance match something that is running.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        const std::string run = runName(::getpid());
        // Each stream is a temporary that is closed at the end of its statement, so both files are
        // complete on the disk before the child kills itself. SIGKILL leaves no chance to flush
        // anything.
        for (const char* prefix : {"key-", "hosts-"})
            std::ofstream(own + prefix + run + "-Ab12Cd") << "a session's file";
        ::raise(SIGKILL);
        // Reached only if the signal did not end the child. _exit leaves without the test
        // program's exit handlers, which belong to the parent, and the status check below then
        // fails.
        _exit(1);
    }
    int status = 0;
    // Collecting the child is part of the setup: until then it would remain as a zombie, with an
    // entry under /proc that still answers for its pid.
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Named after the test process itself, which lives through the program's run. Its owner can be
    // found by pid and start time, so the clean-up has to leave it alone.
    const std::string live = "key-" + runName(::getpid()) + "-Live01";
    std::ofstream(own + live) << "a running copy's key";
    // A key and a hosts file of the dead run and the key of the live one make three. Without this
    // check the comparison after the run could pass because the files had not been made.
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);

    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")});
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    // Compared with the exact list and not merely searched, so a file of the dead run that stayed,
    // or a new one left by the program itself, makes the test fail.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QString::fromStdString(live)});
}

TEST(ProgramRunSecondCopy, SecondCopyHandsItsFileToTheFirstWhichSavesItsOwnFirst)
{
    ProgramHome home;
    // Two folders, so that "other.K16" exists beside the second copy and not beside the first. The
    // first copy can open it only if the hand-over carries the folder along with the name.
    QTemporaryDir firstFolder, secondFolder;
    // An older version's file is converted when it opens, so the first copy
    // holds a modified configuration.
    ASSERT_TRUE(kvr16::Write(QDir(firstFolder.path()).filePath(QStringLiteral("car.K16")).toStdString(),
                             kvr16::Image(kvr16::EveryMode(), kvr16::EveryModeSync())));
    ASSERT_TRUE(kvr16::Write(QDir(secondFolder.path()).filePath(QStringLiteral("other.K16")).toStdString(),
                             kvr16::Image(kvr16::EveryMode(), kvr16::EveryModeSync())));
    QProcess first;
    first.setProcessEnvironment(home.Environment());
    first.setWorkingDirectory(firstFolder.path());
    // Needed by ReadTraceUntil: waiting for new data works on the chosen channel, and the trace is
    // written to standard error.
    first.setReadChannel(QProcess::StandardError);
    first.start(QString::fromLocal8Bit(kProgram), {QStringLiteral("car.K16")});
    QByteArray firstOutput;
    ASSERT_TRUE(first.waitForStarted());
    // The second copy starts after this line, when the first has opened its file and finished
    // starting. That puts the modified configuration in place before the hand-over arrives.
    ASSERT_TRUE(ReadTraceUntil(first, firstOutput, QStringLiteral("start-up done"))) << firstOutput.toStdString();
    // Marks where the start-up ends in the trace. What is examined later is cut off here, so a
    // prompt or an open of the first copy's own start is not mistaken for part of the hand-over.
    const qsizetype before = TraceLines(firstOutput).size();

    // Named relative to the second copy's own folder.
    const ProgramResult second =
        RunProgramAt(QString::fromLocal8Bit(kProgram), secondFolder.path(), home, {QStringLiteral("other.K16")});
    // The second copy ends with 0, since its job is done once the first has taken the command
    // line. What the first then does with the file is read from the first one's trace.
    EXPECT_EQ(second.exitCode, 0) << second.Text();
    EXPECT_TRUE(second.Has(QStringLiteral("second copy: the first copy took the command line"))) << second.Text();
    // A copy that hands over talks to no device: it asks nothing of discovery.
    for (const char* own : {"show main window", "open", "prompt", "discovery"})
        EXPECT_FALSE(second.HasStart(QString::fromLatin1(own))) << own << "\n" << second.Text();

    EXPECT_TRUE(ReadTraceUntil(first, firstOutput, QStringLiteral("handed over: done with 0"))) << firstOutput.toStdString();
    const QStringList handled = TraceLines(firstOutput).mid(before);
    // The expected name is absolute, although the second copy was given a relative one.
    const QString opened = QStringLiteral("open '%1'").arg(QDir(secondFolder.path()).filePath(QStringLiteral("other.K16")));
    const qsizetype openAt = handled.indexOf(opened);
    EXPECT_GE(openAt, 0) << handled.join('\n').toStdString();
    // Keeps the first matching prompt: once an index is stored, later matches leave it alone. The
    // value -1 means that nothing was asked.
    qsizetype askedAt = -1;
    for (qsizetype i = 0; i < handled.size(); ++i)
        if (handled[i].startsWith(QStringLiteral("prompt")) && handled[i].contains(QStringLiteral("save the changes")))
            askedAt = askedAt < 0 ? i : askedAt;
    EXPECT_GE(askedAt, 0) << "the modified configuration is offered for saving\n" << handled.join('\n').toStdString();
    // The offer to save has to come before the other file opens, or the changes would already be
    // replaced. The two checks for an index of at least 0 belong to this one, because a missing
    // prompt, at -1, would also count as smaller.
    EXPECT_LT(askedAt, openAt) << handled.join('\n').toStdString();
    EXPECT_TRUE(handled.contains(QStringLiteral("handed over: opened"))) << handled.join('\n').toStdString();

    // An attended copy does not end by itself. It is asked with SIGTERM first and killed if it is
    // still there after ten seconds; either way it has ended before the folders are deleted.
    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
    }
}

// A file manager opening many selected files starts one copy per file, all
// at once: every copy hands its file over, and the running copy opens each.
TEST(ProgramRunSecondCopy, ABurstOfCopiesHandsEveryFileToTheFirst)
{
    ProgramHome home;
    QTemporaryDir folder;
    const QByteArray document = Bytes(QStringLiteral(KVR_SOURCE_DIR "/tests/config/file/golden/filled-document.K17"));
    // Without this a golden file that is missing would turn into 32 empty files, and the failure
    // would seem to lie in the hand-over.
    ASSERT_FALSE(document.isEmpty());
    constexpr int kCopies = 32;
    QStringList files;
    // The copies have the same content but different names, so the trace can show for each file
    // whether it was opened.
    for (int i = 0; i < kCopies; ++i) {
        files << QDir(folder.path()).filePath(QStringLiteral("car%1.K17").arg(i));
        QFile file(files.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document);
    }
    QProcess first;
    first.setProcessEnvironment(home.Environment());
    first.setReadChannel(QProcess::StandardError);
    first.start(QString::fromLocal8Bit(kProgram), QStringList());
    QByteArray firstOutput;
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(ReadTraceUntil(first, firstOutput, QStringLiteral("start-up done"))) << firstOutput.toStdString();

    // A QProcess can be neither copied nor moved, so the vector holds pointers. They also keep the
    // objects at fixed addresses while the vector grows.
    std::vector<std::unique_ptr<QProcess>> copies;
    for (const QString& file : files) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->setProcessEnvironment(home.Environment());
        // Started without waiting, so that the copies overlap and reach for the running one at the
        // same time. A wait inside this loop would turn the burst into a queue.
        copies.back()->start(QString::fromLocal8Bit(kProgram), {file});
    }
    // Waiting in the order of starting is enough, as the other copies go on meanwhile. A copy that
    // is killed here shows up as an abnormal exit in the next expectation, together with its
    // number.
    for (int i = 0; i < kCopies; ++i) {
        QProcess& copy = *copies[std::size_t(i)];
        if (!copy.waitForFinished(120000)) {
            copy.kill();
            copy.waitForFinished();
        }
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << i;
        EXPECT_EQ(copy.exitCode(), 0) << i << "\n" << TraceLines(copy.readAllStandardError()).join('\n').toStdString();
    }

    // Counts anew in the text collected so far, so the same function serves as the condition of
    // the loop and as the final result. The loop ends when 32 openings are seen or when 30 seconds
    // pass without output.
    const auto opened = [&] { return TraceLines(firstOutput).count(QStringLiteral("handed over: opened")); };
    while (opened() < kCopies && first.waitForReadyRead(30000))
        firstOutput += first.readAllStandardError();
    const QStringList trace = TraceLines(firstOutput);
    // Equality catches both directions: a file lost in the rush gives fewer than 32, and one
    // handed over twice gives more. The names are then checked one by one, since the count alone
    // would not show which file was opened.
    EXPECT_EQ(opened(), kCopies) << trace.join('\n').toStdString();
    for (const QString& file : files)
        EXPECT_TRUE(trace.contains(QStringLiteral("open '%1'").arg(file))) << file.toStdString();

    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
    }
}

TEST(ProgramRunSecondCopy, ACopyThatCannotReachTheRunningOneSaysSoAndFails)
{
    ProgramHome home;
    // The program's lock held with nobody listening on its channel, as by a
    // running copy that hangs.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    // Changes the environment of the test itself, so that the lock is taken in the home's runtime
    // folder, where the program will meet it. It is in force just for the Acquire call.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.Path("runtime")));
    InstanceLock held;
    // The name must be the one under which the program locks itself. With another one the run
    // would find no running copy and start normally.
    const InstanceLock::Result locked = held.Acquire(QStringLiteral("OneInstance-KvrmanagerExe"));
    qputenv("XDG_RUNTIME_DIR", previous);
    // Checked after the variable has been put back, because a failed ASSERT leaves the test at
    // once and the tests after it would otherwise run with a changed environment. The lock object
    // stays in scope over both runs below.
    ASSERT_EQ(locked, InstanceLock::Result::Acquired);

    const ProgramResult attended = RunProgram(home, {QStringLiteral("car.K16")});
    // The code 4 stands for this one outcome, with or without someone watching. The two runs
    // differ in where the message goes, not in the result.
    EXPECT_EQ(attended.exitCode, 4) << attended.Text();
    EXPECT_TRUE(attended.Has(QStringLiteral("second copy: the first copy could not be reached"))) << attended.Text();
    EXPECT_TRUE(attended.HasStart(QStringLiteral("prompt [Quarn KVR Manager] Quarn KVR Manager is already running, but the "
                                                 "running copy could not be reached.")))
        << attended.Text();

    // Nobody watches a run with x: the message goes to standard error.
    const ProgramResult unattended = RunProgram(home, {QStringLiteral("car.K16"), QStringLiteral("/x")});
    EXPECT_EQ(unattended.exitCode, 4) << unattended.Text();
    EXPECT_TRUE(unattended.HasStart(QStringLiteral("message: Quarn KVR Manager: Quarn KVR Manager is already running")))
        << unattended.Text();
}

// The program run with one file name given as bytes, written with octal
// escapes ("\\377"); the shell makes them bytes, which no QString could hold.
ProgramResult RunWithFileBytes(const ProgramHome& home, const QString& escapedName)
{
    // In the script $0 is the program and $1 the escaped name. printf turns the escapes into
    // bytes, and exec replaces the shell, so the exit code and the trace are the program's own.
    // The name serves as the format of printf, so it must hold no percent sign, and the shell
    // drops line breaks at its end.
    return RunProgramAt(QStringLiteral("/bin/sh"), QString(), home,
                        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf \"$1\")\" /x"),
                         QString::fromLocal8Bit(kProgram), escapedName});
}

// Files named by bytes the file-name encoding cannot decode open; what is
// not a file, or cannot be read, is refused at once with a message naming
// it, and the program goes on.
TEST(ProgramRunFiles, FilesOpenByTheirBytesAndOtherNamesAreRefusedWithTheirReason)
{
    ProgramHome home;
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The folder as raw bytes, to which names that are no valid text can be appended. A QString
    // could not carry them through without loss.
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // The document is saved inside the test process, so the filer is told to be quiet there and no
    // window is raised. The setting is shared by the whole process and is taken back right after
    // the save; the program under test is another process and does not see it.
    SetFilerQuietMode(&chanwin::AlwaysQuiet, &chanwin::DropMessage);
    {
        kvrchan::KvrDocument document;
        document.GetFiler()->Save(PathFromNative(nativeFolder + "/\xFF\xFE.K17"));
    }
    SetFilerQuietMode(nullptr, nullptr);
    // Opening a pipe to read waits until someone opens it to write, and here nobody does. A
    // program that simply opened the name would hang until the two-minute bound of the run.
    ASSERT_EQ(::mkfifo((nativeFolder + "/x.K17").constData(), 0644), 0);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Folder.K17")));

    // Nobody watches a run ended by x: the reasons come at its end.
    const QString failed = QStringLiteral("message: ");
    const QString notRead = failed + QStringLiteral("Cannot open file for read - ");
    struct Case {
        QString Name;
        QString Prompt; // empty: the file opens
    };
    // The octal pair \\377\\376 becomes the bytes FF FE, which occur nowhere in valid UTF-8. The
    // four escapes of the second case are the UTF-8 form of the characters U+00FF and U+00FE. The
    // two names would look alike if the program read single bytes as characters, so the second has
    // to be reported as not found.
    std::vector<Case> cases = {
        {folder + QStringLiteral("/\\377\\376.K17"), QString()},
        // The same characters as UTF-8 name a file that is not there.
        {folder + QStringLiteral("/\\303\\277\\303\\276.K17"),
         failed + QStringLiteral("File not found - ") + folder + QStringLiteral("/\u00FF\u00FE.K17")},
        {folder + QStringLiteral("/x.K17"),
         notRead + folder + QStringLiteral("/x.K17 It is a pipe, a device or a socket, not a file.")},
        {folder + QStringLiteral("/Folder.K17"),
         notRead + folder + QStringLiteral("/Folder.K17 It is a folder, not a file.")},
    };
    // A write-only kernel setting, which not even root may read.
    const char* const writeOnly = "/proc/sys/vm/compact_memory";
    // Tries the setting as the current user first. The case is added only where the refusal is
    // really EACCES; if the file opens, or is not there at all, the expected message would not
    // come and the case is left out.
    const int probe = ::open(writeOnly, O_RDONLY);
    if (probe >= 0)
        ::close(probe);
    else if (errno == EACCES)
        cases.push_back({QString::fromLatin1(writeOnly),
                         notRead + QString::fromLatin1(writeOnly) + QStringLiteral(" Permission denied ")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const ProgramResult run = RunWithFileBytes(home, c.Name);
        // The result is the same for the file that opens and those that are refused: a name that
        // cannot be opened does not fail the start.
        EXPECT_EQ(run.exitCode, 0) << run.Text();
        EXPECT_TRUE(run.HasStart(QStringLiteral("open '"))) << run.Text();
        EXPECT_TRUE(run.Has(QStringLiteral("end after start-up: terminating"))) << run.Text();
        EXPECT_FALSE(run.HasStart(QStringLiteral("prompt"))) << run.Text();
        // An empty Prompt is a claim of its own: nothing that begins with "message: " may appear
        // at all. For the others the whole line has to match, with the path and the reason.
        if (c.Prompt.isEmpty())
            EXPECT_FALSE(run.HasStart(failed)) << run.Text();
        else
            EXPECT_TRUE(run.Has(c.Prompt)) << run.Text();
    }
    // Qt's own clean-up cannot name it.
    ::unlink((nativeFolder + "/\xFF\xFE.K17").constData());
}

// The program walks its own menus and tool bar (KVR_WALK_ACTIONS): every
// enabled item in turn, without a configuration and then with a new one,
// every prompt answered and every modal window cancelled once it is up.
TEST(ProgramRunActions, EveryEnabledActionLeavesTheProgramRunningOnAFreshMachine)
{
    ProgramHome home;
    const QByteArray machine = Bytes(home.Path("machine.db"));
    // The comparison at the end of the test would also hold between two missing files, so the copy
    // is proved to be there first.
    ASSERT_FALSE(machine.isEmpty());
    QProcessEnvironment walk;
    walk.insert(QStringLiteral("KVR_WALK_ACTIONS"), QStringLiteral("1"));
    // No "/x" is given: the walk ends the program itself by triggering Exit as its last item. If
    // it got stuck, the bound in RunProgramAt would end the run.
    const ProgramResult run = RunProgram(home, {}, QString(), walk);

    EXPECT_EQ(run.exitCode, 0) << run.Text();
    for (const QString& line : run.trace)
        EXPECT_FALSE(line.contains(QStringLiteral("A fatal error has occurred"))) << line.toStdString();

    // Each action comes back to a running program before the next one starts.
    std::map<QString, QStringList> walked;
    // The heading under which actions are filed. It changes with every line that starts with
    // "walk: ", so the same action can appear once for each pass.
    QString pass;
    // The action that has been started and not yet reported back. It is empty between two actions,
    // and what it holds at the end of the trace names the item during which the program stopped.
    QString pending;
    // The trace is read as a small state machine. "action X" may follow only when nothing is
    // pending, and "running after X" has to name that same X and clears it. The numbers 6, 7 and
    // 14 are the lengths of the three prefixes, so what is left of the line is the bare name.
    for (const QString& line : run.trace) {
        if (line.startsWith(QStringLiteral("walk: "))) {
            pass = line.mid(6);
        } else if (line.startsWith(QStringLiteral("action "))) {
            EXPECT_TRUE(pending.isEmpty()) << pending.toStdString() << " never came back";
            pending = line.mid(7);
            walked[pass] << pending;
        } else if (line.startsWith(QStringLiteral("running after "))) {
            EXPECT_EQ(line.mid(14), pending);
            pending.clear();
        }
    }
    // Only Exit may end the program.
    EXPECT_TRUE(pending.isEmpty() || pending == QStringLiteral("MenuItemExit"))
        << pending.toStdString() << " ended the program\n" << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("walk done"))) << run.Text();
    EXPECT_FALSE(run.Has(QStringLiteral("walk: no configuration is open"))) << run.Text();

    const QString without = QStringLiteral("without a configuration");
    const QString with = QStringLiteral("with a configuration");
    struct Expected {
        const char* action;
        bool withoutConfiguration;
        bool withConfiguration;
    };
    // Two answers for each item: whether it is triggered without a configuration and with one.
    // Save and the channel windows need a document and are therefore false in the first column,
    // while Open, Options and the help items are true in both. An item that becomes enabled too
    // early fails as surely as one that is missing.
    const Expected expected[] = {
        {"MenuItemFileNew", true, true},
        {"MenuItemFileOpen", true, true},
        {"MenuItemFileSave", false, true},
        {"MenuItemViewChannels", false, true},
        {"MenuItemEditChannels", false, true},
        {"MenuItemSetupLogging", false, true},
        {"MenuItemSendConfigurationToDash", false, true},
        {"MenuItemLoggingRetrieve", true, true},
        {"MenuItemOptions", true, true},
        {"MenuItemHelpTopics", true, true},
        {"MenuItemReadMe", true, true},
        {"MenuItemAbout", true, true},
        {"SpeedButtonFileOpen", true, true},
        {"SpeedButtonChannelSummary", false, true},
        {"SpeedButtonHelpTopics", true, true},
    };
    for (const Expected& e : expected) {
        const QString action = QString::fromLatin1(e.action);
        EXPECT_EQ(walked[without].contains(action), e.withoutConfiguration) << e.action;
        EXPECT_EQ(walked[with].contains(action), e.withConfiguration) << e.action;
    }
    // The windows that ended the program before now open and close.
    EXPECT_EQ(run.trace.count(QStringLiteral("window FormAbout [About]")), 2) << run.Text();
    // Two windows mean one for each pass: the item was enabled both times, and its window came up
    // both times.
    EXPECT_EQ(run.trace.count(QStringLiteral("window FormOptions [Options]")), 2) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("window FormNewConfig answered with OK"))) << run.Text();
    // "Co&nstants..." opens its window on the new configuration.
    EXPECT_EQ(run.trace.count(QStringLiteral("window TFormRemoteControl [Constants Setup]")), 1) << run.Text();
    // Nothing was written outside the user's folders.
    EXPECT_EQ(Bytes(home.Path("machine.db")), machine);
}

// A walk of named items only: each enabled one in the order given, the
// others named in the trace, then Exit. "0" walks nothing.
TEST(ProgramRunActions, AWalkOfNamedItemsTriggersOnlyThoseThenEnds)
{
    ProgramHome home;
    QProcessEnvironment walk;
    walk.insert(QStringLiteral("KVR_WALK_ACTIONS"), QStringLiteral("MenuItemAbout,NoSuchItem,MenuItemFileSave,MenuItemOptions"));
    // Like the complete walk, this run needs no "/x", because Exit is added behind the named
    // items.
    const ProgramResult run = RunProgram(home, {}, QString(), walk);
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    QStringList walked;
    for (const QString& line : run.trace)
        if (line.startsWith(QStringLiteral("action ")))
            walked << line.mid(7);
    // Four names go in and three actions come out: the unknown name and the disabled Save are
    // skipped, and MenuItemExit comes at the end although it was not in the list. The comparison
    // includes the order.
    EXPECT_EQ(walked, (QStringList{QStringLiteral("MenuItemAbout"), QStringLiteral("MenuItemOptions"),
                                   QStringLiteral("MenuItemExit")}))
        << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("walk: no item NoSuchItem"))) << run.Text();
    // Save needs a configuration.
    EXPECT_TRUE(run.Has(QStringLiteral("walk: MenuItemFileSave is not enabled"))) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("walk done"))) << run.Text();

    // With "0" nothing triggers Exit, so RunProgram would wait for its whole bound. The program is
    // therefore started here by hand, watched until its start-up is done and then told to end.
    walk.insert(QStringLiteral("KVR_WALK_ACTIONS"), QStringLiteral("0"));
    ProgramHome quiet;
    QProcess program;
    program.setProcessEnvironment(quiet.Environment(QString(), walk));
    program.setReadChannel(QProcess::StandardError);
    program.start(QString::fromLocal8Bit(kProgram), {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    while (!TraceLines(output).contains(QStringLiteral("start-up done"))) {
        ASSERT_TRUE(program.waitForReadyRead(60000)) << "the start-up never ended";
        output += program.readAllStandardError();
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    // What was written between the last read and the end counts too: a walk that began late would
    // otherwise go unnoticed.
    output += program.readAllStandardError();
    // The bare prefix "walk" takes in the headings, the notes on skipped items and the closing
    // "walk done".
    for (const QString& line : TraceLines(output))
        EXPECT_FALSE(line.startsWith(QStringLiteral("walk")) || line.startsWith(QStringLiteral("action ")))
            << line.toStdString();
}

// A named walk told to stay leaves the program as its items left it, for
// measurements of the program at work: no Exit follows, and the program runs
// on until it is ended.
TEST(ProgramRunActions, AWalkToldToStayLeavesTheProgramRunning)
{
    ProgramHome home;
    QProcessEnvironment walk;
    walk.insert(QStringLiteral("KVR_WALK_ACTIONS"), QStringLiteral("MenuItemAbout"));
    walk.insert(QStringLiteral("KVR_WALK_STAY"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(home.Environment(QString(), walk));
    program.setReadChannel(QProcess::StandardError);
    program.start(QString::fromLocal8Bit(kProgram), {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    // The closing line of a walk that stays differs from the usual one, and the comparison is with
    // whole lines, so an ordinary "walk done" does not end this loop.
    while (!TraceLines(output).contains(QStringLiteral("walk done: staying"))) {
        ASSERT_TRUE(program.waitForReadyRead(60000)) << "the walk never ended: " << output.toStdString();
        output += program.readAllStandardError();
    }
    // Checked before the test sends its own signal, as afterwards an ended program would prove
    // nothing.
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
    output += program.readAllStandardError();
    const QStringList trace = TraceLines(output);
    EXPECT_TRUE(trace.contains(QStringLiteral("action MenuItemAbout"))) << output.toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("action MenuItemExit"))) << output.toStdString();
    // Looks for a line that is exactly "walk done". The line "walk done: staying", which the loop
    // above waited for, does not match it.
    EXPECT_FALSE(trace.contains(QStringLiteral("walk done"))) << output.toStdString();
}

// The build installed into a private prefix, as a packager or a user installs it.
class InstalledProgram : public ::testing::Test {
protected:
    // Runs the install anew for each test into an empty folder, so one test may put files beside
    // the program without the next one finding them. It installs what the build folder holds at
    // that moment and needs a finished build.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Symbolic links in the temporary path are resolved here. The program reports its data
        // folder as text, and the comparison with it would fail if the same folder were spelled in
        // two ways.
        m_prefix = QFileInfo(m_dir.path()).canonicalFilePath();
        QProcess install;
        // Both output channels go into one, so the message of a failed install shows errors in
        // their place among the ordinary lines.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(KVR_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(KVR_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
        const bool ended = install.waitForFinished(120000);
        ASSERT_TRUE(ended && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0)
            << install.readAll().toStdString();
    }

    QString Path(const QString& relative) const { return m_prefix + QLatin1Char('/') + relative; }
    // Hidden entries are included, so a dot file dropped beside the program is seen as well. The
    // tests use this list before and after a run.
    QStringList BinEntries() const
    {
        return QDir(Path(QStringLiteral("bin"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QString m_prefix;
};

TEST_F(InstalledProgram, StartsFromItsPrefixAndFindsItsData)
{
    // Ends in a slash because the trace prints the data folder in that form; the file names below
    // are appended to it directly.
    const QString data = Path(QStringLiteral("share/kvrmanager/"));
    EXPECT_EQ(BinEntries(), QStringList{QStringLiteral("kvrmanager")}) << "only the program goes into bin";
    for (const char* file : {"Master channels.chl", "readme.htm", "help/index.html"})
        EXPECT_TRUE(QFileInfo(data + QString::fromUtf8(file)).isFile()) << file;
    EXPECT_FALSE(QDir(data + QStringLiteral("Templates")).entryList({QStringLiteral("*.K17")}, QDir::Files).isEmpty())
        << "the configuration templates are installed";
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("machine-settings.db")).isFile());

    // Started from a folder outside the build tree, with nobody to choose a
    // master list: it must find the installed one by itself. The machine's
    // settings are those installed with it, found by the program itself
    // where the machine has none of its own.
    ProgramHome home(false);
    QProcessEnvironment machine;
    // On a machine that has settings of its own, the program would find those and not the
    // installed ones. The installed file is then copied into the home, so the same settings are in
    // force. Elsewhere the variable is blanked, which leaves the program to find the installed
    // file itself.
    if (QFileInfo::exists(QStringLiteral("/etc/xdg/Quarn/registry.db")))
        ASSERT_TRUE(QFile::copy(data + QStringLiteral("machine-settings.db"), home.Path("machine.db")));
    else
        machine.insert(QStringLiteral("KVR_MACHINE_HIVE"), QString());
    const ProgramResult run = RunProgramAt(Path(QStringLiteral("bin/kvrmanager")), home.Path("home"), home,
                                           {QStringLiteral("/x")}, QString(), machine);
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("data folder '%1'").arg(data))) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("end after start-up: terminating"))) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt"))) << run.Text();
    EXPECT_EQ(BinEntries(), QStringList{QStringLiteral("kvrmanager")}) << "the run left files beside the program";

    // Points the registry functions of the test process at the files the run has left, for as long
    // as this object lives. The program has ended by now, so the value read next is what it really
    // stored.
    CScopedRegistryHives hives({home.Path("config") + QStringLiteral("/Quarn/registry.db"), home.Path("machine.db")});
    // The setting is stored in the ANSI form and is converted before it is compared. It has to
    // name the list inside this prefix, which shows that the program found it there and not in the
    // build tree.
    EXPECT_EQ(AnsiToUnicode(ReadVendorSetting("Master Channel List")), data + QStringLiteral("Master channels.chl"));
}

using kvrtest::RunTool;
using kvrtest::ToolRun;

// The desktop's own tools pass the installed entry, metainfo and man pages.
TEST_F(InstalledProgram, TheDesktopsToolsAcceptItsEntryMetainfoAndManPages)
{
    const ToolRun entry =
        RunTool(QStringLiteral("desktop-file-validate"), {Path(QStringLiteral("share/applications/kvrmanager.desktop"))});
    EXPECT_EQ(entry.exitCode, 0) << entry.out.toStdString() << entry.err.toStdString();
    EXPECT_TRUE(entry.out.isEmpty()) << entry.out.toStdString(); // not even a hint

    // "--no-net" keeps the check from following the addresses in the metainfo, so the result does
    // not depend on a connection.
    const ToolRun metainfo = RunTool(QStringLiteral("appstreamcli"),
                                     {QStringLiteral("validate"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
                                      Path(QStringLiteral("share/metainfo/org.quarn.kvrmanager.metainfo.xml"))});
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();
    EXPECT_FALSE(metainfo.out.contains(QStringLiteral("P:")) || metainfo.out.contains(QStringLiteral("I:")))
        << "pedantic notes\n" << metainfo.out.toStdString();

    // A fixed locale, so that the words searched for and the handling of UTF-8 do not change with
    // the language of the machine that runs the tests.
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    plain.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Installed compressed, as Debian's policy wants; groff reads the text.
    for (const char* page : {"share/man/man1/kvrmanager.1.gz", "share/man/man8/quarn-discovery.8.gz"}) {
        const QString path = Path(QString::fromLatin1(page));
        ASSERT_TRUE(QFileInfo(path).isFile()) << page;
        const ToolRun unpacked = RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
        ASSERT_EQ(unpacked.exitCode, 0) << page;
        QTemporaryFile text;
        ASSERT_TRUE(text.open());
        text.write(unpacked.out.toUtf8());
        // groff is another process and opens the file by its name, so what still sits in the
        // buffer has to be written out first.
        text.flush();
        // "-ww" turns on all of groff's warnings and "-z" drops the formatted page. What remains
        // is standard error, and the page passes when that is empty.
        const ToolRun groff = RunTool(QStringLiteral("groff"),
                                      {QStringLiteral("-ww"), QStringLiteral("-z"), QStringLiteral("-man"), text.fileName()}, plain);
        EXPECT_EQ(groff.exitCode, 0) << page;
        EXPECT_TRUE(groff.err.isEmpty()) << page << "\n" << groff.err.toStdString();
        plain.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        // Checks the installed page once more as a reader opens it, still compressed and through
        // man itself. The width is fixed at 80 columns, so the layout does not follow the terminal
        // of the test.
        const ToolRun man = RunTool(QStringLiteral("man"), {QStringLiteral("-l"), path}, plain);
        EXPECT_EQ(man.exitCode, 0) << page << man.err.toStdString();
        EXPECT_TRUE(man.err.isEmpty()) << page << "\n" << man.err.toStdString();
        EXPECT_TRUE(man.out.contains(QStringLiteral("SYNOPSIS"))) << page;
    }
}

// Builds the first 256 bytes of a chunk file: a tag in a field of 16 and a description in a field
// of 240, both filled up with zeros. The replaced stretch is as long as its new text, so the size
// does not change. For "CHANLST" bytes 0 to 6 are the tag, and the description begins at byte 16.
// A text must not be longer than its field.
QByteArray ChunkStart(const char* tag, const char* description)
{
    QByteArray bytes(16 + 240, '\0');
    bytes.replace(0, int(std::strlen(tag)), tag);
    bytes.replace(16, int(std::strlen(description)), description);
    return bytes;
}

// An unreadable golden file comes back empty. The loop over the cases asserts against that by name
// before it asks the desktop anything.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files the program writes are of their own types to the desktop, by name
// and, where a kind starts the same way in every file, by content; the
// configuration type opens in the installed program.
TEST_F(InstalledProgram, TheDesktopKnowsItsFileKindsAndOpensConfigurationsInIt)
{
    QTemporaryDir files, emptyHome;
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    // xdg-mime looks at these variables to choose the tool of a particular desktop. Without them
    // it takes its generic way, and the answer does not depend on the session in which the tests
    // run.
    desktop.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    desktop.remove(QStringLiteral("DESKTOP_SESSION"));
    desktop.remove(QStringLiteral("KDE_FULL_SESSION"));
    desktop.remove(QStringLiteral("GNOME_DESKTOP_SESSION_ID"));
    // The prefix stands first, so the installed types and entries are found there. /usr/share
    // stays behind it, because the installed types build on the system's database.
    desktop.insert(QStringLiteral("XDG_DATA_DIRS"), Path(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    // The home and configuration folders are redirected to an empty place. A default program or a
    // file type that the user of the test machine has chosen would otherwise decide the result.
    desktop.insert(QStringLiteral("XDG_DATA_HOME"), emptyHome.filePath(QStringLiteral("data")));
    desktop.insert(QStringLiteral("XDG_CONFIG_HOME"), emptyHome.filePath(QStringLiteral("config")));
    desktop.insert(QStringLiteral("XDG_CONFIG_DIRS"), emptyHome.filePath(QStringLiteral("etc")));
    desktop.insert(QStringLiteral("HOME"), emptyHome.path());
    // The cache is what the desktop's lookups read, so the bare type definitions would not be
    // enough.
    ASSERT_TRUE(QFileInfo(Path(QStringLiteral("share/mime/mime.cache"))).isFile()) << "the install refreshes the database";

    const QString source = QStringLiteral(KVR_SOURCE_DIR "/tests/");
    // The first group has telling names, and in several cases filler bytes such as 64 times 0x11,
    // so there the extension must decide. The group named .bin turns this round: nothing but the
    // first bytes can give the type. The contents are repeated between the two groups where a kind
    // can be told both ways.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* type;
    } cases[] = {
        {"car.K17", FileBytes(source + "config/file/golden/filled-document.K17"), "application/x-kvr-configuration"},
        {"car.K16", FileBytes(source + "config/file/golden/new-document.K17"), "application/x-kvr-configuration"},
        {"20261229_00001.ld", FileBytes(source + "logging/golden/small-sectors.ld"), "application/x-kvr-logged-data"},
        {"logimage.003", QByteArray(4096, '\x5a'), "application/x-kvr-log-image"},
        {"Common Simulation.tvw2", QByteArray("Telemetry layout").leftJustified(64, '\0') + '\x1a' + QByteArray(40, '\0'),
         "application/x-kvr-gauge-layout"},
        {"track.mp1", QByteArray("Quarn Track Map 1 Silverstone").leftJustified(240, '\0'), "application/x-kvr-track-map"},
        {"View Channel Warnings.wrn", ChunkStart("CHANLST", "Telemetry Warning List"), "application/x-kvr-warnings"},
        {"Master channels.chl", FileBytes(source + "channels/golden/base.chl"), "application/x-kvr-channel-list"},
        {"sensor.cal", ChunkStart("CALFILE", "Calibration Table"), "application/x-kvr-calibration"},
        {"box.w5key", QByteArray(64, '\x11'), "application/x-kvr-telemetry-key"},
        {"fast.td1", QByteArray(64, '\x01'), "application/x-kvr-reference-lap"},
        {"Track.VN1", QByteArray(64, '\x02'), "application/x-kvr-venue"},
        {"serial.CR7", QByteArray(64, '\x03'), "application/x-kvr-comms-setup"},
        {"can.CC4", QByteArray(64, '\x04'), "application/x-kvr-comms-setup"},
        // By content alone, under a name that says nothing.
        {"layout.bin", QByteArray("Telemetry layout").leftJustified(64, '\0') + '\x1a' + QByteArray(40, '\0'),
         "application/x-kvr-gauge-layout"},
        {"map.bin", QByteArray("Quarn Track Map 1 Spa").leftJustified(240, '\0'), "application/x-kvr-track-map"},
        {"warnings.bin", ChunkStart("CHANLST", "Telemetry Warning List"), "application/x-kvr-warnings"},
        {"channels.bin", FileBytes(source + "channels/golden/base.chl"), "application/x-kvr-channel-list"},
        {"table.bin", ChunkStart("CALFILE", "Calibration Table"), "application/x-kvr-calibration"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const QString path = files.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        // The number of bytes written is compared as well, because a short file could lose the
        // very bytes by which it is recognised.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size()) << c.name;
        // The file is closed before the query, since xdg-mime reads it from another process.
        file.close();
        const ToolRun query =
            RunTool(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), path}, desktop);
        EXPECT_EQ(query.out.trimmed(), QString::fromLatin1(c.type)) << c.name << "\n" << query.err.toStdString();
    }
    // Asks the other half of the question: not which type a file has, but which desktop entry
    // opens that type. With an empty configuration the answer has to come from the installed
    // files.
    const ToolRun handler = RunTool(QStringLiteral("xdg-mime"),
                                    {QStringLiteral("query"), QStringLiteral("default"),
                                     QStringLiteral("application/x-kvr-configuration")},
                                    desktop);
    EXPECT_EQ(handler.out.trimmed(), QStringLiteral("kvrmanager.desktop")) << handler.err.toStdString();
}

// A pipe named as the upgrade package beside the program: the start asks for
// the package's version and is not held by it.
TEST_F(InstalledProgram, APipeNamedAsThePackageBesideTheProgramHoldsNothing)
{
    // The pipe has no writer, so reading it would wait without end. If the start were held, the
    // run would be killed at its bound and the expected trace line would be missing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("bin/kvr_hex.zip"))).constData(), 0644), 0);
    ProgramHome home;
    const ProgramResult run = RunProgramAt(Path(QStringLiteral("bin/kvrmanager")), home.Path("home"), home,
                                           {QStringLiteral("/x")});
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("end after start-up: terminating"))) << run.Text();
}

// An unattended firmware upgrade on an IP connection with no host key set:
// the reason comes at the end, no window waits, and the code says it was not done.
TEST_F(InstalledProgram, UnattendedUpgradeWithoutAHostKeyEndsWithItsCode)
{
    {
        // A well-formed package has to lie beside the program, or the upgrade could stop for want
        // of one and the test would not reach the question of the host key.
        const std::string package = kvrtest::SoundPackage();
        QFile file(Path(QStringLiteral("bin/kvr_hex.zip")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(package.data(), static_cast<qint64>(package.size()));
    }
    ProgramHome home;
    {
        // Writes into the file that the program will use as its user settings. The second path is
        // empty, as there are no machine settings to write here. The object goes at the end of the
        // block, before the program opens the file.
        TRegistry reg(RegistryHivePaths{QDir(home.Path("config")).filePath(QStringLiteral("Quarn/registry.db")), QString()});
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn\\KVR Manager\\KVR Connections"), true));
        // Count gives the number of connections and CurrentConnection the index of the one in use,
        // starting at 0, so the entry "Connection_0" is the chosen one. Its text names a serial
        // number and no host key, which is the condition under test.
        reg.WriteInteger(QStringLiteral("Count"), 1);
        reg.WriteInteger(QStringLiteral("CurrentConnection"), 0);
        reg.WriteString(QStringLiteral("Connection_0"), QStringLiteral("NAME=Logger,TYPE=IP,SERIAL_NUMBER=4321"));
    }
    const ProgramResult run = RunProgramAt(Path(QStringLiteral("bin/kvrmanager")), home.Path("home"), home,
                                           {QStringLiteral("/u"), QStringLiteral("/x")});
    // The firmware upgrade has the code 2 for work not done, beside 1 for the send and 3 for the
    // retrieval, so a script can tell which of them failed.
    EXPECT_EQ(run.exitCode, 2) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("switch u: update device firmware"))) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("message: The logger's SSH host key is not configured."))) << run.Text();
    // The refusal comes before a session needs its files: the folder is empty or was not made, and
    // both give an empty list.
    EXPECT_TRUE(QDir(home.Path("runtime") + QStringLiteral("/kvrmanager-ssh")).entryList(QDir::Files).isEmpty());
}

TEST_F(InstalledProgram, DesktopEntryIsValidAndNamesTheProgramAndItsIcon)
{
    const QString entry = Path(QStringLiteral("share/applications/kvrmanager.desktop"));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Says what to install when the tool is not there, instead of failing later with an empty
    // result.
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing: run scripts/install-deps.sh";
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entry});
    ASSERT_TRUE(validate.waitForFinished(60000));
    const QByteArray complaints = validate.readAll();
    EXPECT_EQ(validate.exitCode(), 0) << complaints.toStdString();
    // The validator can print warnings and still end with 0, so its output has to be empty as
    // well.
    EXPECT_EQ(complaints, QByteArray()) << "warnings too";

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Split into lines and compared as bytes, so an entry has to match as a whole. "%f" makes the
    // desktop start the program with one file at a time, which leads to the burst of copies tested
    // above when several are opened.
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.contains("Exec=kvrmanager %f"));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("bin/kvrmanager"))).isExecutable());
    EXPECT_TRUE(lines.contains("Icon=kvrmanager"));

    // The installed icon, and in every pixel size the window icon.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("share/icons/hicolor/scalable/apps/kvrmanager.svg"))).isFile());
    // Compares two sources of the same picture: the icon that is built into the program and the
    // PNG files that the desktop shows. The loop goes through the three sizes, and a picture
    // changed in one place alone makes it fail.
    const QIcon windowIcon = ProgramIcon();
    const QList<QSize> sizes = {QSize(48, 48), QSize(128, 128), QSize(256, 256)};
    EXPECT_EQ(windowIcon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        const QString png = Path(QStringLiteral("share/icons/hicolor/%1x%1/apps/kvrmanager.png").arg(size.width()));
        const QImage installed(png);
        ASSERT_EQ(installed.size(), size) << png.toStdString();
        // Compared premultiplied, as a pixmap keeps them.
        EXPECT_EQ(windowIcon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  installed.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << size.width();
    }
}

// The user's settings file of a home, and the prompt line the trace shows for a text.
QString UserHive(const ProgramHome& home)
{
    // The settings lie below the home's "config" folder. The folder "Quarn" is not made with the
    // home, so code that writes this file itself may have to create it.
    return QDir(home.Path("config")).filePath(QStringLiteral("Quarn/registry.db"));
}

// The trace keeps a prompt on a single line and writes a line break as a backslash and an n. The
// expected text goes through the same change, so it can be written here as the user would see it.
QString PromptLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QStringLiteral("prompt [Quarn KVR Manager] ") + line;
}


void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // Creates the missing folders on the way, as the settings folder does not exist in a new home.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // An ASSERT in a helper ends the helper and not the test that called it; the failure is
    // recorded all the same.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A settings file as the program leaves it, with values enough for several pages.
void WriteSettings(const QString& path)
{
    // A hundred values of 60 characters are 6000 characters before their names are counted. That
    // is more than one SQLite page of the usual 4096 bytes, so cutting the file in half removes
    // pages that are in use.
    TRegistry reg(RegistryHivePaths{path, QString()});
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn\\KVR Manager\\1.7\\Kept"), true));
    for (int i = 0; i < 100; ++i)
        reg.WriteString(QStringLiteral("Value %1").arg(i), QString(60, QLatin1Char('k')));
}

// One kind of unusable settings: make puts it at the path it is given, problem is the wording
// expected after the file's name, and aside is the ending under which the program should keep it.
struct DamagedSettingsCase {
    const char* name;
    std::function<void(const QString&)> make;
    const char* problem;
    const char* aside;
};

void PrintTo(const DamagedSettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedSettingsRun : public ::testing::TestWithParam<DamagedSettingsCase> {};

// The program tells the user which file it put aside, keeps it whole, and
// starts with new settings instead of ending with a fatal error.
TEST_P(DamagedSettingsRun, KeepsTheFileAsideAndStartsWithNewSettings)
{
    // The state before the run is recorded first, because the program moves the file away and puts
    // a new one in its place. A folder has no bytes to compare and is judged by what lies inside
    // it.
    const DamagedSettingsCase& c = GetParam();
    ProgramHome home;
    const QString file = UserHive(home);
    c.make(file);
    const bool isFile = QFileInfo(file).isFile();
    const QByteArray before = Bytes(file);
    const QString aside = file + QLatin1Char('.') + QString::fromLatin1(c.aside);

    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")});
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    // The three values are given to arg in one call. They are then filled in together, so a
    // percent sign in a path cannot be mistaken for the next placeholder.
    EXPECT_TRUE(run.Has(PromptLine(QStringLiteral("The settings file \"%1\" %2.\nIt has been kept as \"%3\", and the "
                                                  "program starts with new settings.")
                                       .arg(file, QString::fromLatin1(c.problem), aside))))
        << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("show main window"))) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt [Quarn KVR Manager " KVR_EXPECTED_VERSION ".0] A fatal error"))) << run.Text();
    if (isFile) {
        // The byte comparison proves that the old file was moved as it was and not opened and
        // repaired on the way.
        EXPECT_EQ(Bytes(aside), before) << "not kept byte for byte";
    } else {
        EXPECT_TRUE(QFileInfo(aside).isDir());
        EXPECT_EQ(Bytes(aside + "/inside.txt"), "kept");
    }
    EXPECT_TRUE(QFileInfo(file).isFile()) << "no new settings";

    // The next run finds nothing to say.
    const ProgramResult again = RunProgram(home, {QStringLiteral("/x")});
    // The second run uses the settings that the first one made. A prompt here would mean that
    // these are not accepted, or that the old file is reported again.
    EXPECT_EQ(again.exitCode, 0) << again.Text();
    EXPECT_FALSE(again.HasStart(QStringLiteral("prompt"))) << again.Text();
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFiles, DamagedSettingsRun,
    ::testing::Values(
        DamagedSettingsCase{"RandomBytes",
                            [](const QString& file) {
                                // No random numbers are involved: the formula gives the same bytes
                                // in each run, starting with 7, 138 and 13, so a failure can be
                                // repeated. Such a beginning is not the header of an SQLite file.
                                QByteArray bytes;
                                for (int i = 0; i < 6000; ++i)
                                    bytes += char((i * 131 + 7) % 256);
                                WriteBytes(file, bytes);
                            },
                            "is damaged", "damaged"},
        DamagedSettingsCase{"Truncated",
                            [](const QString& file) {
                                WriteSettings(file);
                                // The beginning of the database stays intact while its later pages
                                // are gone. The file still looks like SQLite, and the damage shows
                                // only when the contents are examined.
                                QFile::resize(file, QFileInfo(file).size() / 2);
                            },
                            "is damaged", "damaged"},
        DamagedSettingsCase{"AnotherSchema",
                            [](const QString& file) {
                                QDir().mkpath(QFileInfo(file).path());
                                sqlite3* db = nullptr;
                                // A healthy database that belongs to something else. It has a
                                // table named keys, but with other columns, and a second table
                                // with a row in it. The program has to look at the structure, and
                                // it reports the file as foreign and not as damaged.
                                ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
                                EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE keys(id INTEGER); CREATE TABLE notes(t);"
                                                           "INSERT INTO notes VALUES('mine')",
                                                       nullptr, nullptr, nullptr),
                                          SQLITE_OK);
                                sqlite3_close(db);
                            },
                            "does not hold settings of this program", "foreign"},
        DamagedSettingsCase{"Folder",
                            [](const QString& file) {
                                // A folder takes the place of the settings file. The file inside
                                // it shows afterwards that the folder was moved with its contents.
                                QDir().mkpath(file);
                                WriteBytes(file + "/inside.txt", "kept");
                            },
                            "is not a file", "not-a-file"}),
    [](const ::testing::TestParamInfo<DamagedSettingsCase>& info) { return std::string(info.param.name); });

TEST(ProgramRunSettings, ReadOnlySettingsAreUsedAndNothingIsWritten)
{
    ProgramHome home;
    const QString file = UserHive(home);
    WriteSettings(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    const QByteArray before = Bytes(file);
    // The names in the folder are recorded along with the bytes of the file, since SQLite can
    // create journal files beside a database that it opens.
    const QStringList entries = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The last argument matters here: run by root without it, the program could write to the file
    // in spite of its mode, and the message about read-only settings would not come.
    const ProgramResult run = RunProgramAt(QString::fromLocal8Bit(kProgram), QString(), home, {QStringLiteral("/x")}, QString(), QProcessEnvironment(), true);
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(run.Has(PromptLine(QStringLiteral("The settings file \"%1\" is read-only.\nThe program uses the "
                                                  "settings it holds and keeps no changes to them.")
                                       .arg(file))))
        << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("show main window"))) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt [Quarn KVR Manager " KVR_EXPECTED_VERSION ".0] A fatal error"))) << run.Text();
    EXPECT_EQ(Bytes(file), before) << "the read-only settings were written";
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries)
        << "files were made beside the read-only settings";
}

// The program needs the device type lists of the machine settings: without
// them, missing or broken, it says so and closes its main window, making
// no machine settings file.
TEST(ProgramRunSettings, MachineSettingsWithoutDeviceTypeListsEndTheStart)
{
    // Only the common beginning of the message. The two cases continue it with their own detail,
    // and the line breaks are written as the trace shows them.
    const QString box = QStringLiteral("prompt [Quarn KVR Manager] There was an error loading data required for "
                                       "running Quarn KVR Manager\\nSome registry entries are missing or corrupt.");
    ProgramHome missing(false);
    const ProgramResult withoutFile = RunProgram(missing, {QStringLiteral("/x")});
    EXPECT_TRUE(withoutFile.HasStart(box)) << withoutFile.Text();
    EXPECT_TRUE(withoutFile.HasStart(box + QStringLiteral("\\nYou must re-install Quarn KVR Manager to run the "
                                                          "program.\\n\\nDetails : loading the device types list\\n"
                                                          "returned the error : Unable to open registry key "
                                                          "AsyncDeviceList")))
        << withoutFile.Text();
    // The start stops at the message, so the regular end that "/x" brings after start-up must not
    // be reached.
    EXPECT_FALSE(withoutFile.Has(QStringLiteral("end after start-up: terminating"))) << withoutFile.Text();
    // A run without machine settings must not leave an empty file behind, which a later start
    // would find in place of the missing one.
    EXPECT_FALSE(QFileInfo::exists(missing.Path("machine.db")));

    ProgramHome broken(false);
    {
        // Writes into the second of the two paths, the machine's file, which needs its own root
        // key. The block closes the writer before the program starts.
        CMachineHiveWriter writer({broken.Path("unused.db"), broken.Path("machine.db")});
        writer.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(writer.OpenKey(QString::fromStdString(GetAppKeyPath()) + QStringLiteral("\\AsyncDeviceList"), true));
        // The first list is sound and the second is not: "enum_value=1" is a number and
        // "enum_value=x" is none. The error therefore has to name CANDeviceList and the entry Odd,
        // which shows that the first list was accepted and the second was read.
        writer.WriteString(QStringLiteral("Serial"), QStringLiteral("enum_value=1"));
        ASSERT_TRUE(writer.OpenKey(QString::fromStdString(GetAppKeyPath()) + QStringLiteral("\\CANDeviceList"), true));
        writer.WriteString(QStringLiteral("Odd"), QStringLiteral("enum_value=x"));
    }
    const ProgramResult withBrokenList = RunProgram(broken, {QStringLiteral("/x")});
    EXPECT_TRUE(withBrokenList.HasStart(box)) << withBrokenList.Text();
    // The detail stands in the middle of a long line, so it is searched for in the joined trace
    // and not compared with the start of a line.
    EXPECT_TRUE(withBrokenList.trace.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("returned the error : CANDeviceList: Device entry Odd has no enum_value")))
        << withBrokenList.Text();
    EXPECT_FALSE(withBrokenList.Has(QStringLiteral("end after start-up: terminating"))) << withBrokenList.Text();

    // With the shipped file the same run starts and ends as asked.
    ProgramHome shipped;
    const ProgramResult started = RunProgram(shipped, {QStringLiteral("/x")});
    EXPECT_EQ(started.exitCode, 0) << started.Text();
    EXPECT_TRUE(started.Has(QStringLiteral("end after start-up: terminating"))) << started.Text();
    EXPECT_FALSE(started.HasStart(QStringLiteral("prompt"))) << started.Text();
}

// A setting of the wrong type raises past every window: the program ends
// with the fatal error, and its exit code says so.
TEST(ProgramRunSettings, FatalErrorEndsWithANonZeroExitCode)
{
    ProgramHome home;
    {
        TRegistry reg(RegistryHivePaths{UserHive(home), QString()});
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn"), true));
        // The program reads this setting as text, the path of the channel list, and finds a
        // number. The file itself is sound, so the start gets past the checks for damaged
        // settings.
        reg.WriteInteger(QStringLiteral("Master Channel List"), 5);
    }
    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")});
    EXPECT_TRUE(run.HasStart(QStringLiteral("prompt [Quarn KVR Manager " KVR_EXPECTED_VERSION ".0] A fatal error has occurred, the "
                                            "application will be terminated.")))
        << run.Text();
    EXPECT_EQ(run.exitCode, 1) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("exit code 1"))) << run.Text();
}

// The simulated logger on loopback as the user's one connection, an IP
// connection found through the static discovery peer, holding the
// configuration that a first send left: a send asks nothing.
// An older KVR file with auxiliary outputs in the configuration folder:
// opened from the command line it shows no message about them, and the
// first start's upgrade saves it in the current version with its outputs.
TEST(ProgramRunFiles, AVersion16FileKeepsItsOutputsWhenOpenedAndUpgraded)
{
    ProgramHome home;
    QTemporaryDir folderDir;
    const QString folder = folderDir.path();
    ASSERT_TRUE(kvr16::Write(QDir(folder).filePath(QStringLiteral("car.K16")).toStdString(),
                             kvr16::Image(kvr16::EveryMode(), kvr16::EveryModeSync())));
    {
        QDir().mkpath(QFileInfo(UserHive(home)).path());
        // Redirects the registry of the test process to the home's file while the block lasts, so
        // that SetNamedDirectory stores the folder where the program will read it.
        CScopedRegistryHives programs({UserHive(home), QString()});
        // Makes the folder with car.K16 the program's configuration folder. The same file is thus
        // met twice in one run: as the argument on the command line and by the upgrade of stored
        // files.
        ASSERT_TRUE(SetNamedDirectory(KvrConfigFilesDir, folder.toStdString()));
    }
    const ProgramResult run =
        RunProgramAt(QString::fromLocal8Bit(kProgram), folder, home, {QStringLiteral("car.K16"), QStringLiteral("/x")});
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(run.HasStart(QStringLiteral("open 'car.K16'"))) << run.Text();
    // With no message bus the program says once that discovery cannot work,
    // and asks nothing.
    EXPECT_EQ(run.trace.count(QStringLiteral("discovery: The discovery service cannot be reached.")), 1) << run.Text();
    for (const QString& line : run.trace)
        EXPECT_FALSE(line.startsWith(QStringLiteral("prompt")) && line.contains(QStringLiteral("discovery")))
            << line.toStdString();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt [Import Configuration]"))) << run.Text();

    // The upgrade writes a new file beside the old one, with the ending of the current version,
    // and it is this file that is examined.
    const QString upgraded = QDir(folder).filePath(QStringLiteral("car.K17"));
    ASSERT_TRUE(QFileInfo::exists(upgraded)) << run.Text();
    // The saved file is loaded in the test process, which has none of the program's own setup.
    // Quiet mode, the calibration model and the maker of auxiliary modes are put in place before
    // the load, because the load creates the outputs' modes by name. The maker and the quiet mode
    // are process-wide and are reset below.
    SetFilerQuietMode(&chanwin::AlwaysQuiet, &chanwin::DropMessage);
    InstallCalibrationModel();
    SetAuxiliaryModeMaker(&MakeAuxiliaryModeByName);
    kvrchan::KvrDocument saved;
    ASSERT_TRUE(saved.GetFiler()->Load(upgraded.toStdString(), nullptr, nullptr));
    setuptest::ExpectEveryGen2Mode(saved.GetRootDevice());
    SetAuxiliaryModeMaker(nullptr);
    SetFilerQuietMode(nullptr, nullptr);
}

// Brings the two ends of a send together: a simulated logger that already holds a configuration,
// and a home whose settings name that logger as the current connection. The tests change the
// logger through WithLogger, run the program and then look at the exit code and at the logger's
// memory.
class SendRun : public ::testing::Test {
protected:
    // The options come from a static function, because the server is built before the body of the
    // constructor runs. Failures in the body are reported with EXPECT, as an ASSERT cannot be used
    // in a constructor.
    SendRun() : server(Options())
    {
        const QString file = Folder.filePath(QStringLiteral("car.K17"));
        SetFilerQuietMode(&chanwin::AlwaysQuiet, &chanwin::DropMessage);
        kvrchan::KvrDocument document;
        document.GetFiler()->Save(file.toStdString());
        kvrchan::KvrDocument inLogger;
        // The logger gets a copy, so the change made next does not reach the document that was
        // saved as car.K17.
        inLogger.CopyFrom(document);
        SetFilerQuietMode(nullptr, nullptr);
        // The image is changed first and its CRC computed afterwards. In the other order the
        // logger would hold a configuration whose check sum does not match.
        inLogger.WriteImage().SetWord(config_image::kInitialConfigOffset, 1);
        inLogger.UpdateImageCrc();
        server.WithLogger([&inLogger](simlogger::SimLogger& logger) {
            std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
            // The logger keeps the two bytes of each 16-bit word in the opposite order, and i ^ 1
            // names the partner: image byte 0 goes to place 1, byte 1 to place 0, byte 2 to place
            // 3. LoggerHoldsTheFile applies the same rule when it compares.
            for (std::int32_t i = 0; i < inLogger.GetImageSize(); ++i)
                area[static_cast<std::size_t>(i ^ 1)] = inLogger.GetImage()[i];
            logger.Area(MemoryArea::LogStatus).assign(180, 0);
            return 0;
        });
        // The server's records are filtered down to the lines that hold both the service type and
        // the loopback address. The peer thus announces the logger at the one address where this
        // test expects the program to reach it.
        std::istringstream lines(server.StaticDeviceRecords());
        std::string line, records;
        while (std::getline(lines, line))
            if (line.find("_quarn-0E._udp") != std::string::npos && line.find("address=127.0.0.1") != std::string::npos)
                records += line + "\n";
        // The discovery service's stand-in on a bus of the test's own.
        Peer = std::make_unique<kvrtest::CStaticDiscoveryPeer>(records);
        EXPECT_TRUE(Peer->Error().isEmpty()) << Peer->Error().toStdString();
        // Handed to each run as its extra environment, which is how the program comes to ask this
        // peer and not the discovery service of the machine.
        Extra.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Peer->BusAddress());
        TRegistry reg(RegistryHivePaths{UserHive(home), QString()});
        EXPECT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn\\KVR Manager\\KVR Connections"), true));
        reg.WriteInteger(QStringLiteral("Count"), 1);
        reg.WriteInteger(QStringLiteral("CurrentConnection"), 0);
        // The connection holds a serial number and no address, so the program must find the logger
        // through discovery. The number has to be the one given in Options, or nothing would be
        // found.
        reg.WriteString(QStringLiteral("Connection_0"), QStringLiteral("NAME=Simulated,TYPE=IP,SERIAL_NUMBER=4321"));
        // Nobody is there to confirm the event details before the send.
        std::string appKey = GetAppKeyPath();
        // Gives the path the same leading backslash as the key opened above, whether or not
        // GetAppKeyPath supplies one.
        if (appKey.empty() || appKey[0] != '\\')
            appKey.insert(0, "\\");
        EXPECT_TRUE(reg.OpenKey(QString::fromStdString(appKey), true));
        reg.WriteInteger(QStringLiteral("DetailsConfirmOptions"), 0);
    }
    // The serial number here, the one in the stored connection and the one checked in the sent
    // configuration have to agree; all three are 4321.
    static simlogger::SimLoggerOptions Options()
    {
        simlogger::SimLoggerOptions options;
        options.serial = 4321;
        // The program keeps its gateway handle across the logger's restart.
        options.gatewayKeepsHandles = true;
        return options;
    }
    // The logger now holds the configuration saved in the file.
    bool LoggerHoldsTheFile()
    {
        SetFilerQuietMode(&chanwin::AlwaysQuiet, &chanwin::DropMessage);
        kvrchan::KvrDocument saved;
        const bool loaded = saved.GetFiler()->Load(Folder.filePath(QStringLiteral("car.K17")).toStdString(), nullptr,
                                                   nullptr);
        SetFilerQuietMode(nullptr, nullptr);
        if (!loaded)
            return false;
        return server.WithLogger([&saved](simlogger::SimLogger& logger) {
            // Compares the whole image byte by byte with the swapped places. Equality alone would
            // not show that a send took place, so the serial number in the file has to be that of
            // this logger as well.
            const std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
            for (std::int32_t i = 0; i < saved.GetImageSize(); ++i)
                if (area[static_cast<std::size_t>(i ^ 1)] != saved.GetImage()[i])
                    return false;
            // Stamped by this send: the serial number it went to.
            return ReadImageInt16(saved.GetImage(), config_image::kSerialLowOffset) == 4321;
        });
    }

    ProgramHome home;
    QTemporaryDir FolderDir;
    // Built from FolderDir, which has to be declared before it, since members are initialised in
    // the order of their declaration.
    QDir Folder{FolderDir.path()};
    simlogger::SimNetServer server;
    std::unique_ptr<kvrtest::CStaticDiscoveryPeer> Peer;
    QProcessEnvironment Extra;
};

// The file comes first on the command line, as a file named after the switch would not be opened
// and nothing would be sent.
TEST_F(SendRun, SendAndEndSendsTheFileAndExitsWithZero)
{
    const ProgramResult run = RunProgramAt(QString::fromLocal8Bit(kProgram), Folder.path(), home,
                                           {QStringLiteral("car.K17"), QStringLiteral("/s"), QStringLiteral("/x")},
                                           QString(), Extra);
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("switch s: send configuration"))) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt"))) << run.Text();
    EXPECT_TRUE(LoggerHoldsTheFile());
}

TEST_F(SendRun, SendAloneSendsAndLeavesTheWindowOpen)
{
    QProcess program;
    program.setProcessEnvironment(home.Environment(QString(), Extra));
    program.setWorkingDirectory(Folder.path());
    program.setReadChannel(QProcess::StandardError);
    program.start(QString::fromLocal8Bit(kProgram), {QStringLiteral("car.K17"), QStringLiteral("/s")});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    // The send belongs to the start-up, so the line "start-up done" means that it is over as well.
    // The logger's memory can be compared from then on without a further wait.
    while (!TraceLines(output).contains(QStringLiteral("start-up done"))) {
        ASSERT_TRUE(program.waitForReadyRead(60000)) << "the start-up never ended";
        output += program.readAllStandardError();
    }
    const QStringList trace = TraceLines(output);
    EXPECT_TRUE(trace.contains(QStringLiteral("switch s: send configuration")));
    for (const QString& line : trace)
        EXPECT_FALSE(line.startsWith(QStringLiteral("prompt"))) << line.toStdString();
    // Without "/x" the window has to stay. This is checked before the test ends the program
    // itself.
    EXPECT_EQ(program.state(), QProcess::Running);
    EXPECT_TRUE(LoggerHoldsTheFile());
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished();
    }
}

// A send killed while the configuration was written leaves the logger
// halted with a configuration part old and part new: the next unattended
// send goes through, the halt reason saying why the logger stopped.
TEST_F(SendRun, UnattendedSendToALoggerHaltedByAHalfWrittenConfigurationGoesThrough)
{
    // Overwrites the stretch from a third to a half of the configuration with a pattern, so the
    // front and the rest keep the old content. The halt is then scripted with the CRC error as its
    // reason, as a logger with such a memory would report it.
    server.WithLogger([](simlogger::SimLogger& logger) {
        std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
        for (std::size_t i = area.size() / 3; i < area.size() / 2; ++i)
            area[i] = static_cast<std::uint8_t>(i * 13);
        logger.ScriptHalt(CFG_CRC_ERROR, 0x1234);
        return 0;
    });
    const ProgramResult run = RunProgramAt(QString::fromLocal8Bit(kProgram), Folder.path(), home,
                                           {QStringLiteral("car.K17"), QStringLiteral("/s"), QStringLiteral("/x")},
                                           QString(), Extra);
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(LoggerHoldsTheFile()) << run.Text();
    // Looks at the logger itself: the right bytes in its memory would not show whether it was
    // started again after the send.
    server.WithLogger([](simlogger::SimLogger& logger) {
        EXPECT_EQ(logger.HaltReason(), 0) << "the logger runs again";
        return 0;
    });
}

// A send that is refused or fails ends the unattended run with code 1.
TEST_F(SendRun, UnattendedSendThatCannotCompleteEndsWithOne)
{
    // The fault is in the logger and not in the file, so the program gets as far as sending and
    // has to notice that the configuration did not arrive as it was sent.
    server.WithLogger([](simlogger::SimLogger& logger) {
        // Every write of the configuration is refused.
        logger.SetStuckByte(MemoryArea::Configuration, 100, 0x5A);
        return 0;
    });
    const ProgramResult run = RunProgramAt(QString::fromLocal8Bit(kProgram), Folder.path(), home,
                                           {QStringLiteral("car.K17"), QStringLiteral("/s"), QStringLiteral("/x")},
                                           QString(), Extra);
    EXPECT_EQ(run.exitCode, 1) << run.Text();
}

// The same logger holding two sectors of logged data, configured for them.
class UnloadRun : public SendRun {
protected:
    // Runs after the constructor of SendRun and replaces the configuration stored there by one
    // made for logging, with the log status and the two sectors that go with it. The connection
    // and the peer stay as they were.
    UnloadRun()
    {
        server.WithLogger([](simlogger::SimLogger& logger) {
            kvrchan::KvrDocument document;
            loggedtest::StoreLoggingConfiguration(logger, document, logger.Options().serial);
            loggedtest::SetLogStatus(logger, 4, 2, 2);
            loggedtest::GiveLogSector(logger, 0, 1);
            loggedtest::GiveLogSector(logger, 1, 2);
            return 0;
        });
    }
};

TEST_F(UnloadRun, UnattendedUnloadWritesTheLoggedDataTheReportAndTheLastLog)
{
    const QString report = Folder.filePath(QStringLiteral("report.xml"));
    const ProgramResult run = RunProgramAt(QString::fromLocal8Bit(kProgram), Folder.path(), home,
                                           {QStringLiteral("-log_unload"), report}, QString(), Extra);
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt"))) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("show main window"))) << run.Text();

    const QString text = ReadText(report);
    EXPECT_TRUE(text.contains(QStringLiteral("<Text ID=\"ExitCode\" Value=\"0\"/>"))) << text.toStdString();
    // Takes the path from the report as another program would. The name of the file is chosen by
    // the run, so the test cannot know it beforehand.
    const QRegularExpressionMatch log =
        QRegularExpression(QStringLiteral("<Text ID=\"Log\">([^<]+)</Text>")).match(text);
    ASSERT_TRUE(log.hasMatch()) << text.toStdString();
    const QString loggedData = log.captured(1);
    EXPECT_TRUE(loggedData.endsWith(QStringLiteral(".ld")));
    // The file has another layout than the logger's sectors, so no exact size is expected. Half a
    // sector is a lower bound that a file with nothing but a header would miss.
    EXPECT_GT(QFileInfo(loggedData).size(), 2 * static_cast<qint64>(loggedtest::kSector) / 4) << loggedData.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Text>Downloaded log file to ") + loggedData + QStringLiteral("</Text>")))
        << text.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<Text ID=\"Avg\">\\d+\\.\\d [^<]+/sec</Text>")).match(text).hasMatch())
        << text.toStdString();
    // Result 0 and the file, for other programs.
    const QString lastLog = ReadText(QFileInfo(loggedData).dir().filePath(QStringLiteral("lastlog.tmp")));
    // The whole content is compared: the result in two digits, a comma, the path and the line end
    // of Windows, as the readers of this file split it at fixed places.
    EXPECT_EQ(lastLog, QStringLiteral("00,") + loggedData + QStringLiteral("\r\n"));
    // The logger was told that its data is safe.
    server.WithLogger([](simlogger::SimLogger& logger) {
        // The word is stored with its high byte first, so the first byte is shifted up by eight
        // bits before the second is added to it.
        const std::vector<std::uint8_t>& control = logger.Area(MemoryArea::Control);
        EXPECT_EQ((control[LoggingControl::AcknowledgeOffset] << 8) | control[LoggingControl::AcknowledgeOffset + 1],
                  LoggingControl::RetrievalAcknowledge);
        return 0;
    });
}

// A logger whose status reads all 0xFF, in frames with valid CRCs: the
// unattended unload reads no sector, writes no logged data and fails.
TEST_F(UnloadRun, UnloadOfALoggerWithAStatusThatDoesNotFitFailsAndReadsNothing)
{
    server.WithLogger([](simlogger::SimLogger& logger) {
        std::vector<std::uint8_t>& status = logger.Area(MemoryArea::LogStatus);
        // The status is filled with 0xFF as a whole, and two bytes are then given definite values,
        // so the order of these lines matters.
        status.assign(180, 0xFF);
        status[104] = 0;
        status[105] = 1;
        // Forgets the requests recorded so far, so that the list examined after the run holds what
        // the program asked for.
        logger.ClearRequests();
        return 0;
    });
    const QString report = Folder.filePath(QStringLiteral("report.xml"));
    const ProgramResult run = RunProgramAt(QString::fromLocal8Bit(kProgram), Folder.path(), home,
                                           {QStringLiteral("-log_unload"), report}, QString(), Extra);
    EXPECT_EQ(run.exitCode, 255) << run.Text();
    const QString text = ReadText(report);
    EXPECT_TRUE(text.contains(QStringLiteral("<Text ID=\"ExitCode\" Value=\"-1\"/>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<Text>The logger's log status is not valid.</Text>"))) << text.toStdString();
    // No entry for a log file may appear, since a reader of the report would take it for data that
    // was saved.
    EXPECT_FALSE(text.contains(QStringLiteral("ID=\"Log\""))) << text.toStdString();
    server.WithLogger([](simlogger::SimLogger& logger) {
        // Goes through the recorded requests and looks for a read of the logging memory. The exit
        // code alone would not show whether the program had tried before it gave up.
        for (const simlogger::RequestRecord& r : logger.Requests())
            EXPECT_FALSE(r.command == 4 && r.area == LoggingArea::LoggingMemory) << "a sector was read";
        const std::vector<std::uint8_t>& control = logger.Area(MemoryArea::Control);
        // Both bytes are joined with OR, so the result is 0 only if each of them is. The logger
        // must not have been told to clear data that was not retrieved.
        EXPECT_EQ(control[LoggingControl::ClearLoggedDataOffset] | control[LoggingControl::ClearLoggedDataOffset + 1], 0);
        return 0;
    });
}

// A logger that takes the connection and then answers nothing, or only its
// first request: every unattended operation ends within its time-outs and
// its exit code says that the work was not done.
struct SilentPeerCase {
    const char* name;
    // The number of requests the logger still answers before it falls silent. With 0 the very
    // first one stays without a reply; with 1 the program gets one answer and is then left
    // waiting.
    int answers;
    QStringList arguments;
    int exitCode;
};

void PrintTo(const SilentPeerCase& c, std::ostream* os)
{
    *os << c.name;
}

// UnloadRun is already a test fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in the test base class a second time.
class SilentPeerRun : public UnloadRun, public ::testing::WithParamInterface<SilentPeerCase> {};

TEST_P(SilentPeerRun, EndsWithinItsTimeOutsAndSaysTheWorkWasNotDone)
{
    const SilentPeerCase& c = GetParam();
    // Set in the test body, after the constructors have filled the logger, and with nothing but
    // the program's own requests to use the answers up.
    server.WithLogger([&c](simlogger::SimLogger& logger) {
        logger.SetRemainingAnswers(c.answers);
        return 0;
    });
    const ProgramResult run = RunProgramAt(QString::fromLocal8Bit(kProgram), Folder.path(), home, c.arguments,
                                           QString(), Extra);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("show connection wait"))) << run.Text();
    // A file of logged data that was begun and given up would mislead whoever finds it, so the
    // working folder is searched for one. For the sends this holds in any case.
    const QStringList logged = QDir(Folder.path()).entryList({QStringLiteral("*.ld")}, QDir::Files);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char(' ')).toStdString();
}

// The three operations are each run against both kinds of silence, and the code depends on the
// operation alone: 1 for the send, 3 for the retrieval and 255, which is -1, for the unload.
INSTANTIATE_TEST_SUITE_P(
    Operations, SilentPeerRun,
    ::testing::Values(
        SilentPeerCase{"SendToASilentLogger", 0, {"car.K17", "/s", "/x"}, 1},
        SilentPeerCase{"SendToALoggerThatFallsSilent", 1, {"car.K17", "/s", "/x"}, 1},
        SilentPeerCase{"GetFromASilentLogger", 0, {"/e/t", "/x"}, 3},
        SilentPeerCase{"GetFromALoggerThatFallsSilent", 1, {"/e/t", "/x"}, 3},
        SilentPeerCase{"UnloadFromASilentLogger", 0, {"-log_unload"}, 255},
        SilentPeerCase{"UnloadFromALoggerThatFallsSilent", 1, {"-log_unload"}, 255}),
    [](const ::testing::TestParamInfo<SilentPeerCase>& info) { return std::string(info.param.name); });

} // namespace

