// Whole runs of the built program, headless, with private settings and user
// folders, observed through its exit code and its start-up trace.
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The macro must come from the build as a string literal. It is a narrow string in the local
// encoding, so each use goes through fromLocal8Bit.
const char* const kProgram = KVR_MANAGER_PATH;

// A private home for one or more runs.
class ProgramHome {
public:
    // Makes the folders that Environment() hands to the program. The machine settings file is
    // deliberately not among them: a fresh home has neither user nor machine settings until a test
    // writes some.
    ProgramHome()
    {
        for (const char* sub : {"home", "config", "data", "cache", "runtime"})
            QDir(m_root.path()).mkpath(QString::fromLatin1(sub));
        // The XDG rules ask for a runtime folder that only its owner can enter, and Qt complains
        // about one with wider permissions.
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path(const char* sub) const { return QDir(m_root.path()).filePath(QString::fromLatin1(sub)); }

    // The screen the offscreen platform gives the program.
    QString ScreenConfig(int width, int height) const
    {
        // Each call overwrites the same file, so a home holds one screen at a time. Finish the run
        // that uses one size before asking for the next.
        const QString path = Path("screen.json");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("{\"screens\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                                      "\"logicalDpi\":96}]}")
                           .arg(width)
                           .arg(height)
                           .toUtf8());
        return path;
    }

    QProcessEnvironment Environment(const QString& screenConfig = QString()) const
    {
        // Starts from the caller's environment, so that library paths and the like still reach the
        // program. The inserts then replace whatever the caller had set for the same names.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Path("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), Path("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        env.insert(QStringLiteral("KVR_MACHINE_HIVE"), Path("machine.db"));
        // Without this the program's standard error would hold no trace for TraceLines() to pick
        // out, and the checks on trace lines would have nothing to look at.
        env.insert(QStringLiteral("KVR_STARTUP_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   screenConfig.isEmpty() ? QStringLiteral("offscreen")
                                          : QStringLiteral("offscreen:configfile=") + screenConfig);
        // The sanitizers' reports end the run like any other failure.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
        return env;
    }

private:
    // Deletes the whole folder when the home goes out of scope, so the home must outlive every
    // process started with it.
    QTemporaryDir m_root;
};

struct ProgramResult {
    // Stays at -100 when the program crashes or is killed. A normal exit gives 0 to 255, so such a
    // run can match no expected code.
    int exitCode = -100;
    QStringList trace;

    // Compares the whole line, whereas HasStart() needs only the beginning: HasStart("open") is
    // true for "open 'car.K16'", Has("open") is not.
    bool Has(const QString& line) const { return trace.contains(line); }
    bool HasStart(const QString& start) const
    {
        for (const QString& line : trace)
            if (line.startsWith(start))
                return true;
        return false;
    }
    std::string Text() const { return trace.join(QLatin1Char('\n')).toStdString(); }
};

// Keeps only lines with the trace prefix and cuts off its 11 characters, so "kvr-trace: exit code
// 0" becomes "exit code 0". Warnings from Qt or other libraries on the same stream are dropped.
QStringList TraceLines(const QByteArray& output)
{
    QStringList lines;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("kvr-trace: "))
            lines << QString::fromUtf8(line.mid(11));
    return lines;
}

// Runs the program to its end and blocks meanwhile, so it does not suit a copy that has to stay
// open. With obeyFilePermissions the file modes bind the program even when the tests run as root.
ProgramResult RunProgram(const ProgramHome& home, const QStringList& arguments, const QString& screenConfig = QString(),
                         bool obeyFilePermissions = false)
{
    QProcess process;
    process.setProcessEnvironment(home.Environment(screenConfig));
    // Dropping the two capabilities from the bounding set keeps the program from regaining them
    // when it is executed. The "--" ends setpriv's own options, so arguments such as "-log_unload"
    // reach the program untouched. An ordinary user is bound by file modes already and needs no
    // wrapper.
    if (obeyFilePermissions && geteuid() == 0) {
        // Run as root, the program would read and write whatever the file modes say.
        const QStringList wrapped{QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), QStringLiteral("--"),
                                  QString::fromLocal8Bit(kProgram)};
        process.start(QStringLiteral("setpriv"), wrapped + arguments);
    } else {
        process.start(QString::fromLocal8Bit(kProgram), arguments);
    }
    ProgramResult run;
    if (!process.waitForFinished(60000)) {
        // The second wait collects the killed process, so that its exit status and the trace it
        // wrote so far can still be read below.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "kvrmanager did not end";
    }
    // An abort, which is how ASAN_OPTIONS makes a sanitizer report end, is a crash exit and leaves
    // -100 in place.
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.trace = TraceLines(process.readAllStandardError());
    return run;
}

