#include "service/context/machine_settings.h"
#include "service/crash/version_info.h"
#include "service/files/module_paths.h"

#include "tests/service/support/child_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <optional>

using namespace qrn;
using namespace std::chrono_literals;

namespace {

constexpr std::int64_t kRegSz = 1;
constexpr std::int64_t kRegDword = 4;

// A machine settings file as the main program's settings store lays it out.
class MachineSettings {
public:
    explicit MachineSettings(const QString& file) : m_file(file)
    {
        QDir().mkpath(QFileInfo(file).path());
        sqlite3_open(QFile::encodeName(file).constData(), &m_db);
        Exec("CREATE TABLE keys(path TEXT PRIMARY KEY, parent TEXT NOT NULL, name TEXT NOT NULL) WITHOUT ROWID;"
             "CREATE TABLE reg_values(key TEXT NOT NULL, fold TEXT NOT NULL, name TEXT NOT NULL,"
             " type INTEGER NOT NULL, data, UNIQUE(key, fold));"
             "INSERT INTO keys VALUES('software', '', 'Software'), ('software\\quarn', 'software', 'Quarn'),"
             " ('software\\quarn\\discovery', 'software\\quarn', 'Discovery');");
    }
    ~MachineSettings() { sqlite3_close(m_db); }

    void SetDword(const char* name, std::int64_t value) { Set(name, kRegDword, std::to_string(value)); }
    void SetText(const char* name, const char* text) { Set(name, kRegSz, std::string("'") + text + "'"); }

private:
    void Set(const char* name, std::int64_t type, const std::string& data)
    {
        std::string folded = name;
        for (char& c : folded)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        Exec("INSERT INTO reg_values VALUES('software\\quarn\\discovery', '" + folded + "', '" + name + "', " +
             std::to_string(type) + ", " + data + ");");
    }
    void Exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK); }

    QString m_file;
    sqlite3* m_db = nullptr;
};

QString MachineFile()
{
    return qEnvironmentVariable("KVR_MACHINE_HIVE");
}

class CrashReportTest : public ::testing::Test {
protected:
    void TearDown() override { QFile::remove(MachineFile()); }

