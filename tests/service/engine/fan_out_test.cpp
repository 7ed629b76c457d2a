// The fan-outs of device events and log lines, and the discovery log file.
#include "service/engine/discovery_events.h"
#include "service/engine/discovery_log.h"
#include "service/files/module_paths.h"
#include "tests/service/engine/fake_backend.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

using namespace qrn;

namespace {

TEST(EventFanOutTest, EverySinkInOrderOncePerRegistration)
{
    // The first recorder is registered twice around the second, so one event must reach it twice
    // and the second once. Take empties the recorders between steps, which leaves only the event
    // after the removal for the last checks.
    CDiscoveryEvents events;
    qrntest::CEventRecorder first, second;
    // No sink: dropped without a trace.
    events.OnDeviceAdded("_t._udp", "none");
    events.AddSink(&first);
    events.AddSink(&second);
    events.AddSink(&first);
    events.OnDeviceLocationAdded("_t._udp", "dev", "1:0");
    EXPECT_EQ(first.Take(), (std::vector<std::string>{"location-added _t._udp dev 1:0",
                                                      "location-added _t._udp dev 1:0"}));
    EXPECT_EQ(second.Take(), (std::vector<std::string>{"location-added _t._udp dev 1:0"}));
    // One removal takes both entries; an unknown sink changes nothing.
    events.RemoveSink(&first);
    qrntest::CEventRecorder stranger;
    events.RemoveSink(&stranger);
    events.OnDeviceRemoved("_t._udp", "dev");
    EXPECT_TRUE(first.Take().empty());
    EXPECT_EQ(second.Take(), (std::vector<std::string>{"removed _t._udp dev"}));
}

TEST(LogFanOutTest, LinesReachEachSinkWithTheirLevel)
{
    qrntest::CLogRecorder sink;
    // The null sink goes in first: a fan-out that kept it would call through it at the next line
    // logged.
    AddDiscoveryLogSink(nullptr);
    AddDiscoveryLogSink(&sink);
    AddDiscoveryLogSink(&sink);
    DiscoveryLogFunction(2, "a notice");
    DiscoveryWarning("warned %d", 7);
    // The sink list outlives this test and the sink does not, so it has to be taken out before the
    // test returns. One removal ends both registrations: two lines times two gives the four
    // entries, and "unheard" adds none.
    RemoveDiscoveryLogSink(&sink);
    DiscoveryLogFunction(0, "unheard");
    EXPECT_EQ(sink.Lines(), (std::vector<std::pair<std::int32_t, std::string>>{
                                {2, "a notice"}, {2, "a notice"}, {1, "warned 7"}, {1, "warned 7"}}));
}

class DiscoveryLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Log files go to the temporary directory, so a directory of the test's own keeps other
        // programs' files out of the listings.
        m_saved = qgetenv("TMPDIR");
        setenv("TMPDIR", QFile::encodeName(m_dir.path()).constData(), 1);
    }
    void TearDown() override
    {
        // The log is closed while its directory still exists, and the switch for log files is put
        // back because one test turns it off for the whole process.
        CloseDiscoveryLog();
        SetDiscoveryLogFiles(true);
        if (m_saved.isEmpty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_saved.constData(), 1);
    }
    static std::tm When()
    {
        std::tm time{};
        time.tm_mday = 17;
        // Months count from 0, so 11 is December, and years from 1900. The whole gives the stamp
        // 20261217-014125.
        time.tm_mon = 11;
        time.tm_year = 2026 - 1900;
        time.tm_hour = 1;
        time.tm_min = 41;
        time.tm_sec = 25;
        return time;
    }
    // The suffix goes before the extension: "-2" gives a name ending in -20261217-014125-2.log.
    QString Expected(const QString& suffix = QString()) const
    {
        return m_dir.filePath(QString::fromStdWString(GetModulePath().GetFileName(false)) + "-20261217-014125" + suffix +
                              ".log");
    }
    static QString Read(const QString& path)
    {
        QFile file(path);
        // A file that can't be opened reads as empty, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QByteArray m_saved;
};