// The lines in present and absent are matched as beginnings of trace lines, so an absent "prompt"
// rules out every prompt whatever its text. exitCode is the value the system reports, from 0 to
// 255.
struct RunCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    std::vector<const char*> present;
    std::vector<const char*> absent;
};

// GoogleTest finds this by argument type and prints the case's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProgramRun : public ::testing::TestWithParam<RunCase> {};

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
    // The system keeps only the low eight bits of an exit code, so a program that ends with -1 is
    // seen as 255, while its trace still says -1.
    EXPECT_TRUE(run.Has(QStringLiteral("exit code %1").arg(c.exitCode == 255 ? -1 : c.exitCode))) << run.Text();
}

// Most cases end with "/x" so that the program leaves after start-up; the two batch cases end by
// themselves with -1. Order and slashes matter: "car.K16 /s" opens the file, "/s car.K16" does
// not, and "/e/t" gives flags=6 where "/et" gives flags=2. Each name becomes part of a test name,
// so it must be unique and made of letters and digits.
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
        RunCase{"PathAfterASwitchIsIgnored", {"/s", "/abs/car.K16", "/x"}, 0, {"switch s skipped"}, {"configuration file", "open"}},
        RunCase{"UnloadWithoutReport",
                {"-log_unload"},
                255,
                {"batch: unload logged data"},
                {"show main window", "main window at", "prompt"}},
        RunCase{"GetLoggedDataAndEnd",
                {"/l"},
                255,
                {"batch: get logged data", "retrieve flags=7",
                 "prompt [Quarn KVR Manager] Retrieving data from the device is not available yet."},
                {"show main window", "main window at"}},
        RunCase{"FileBeforeSendIsOpened", {"car.K16", "/s", "/x"}, 0, {"configuration file 'car.K16'", "open 'car.K16'"}, {}},
        RunCase{"SendBeforeFileOpensNothing", {"/s", "car.K16", "/x"}, 0, {"switch s skipped"}, {"open", "configuration file"}},
        RunCase{"BothRetrievals", {"/e/t", "/x"}, 0, {"retrieve flags=6"}, {"retrieve flags=2"}},
        RunCase{"FirstRetrievalOnly", {"/et", "/x"}, 0, {"retrieve flags=2"}, {"retrieve flags=6"}},
        RunCase{"UnknownConnection",
                {"/cx", "/x"},
                0,
                {"connection name 'x'",
                 "prompt [Quarn KVR Manager] There is no connection with the name 'x'.\\nYou should choose another "
                 "connection."},
                {}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(ProgramRunReport, UnloadThatFailsWritesNoReportAndEndsWithMinusOne)
{
    ProgramHome home;
    // The data folder already exists, so a missing folder cannot be the reason why no report
    // appears.
    const QString report = QDir(home.Path("data")).filePath(QStringLiteral("report.xml"));
    const ProgramResult run = RunProgram(home, {QStringLiteral("-log_unload"), report});
    EXPECT_EQ(run.exitCode, 255) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("show main window"))) << run.Text();
    EXPECT_FALSE(QFile::exists(report));
}

TEST(ProgramRunWindow, MainWindowIsCentredOnTheWorkAreaOrFillsASmallerOne)
{
    ProgramHome home;
    // A centred window leaves half the spare room on each side: (1600 - 1024) / 2 = 288 and (1000
    // - 720) / 2 = 140. At 800x600 both sides are smaller than 1024x720, so the window takes the
    // whole area from 0,0.
    const ProgramResult wide = RunProgram(home, {QStringLiteral("/x")}, home.ScreenConfig(1600, 1000));
    EXPECT_TRUE(wide.Has(QStringLiteral("main window at 288,140 size 1024x720"))) << wide.Text();
    const ProgramResult small = RunProgram(home, {QStringLiteral("/x")}, home.ScreenConfig(800, 600));
    EXPECT_TRUE(small.Has(QStringLiteral("main window at 0,0 size 800x600"))) << small.Text();
}