    // Runs the child in a folder of its own; the report lands there.
    qrntest::RunResult RunChild(const char* mode)
    {
        m_result = qrntest::RunProgram(QStringLiteral(QRN_CRASH_CHILD), {QString::fromLatin1(mode)},
                                       qrntest::ChildEnvironment(m_dir.path()), 60s, m_dir.path());
        return m_result;
    }
    QString Report() const { return m_dir.filePath(QStringLiteral("qrn_service_crash_child.dmp")); }
    QString ReportText() const
    {
        QFile file(Report());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    qrntest::RunResult m_result;
};

TEST_F(CrashReportTest, AFaultWritesOneReportBesideTheProgramAndDiesOfTheSignal)
{
    qrntest::CChildProcess child(QStringLiteral(QRN_CRASH_CHILD), {QStringLiteral("segv")},
                                 qrntest::ChildEnvironment(m_dir.path()), m_dir.path());
    ASSERT_TRUE(child.WaitForExit(60s));
    EXPECT_FALSE(child.ExitedNormally());
    EXPECT_EQ(child.TermSignal(), SIGSEGV);
    const QString report = ReportText();
    EXPECT_TRUE(report.startsWith("Signal 11 (SIGSEGV) at address 0x0\nBacktrace:\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("qrn_service_crash_child")) << report.toStdString(); // a frame of the program
    const QString error = child.StandardError();
    EXPECT_EQ(error.count("Application Error\n"), 1) << error.toStdString();
    EXPECT_TRUE(error.contains("An error report has been created at: \n\n" + Report() + "\n\n")) << error.toStdString();
}

TEST_F(CrashReportTest, EnableDumpDecides)
{
    struct Case {
        const char* what;
        std::optional<std::int64_t> dword;
        const char* text;
        bool written;
    };
    for (const Case& c : {Case{"no settings file", std::nullopt, nullptr, true},
                          Case{"absent", std::nullopt, "", true}, Case{"0", 0, nullptr, false},
                          Case{"1", 1, nullptr, true}, Case{"stored as text", std::nullopt, "0", true}}) {
        QFile::remove(Report());
        QFile::remove(MachineFile());
        if (c.dword || c.text) {
            MachineSettings settings(MachineFile());
            if (c.dword)
                settings.SetDword("EnableDump", *c.dword);
            else if (*c.text)
                settings.SetText("EnableDump", c.text);
        }
        qrntest::CChildProcess child(QStringLiteral(QRN_CRASH_CHILD), {QStringLiteral("segv")},
                                     qrntest::ChildEnvironment(m_dir.path()), m_dir.path());
        ASSERT_TRUE(child.WaitForExit(60s)) << c.what;
        EXPECT_EQ(child.TermSignal(), SIGSEGV) << c.what;
        EXPECT_EQ(QFileInfo::exists(Report()), c.written) << c.what;
        EXPECT_EQ(child.StandardError().contains("Application Error"), c.written) << c.what;
    }
    // Reading the settings never makes a file.
    QFile::remove(MachineFile());
    RunChild("report-path");
    EXPECT_FALSE(QFileInfo::exists(MachineFile()));
}

TEST_F(CrashReportTest, ASecondFaultAddsNothing)
{
    qrntest::CChildProcess child(QStringLiteral(QRN_CRASH_CHILD), {QStringLiteral("second-fault")},
                                 qrntest::ChildEnvironment(m_dir.path()), m_dir.path());
    ASSERT_TRUE(child.WaitForExit(60s));
    EXPECT_EQ(child.TermSignal(), SIGSEGV);
    const QString report = ReportText();
    EXPECT_TRUE(report.startsWith("Signal 4 (SIGILL) at address 0x1234\n")) << report.toStdString();
    EXPECT_FALSE(report.contains("SIGSEGV"));
    EXPECT_EQ(child.CountInError("Application Error"), 1);
}

TEST_F(CrashReportTest, AnAbortIsReportedToo)
{
    qrntest::CChildProcess child(QStringLiteral(QRN_CRASH_CHILD), {QStringLiteral("abort")},
                                 qrntest::ChildEnvironment(m_dir.path()), m_dir.path());
    ASSERT_TRUE(child.WaitForExit(60s));
    EXPECT_EQ(child.TermSignal(), SIGABRT);
    EXPECT_TRUE(ReportText().startsWith("Signal 6 (SIGABRT)")) << ReportText().toStdString();
}

TEST_F(CrashReportTest, ThePathIsSettledAtStartInTheCurrentFolder)
{
    const qrntest::RunResult result = RunChild("report-path");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, Report() + "\n1\n");
}

TEST(MachineSettingsTest, ReadsOnlyDwordsOfTheKeyWhateverTheCase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("registry.db");
    EXPECT_FALSE(ReadMachineDword(file.toStdString(), L"Software\\Quarn\\Discovery", L"EnableDump"));
    EXPECT_FALSE(QFileInfo::exists(file));
    {
        MachineSettings settings(file);
        settings.SetDword("EnableDump", 7);
        settings.SetText("Name", "text");
    }
    EXPECT_EQ(ReadMachineDword(file.toStdString(), L"software\\QUARN\\Discovery", L"enabledump"), 7u);
    EXPECT_FALSE(ReadMachineDword(file.toStdString(), L"Software\\Quarn\\Discovery", L"Name"));
    EXPECT_FALSE(ReadMachineDword(file.toStdString(), L"Software\\Quarn", L"EnableDump"));
    EXPECT_FALSE(ReadMachineDword(dir.path().toStdString(), L"Software\\Quarn\\Discovery", L"EnableDump"));
}

TEST(VersionInfoTest, TheProgramHasItsTextsOtherFilesNone)
{
    const CVersionInfo own;
    EXPECT_EQ(own.GetProductName(), L"Quarn Discovery");
    EXPECT_EQ(own.GetFileVersion(), QStringLiteral(QRN_PROJECT_VERSION).toStdWString());
    EXPECT_EQ(own.GetModulePath(), GetModulePath().Text());
    EXPECT_EQ(own.GetValue(L"ProductName"), L"Quarn Discovery");
    EXPECT_EQ(own.GetValue(L"NoSuchValue"), L"");
    EXPECT_EQ(CVersionInfo(GetModulePath()).GetFileVersion(), own.GetFileVersion());

    const CVersionInfo other(CFilePath(L"/bin/sh"));
    for (const std::wstring* text :
         {&other.GetCompanyName(), &other.GetProductDescription(), &other.GetFileVersion(),
          &other.GetFileDescription(), &other.GetProductName(), &other.GetLegalCopyright(),
          &other.GetInternalName(), &other.GetOriginalFileName(), &other.GetModulePath()})
        EXPECT_EQ(*text, L"");
    EXPECT_EQ(CVersionInfo(CFilePath(L"/no/such/file")).GetProductName(), L"");
}

} // namespace