TEST_F(DiscoveryLogTest, NamedAfterTheProgramAndTheTimeAndStartedWithItsPath)
{
    ASSERT_TRUE(OpenDiscoveryLog(When()));
    EXPECT_EQ(QString::fromStdString(DiscoveryLogPath()), Expected());
    DiscoveryLogFunction(3, "second line");
    // Closed before the file is read, so both lines are in it. Closing also empties the path, as
    // the last check shows.
    CloseDiscoveryLog();
    EXPECT_EQ(Read(Expected()), "Discovery Log Started (" + Expected() + ")\nsecond line\n");
    // Neither the group nor others may read the log.
    EXPECT_EQ(QFileInfo(Expected()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_EQ(DiscoveryLogPath(), "");
}

TEST_F(DiscoveryLogTest, APlantedLinkIsNotFollowed)
{
    const QString victim = m_dir.filePath("victim");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    // The link takes the name the log would have, so the open must move on to "-2". The victim's
    // unchanged text shows that nothing was written or cut through the link.
    ASSERT_TRUE(QFile::link(victim, Expected()));
    ASSERT_TRUE(OpenDiscoveryLog(When()));
    EXPECT_EQ(QString::fromStdString(DiscoveryLogPath()), Expected("-2"));
    CloseDiscoveryLog();
    EXPECT_EQ(Read(victim), "keep");
    EXPECT_TRUE(Read(Expected("-2")).startsWith("Discovery Log Started (" + Expected("-2") + ")\n"));
    // A third start in the same second takes the next name.
    ASSERT_TRUE(OpenDiscoveryLog(When()));
    EXPECT_EQ(QString::fromStdString(DiscoveryLogPath()), Expected("-3"));
}

TEST_F(DiscoveryLogTest, TheNewestTenOfTheProgramsLogsStayAndNothingElseGoes)
{
    const QString program = QString::fromStdWString(GetModulePath().GetFileName(false));
    const auto touch = [this](const QString& name) {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly);
    };
    // Twelve older starts, in an order that is not the order of their names.
    QStringList older;
    // Days are padded to two digits, so 3 gives -20261203-080000.log and sorting by name is
    // sorting by age.
    for (int day : {3, 1, 12, 5, 7, 2, 9, 11, 4, 10, 6, 8})
        older << program + QStringLiteral("-202612%1-080000.log").arg(day, 2, 10, QLatin1Char('0'));
    for (const QString& name : older)
        ASSERT_TRUE(touch(name));
    // Not the program's logs, or not files: kept whatever their age.
    const QStringList others = {program + "-2026120-080000.log", "other-20261201-080000.log", program + "171226014125.log",
                                program + "-20261201-080000.txt"};
    // Each name misses the pattern in its own way: a date of seven digits, another program, no
    // dashes, another extension.
    for (const QString& name : others)
        ASSERT_TRUE(touch(name));
    // This directory and the link below have fitting names older than every real log, so they
    // would go first if the name alone decided.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(program + "-20261130-080000.log"));
    ASSERT_TRUE(QFile::link(m_dir.filePath(others[1]), m_dir.filePath(program + "-20261129-080000.log")));

    ASSERT_TRUE(OpenDiscoveryLog(When()));
    QStringList kept;
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot))
        kept << name;
    QStringList expected = others;
    expected << program + "-20261130-080000.log" << program + "-20261129-080000.log" << QFileInfo(Expected()).fileName();
    older.sort();
    // Sorted, the twelve start with the oldest. With ten kept, mid(12 - 9) skips days 01 to 03 and
    // leaves 04 to 12.
    expected << older.mid(older.size() - (kLogFilesKept - 1)); // the newest nine and the new one
    kept.sort();
    expected.sort();
    EXPECT_EQ(kept, expected);
}

TEST_F(DiscoveryLogTest, WithoutLogFilesNoFileIsMadeAndLinesStillGoOut)
{
    // With files switched off, opening still succeeds but gives no path, and a line logged
    // afterwards makes no file either.
    SetDiscoveryLogFiles(false);
    ASSERT_TRUE(OpenDiscoveryLog(When()));
    EXPECT_EQ(DiscoveryLogPath(), "");
    DiscoveryLogFunction(3, "a line");
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

} // namespace