TEST(ProgramRunSecondCopy, SecondCopyRaisesTheFirstAndLeavesWithoutFileWork)
{
    ProgramHome home;
    // Started by hand because RunProgram() would wait for its end, and without "/x" so that it
    // stays open. Being declared after the home, it is destroyed first, and QProcess kills a
    // process still running then, even when an assertion leaves the test early.
    QProcess first;
    first.setProcessEnvironment(home.Environment());
    // waitForReadyRead() watches the current read channel only, and the trace arrives on standard
    // error.
    first.setReadChannel(QProcess::StandardError);
    first.start(QString::fromLocal8Bit(kProgram), {});
    QByteArray firstOutput;
    ASSERT_TRUE(first.waitForStarted());
    // A line may arrive in pieces, so the output is collected and parsed again from its start each
    // time. The second copy must wait for this line, or the two start-ups would race.
    while (!TraceLines(firstOutput).contains(QStringLiteral("start-up done"))) {
        ASSERT_TRUE(first.waitForReadyRead(30000)) << "the first copy never finished its start-up";
        firstOutput += first.readAllStandardError();
    }

    // Alone, the program opens a file named before "/s", as the FileBeforeSendIsOpened case shows,
    // so the missing "open" here is due to the first copy. No "/x" is passed either: the second
    // copy has to leave by itself.
    const ProgramResult second = RunProgram(home, {QStringLiteral("car.K16"), QStringLiteral("/s"), QStringLiteral("/u")});
    EXPECT_EQ(second.exitCode, 0) << second.Text();
    EXPECT_TRUE(second.Has(QStringLiteral("second copy: bringing the first copy forward"))) << second.Text();
    EXPECT_TRUE(second.Has(QStringLiteral("second copy: first copy brought forward"))) << second.Text();
    EXPECT_TRUE(second.Has(QStringLiteral("switch s skipped")));
    EXPECT_TRUE(second.Has(QStringLiteral("switch u skipped")));
    EXPECT_FALSE(second.HasStart(QStringLiteral("open"))) << second.Text();
    // Nothing is asked while the copy builds its window.
    const qsizetype shown = second.trace.indexOf(QStringLiteral("show main window"));
    // indexOf() gives -1 for a missing line; the loop below would then run zero times and pass
    // without checking anything.
    ASSERT_GE(shown, 0);
    for (qsizetype i = 0; i < shown; ++i)
        EXPECT_FALSE(second.trace[i].startsWith(QStringLiteral("prompt"))) << second.trace[i].toStdString();

    // Asks politely first and kills after ten seconds. How the first copy ends is not part of this
    // test.
    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished();
    }
}

// The user's settings file of a home, and the prompt line the trace shows for a text.
QString UserHive(const ProgramHome& home)
{
    // Has to name the very place where the program looks under XDG_CONFIG_HOME, since tests put
    // files here before the first run.
    return QDir(home.Path("config")).filePath(QStringLiteral("Quarn/registry.db"));
}

QString PromptLine(const QString& text)
{
    // The trace holds one prompt per line and shows a line break as a backslash and an n, so
    // "a\nb" has to be looked for as those four characters.
    QString line = text;
    line.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QStringLiteral("prompt [Quarn KVR Manager] ") + line;
}

QByteArray Bytes(const QString& path)
{
    // A missing file, a folder and an empty file all give an empty array, so callers that care
    // about the difference check for it themselves.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    // The settings folder does not exist in a fresh home, and QFile does not create folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A settings file as the program leaves it, with values enough for several pages.
void WriteSettings(const QString& path)
{
    // The registry object ends with this function, before callers cut the file or change its mode.
    // The 100 values of 60 characters come to 6000 characters without their names, so half of the
    // file cannot hold them all.
    TRegistry reg(RegistryHivePaths{path, QString()});
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn\\KVR Manager\\1.7\\Kept"), true));
    for (int i = 0; i < 100; ++i)
        reg.WriteString(QStringLiteral("Value %1").arg(i), QString(60, QLatin1Char('k')));
}

// make gets the full path of the settings file and puts something unusable there, creating parent
// folders as needed. problem completes the sentence in the prompt, and aside is the suffix of the
// kept file: "damaged" gives "registry.db.damaged".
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
    const DamagedSettingsCase& c = GetParam();
    ProgramHome home;
    const QString file = UserHive(home);
    c.make(file);
    // Both are noted before the run, because the program moves the file away and puts a new one
    // under the same name.
    const bool isFile = QFileInfo(file).isFile();
    const QByteArray before = Bytes(file);
    const QString aside = file + QLatin1Char('.') + QString::fromLatin1(c.aside);

    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")});
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    // The three texts are filled in by one arg() call, so a percent sign in a path is not taken
    // for another placeholder.
    EXPECT_TRUE(run.Has(PromptLine(QStringLiteral("The settings file \"%1\" %2.\nIt has been kept as \"%3\", and the "
                                                  "program starts with new settings.")
                                       .arg(file, QString::fromLatin1(c.problem), aside))))
        << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("show main window"))) << run.Text();
    // The fatal error carries the version in its title, so PromptLine() cannot build this
    // beginning.
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt [Quarn KVR Manager 1.7.0.0] A fatal error"))) << run.Text();
    if (isFile) {
        EXPECT_EQ(Bytes(aside), before) << "not kept byte for byte";
    } else {
        // A folder has no bytes of its own to compare; the file inside shows that it was moved
        // with its contents.
        EXPECT_TRUE(QFileInfo(aside).isDir());
        EXPECT_EQ(Bytes(aside + "/inside.txt"), "kept");
    }
    EXPECT_TRUE(QFileInfo(file).isFile()) << "no new settings";

    // The next run finds nothing to say.
    const ProgramResult again = RunProgram(home, {QStringLiteral("/x")});
    // The file put aside still lies beside the new settings, and it must not bring the prompt
    // back.
    EXPECT_EQ(again.exitCode, 0) << again.Text();
    EXPECT_FALSE(again.HasStart(QStringLiteral("prompt"))) << again.Text();
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFiles, DamagedSettingsRun,
    ::testing::Values(
        DamagedSettingsCase{"RandomBytes",
                            [](const QString& file) {
                                QByteArray bytes;
                                // Gives the same bytes in every run: 7, 138, 13 and so on. The
                                // first already differs from the "S" that begins an SQLite file.
                                for (int i = 0; i < 6000; ++i)
                                    bytes += char((i * 131 + 7) % 256);
                                WriteBytes(file, bytes);
                            },
                            "is damaged", "damaged"},
        DamagedSettingsCase{"Truncated",
                            [](const QString& file) {
                                WriteSettings(file);
                                // The first half still begins like a proper SQLite database, so
                                // the damage shows only in what is gone from the end.
                                QFile::resize(file, QFileInfo(file).size() / 2);
                            },
                            "is damaged", "damaged"},
        DamagedSettingsCase{"AnotherSchema",
                            [](const QString& file) {
                                QDir().mkpath(QFileInfo(file).path());
                                sqlite3* db = nullptr;
                                // SQLite creates the file but not its folder, hence the mkpath()
                                // before. The result is a sound database, which only its tables
                                // tell apart from the program's own; that is why it is expected as
                                // "foreign" and not "damaged".
                                ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
                                EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE keys(id INTEGER); CREATE TABLE notes(t);"
                                                           "INSERT INTO notes VALUES('mine')",
                                                       nullptr, nullptr, nullptr),
                                          SQLITE_OK);
                                // Closed before the program starts, so that no open handle or lock
                                // of the test influences the run.
                                sqlite3_close(db);
                            },
                            "does not hold settings of this program", "foreign"},
        DamagedSettingsCase{"Folder",
                            [](const QString& file) {
                                // The last part of the path becomes a folder too, so a folder
                                // stands where the settings file belongs.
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
    // Only the file is read-only. Its folder stays writable, so the program could still create
    // files there, which is what the comparison of entries looks for; SQLite, for one, puts its
    // journals beside the database.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    const QByteArray before = Bytes(file);
    const QStringList entries = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    // The last argument matters when the tests run as root, who could otherwise write the file in
    // spite of its mode.
    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")}, QString(), true);
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_TRUE(run.Has(PromptLine(QStringLiteral("The settings file \"%1\" is read-only.\nThe program uses the "
                                                  "settings it holds and keeps no changes to them.")
                                       .arg(file))))
        << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("show main window"))) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt [Quarn KVR Manager 1.7.0.0] A fatal error"))) << run.Text();
    EXPECT_EQ(Bytes(file), before) << "the read-only settings were written";
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries)
        << "files were made beside the read-only settings";
}

// Without a machine settings file the program runs as usual and makes none.
TEST(ProgramRunSettings, MissingMachineSettingsFileIsNeitherMissedNorMade)
{
    ProgramHome home;
    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")});
    EXPECT_EQ(run.exitCode, 0) << run.Text();
    EXPECT_FALSE(run.HasStart(QStringLiteral("prompt"))) << run.Text();
    // The environment names this path, yet the home never creates it, so a file here could only
    // come from the program.
    EXPECT_FALSE(QFileInfo::exists(home.Path("machine.db")));
}

// A setting of the wrong type raises past every window: the program ends
// with the fatal error, and its exit code says so.
TEST(ProgramRunSettings, FatalErrorEndsWithANonZeroExitCode)
{
    ProgramHome home;
    {
        // The inner block ends the registry object before the program starts on the same file.
        TRegistry reg(RegistryHivePaths{UserHive(home), QString()});
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quarn"), true));
        reg.WriteInteger(QStringLiteral("Master Channel List"), 5);
    }
    const ProgramResult run = RunProgram(home, {QStringLiteral("/x")});
    // Checked by its beginning only, as the message may go on with details of the error.
    EXPECT_TRUE(run.HasStart(QStringLiteral("prompt [Quarn KVR Manager 1.7.0.0] A fatal error has occurred, the "
                                            "application will be terminated.")))
        << run.Text();
    // Code 1 sets a fatal error apart from a normal end with 0 and from the batch runs, which end
    // with -1 and are seen as 255.
    EXPECT_EQ(run.exitCode, 1) << run.Text();
    EXPECT_TRUE(run.Has(QStringLiteral("exit code 1"))) << run.Text();
}

} // namespace
