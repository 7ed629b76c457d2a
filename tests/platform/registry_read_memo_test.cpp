/*
 * Checks that a registry read can be answered from a process-wide memo instead of the database
 * file, and that such an answer gives way as soon as the file changes. The fixture writes a value
 * through TRegistry, waits for the file to fall quiet and reads twice, using the memo's answer
 * count to prove the second read came from it. The tests then change the file through the
 * accessor, through separate SQLite connections and by replacing it, and expect the next read to
 * show the result. Two further tests put the memo's static checks on time stamps and on the file's
 * surroundings to work directly.
 */
#include "platform/registry.h"
#include "platform/registry_read_memo.h"
#include "tests/platform/registry_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <thread>

using kvrtest::FreshHives;
using kvrtest::RunSql;
using kvrtest::WaitUntilQuiet;

namespace {

// The SQL below addresses this key as software\quarn\memo, in lower case and without the leading
// backslash, and the value as setting; change them together.
const QString kKey = QStringLiteral("\\Software\\Quarn\\Memo");
const QString kName = QStringLiteral("Setting");

CRegistryReadMemo& Memo()
{
    return CRegistryReadMemo::Instance();
}

timespec At(std::int64_t ns)
{
    // 10'000'000'123 splits into 10 seconds and 123 nanoseconds. Only non-negative times are
    // passed, so the remainder is a valid tv_nsec.
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// A failed ASSERT here leaves only this function; the calling test goes on.
void Write(int value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger(kName, value);
}

// Returns -1 for a missing value, so tests write only non-negative ones. The key is opened with
// create, so reading a deleted key makes it again.
int Read()
{
    TRegistry reg;
    if (!reg.OpenKey(kKey, true) || !reg.ValueExists(kName))
        return -1;
    return reg.ReadInteger(kName);
}

// A connection of another program's, writing the value as the store does.
void WriteFromOutside(const QString& file, int value)
{
    // An UPDATE of a row that is not there changes nothing and raises no error, so the value has
    // to be written through the accessor first.
    const std::string sql = "UPDATE reg_values SET data = " + std::to_string(value)
        + " WHERE key = 'software\\quarn\\memo' AND fold = 'setting'";
    RunSql(file, sql.c_str());
}

class RegistryReadMemo : public FreshHives {
protected:
    // The value written, the file quiet, and the value read once, so that
    // the next read is answered from what was kept.
    void Kept(int value)
    {
        Write(value);
        ASSERT_TRUE(WaitUntilQuiet(Paths().user));
        ASSERT_EQ(Read(), value);
        // Taken between the two reads, so that only the second can raise it.
        const std::uint64_t answered = Memo().Answered();
        ASSERT_EQ(Read(), value);
        ASSERT_GT(Memo().Answered(), answered) << "the second read opened the file again";
    }
};

} // namespace

TEST(RegistryReadMemoQuiet, OnlyAFileUnchangedForAWhileWithFineStamps)
{
    CRegistryReadMemo::Signature signature;
    signature.changed = At(10'000'000'123);
    const std::int64_t changed = 10'000'000'123;
    // The limit is inclusive: at exactly kQuietNs after the change the file counts as quiet, one
    // nanosecond earlier it does not.
    struct Case {
        const char* what;
        std::int64_t now;
        bool quiet;
    } cases[] = {
        {"just changed", changed + 1'000'000, false},
        {"changed just under the quiet time ago", changed + CRegistryReadMemo::kQuietNs - 1, false},
        {"changed the quiet time ago", changed + CRegistryReadMemo::kQuietNs, true},
        {"changed long ago", changed + 3600'000'000'000, true},
        {"stamped in the future", changed - 1'000'000'000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRegistryReadMemo::QuietAt(signature, At(c.now)), c.quiet) << c.what;

    signature.changed = At(10'000'000'000);
    EXPECT_FALSE(CRegistryReadMemo::QuietAt(signature, At(20'000'000'000))) << "whole-second stamps";
}

TEST_F(RegistryReadMemo, FilesThatAreHeldMissingOrLinksAreNeverTakenAsTheyStand)
{
    const QString file = Paths().user;
    EXPECT_FALSE(CRegistryReadMemo::Unheld(file)) << "missing";
    Write(1);
    EXPECT_TRUE(CRegistryReadMemo::Unheld(file));

    const QString link = file + ".link";
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_FALSE(CRegistryReadMemo::Unheld(link)) << "a link";

    // Made last, because from here on the file itself counts as held. An empty -wal is enough.
    kvrtest::WriteFile(file + "-wal", QByteArray());
    EXPECT_FALSE(CRegistryReadMemo::Unheld(file)) << "a -wal file beside it";
}

TEST_F(RegistryReadMemo, ReadsOfAQuietFileAreKeptAndWritesOfThisProcessAreSeen)
{
    // A file changed moments ago could change again within the same stamp.
    Write(0);
    const auto written = std::chrono::steady_clock::now();
    const std::uint64_t answered = Memo().Answered();
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(Read(), 0);
    // On a slow machine the quiet time may pass before both reads are done, and keeping them would
    // then be right, so the count is compared only if they were quick enough.
    if (std::chrono::steady_clock::now() - written < std::chrono::nanoseconds(CRegistryReadMemo::kQuietNs)) {
        EXPECT_EQ(Memo().Answered(), answered) << "reads of a file changed moments ago were kept";
    }

    Kept(1);
    Write(2);
    EXPECT_EQ(Read(), 2);
    // A value that is not there is kept as missing, and its creation seen.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Other")));
    reg.WriteInteger(QStringLiteral("Other"), 5);
    TRegistry again;
    ASSERT_TRUE(again.OpenKey(kKey, false));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Other")), 5);
}

// What another program does to the file, right after the value was kept,
// is read at once.
TEST_F(RegistryReadMemo, ChangesMadeOutsideAreReadAtOnce)
{
    const QString file = Paths().user;
    const QString copy = file + ".copy";

    SCOPED_TRACE("written by another connection");
    Kept(1);
    WriteFromOutside(file, 2);
    EXPECT_EQ(Read(), 2);

    SCOPED_TRACE("written by a connection that is still open");
    Kept(3);
    // The UPDATE commits by itself, so the new value must show both while this handle is open and
    // after it closes.
    sqlite3* held = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &held), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(held,
                           "UPDATE reg_values SET data = 4 WHERE key = 'software\\quarn\\memo' AND fold = 'setting'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(Read(), 4);
    sqlite3_close(held);
    EXPECT_EQ(Read(), 4);

    SCOPED_TRACE("a copy put back in place");
    // The copy is taken while the value is 4; both steps that bring it back therefore expect 4
    // after a different value was kept.
    ASSERT_TRUE(QFile::copy(file, copy));
    Kept(5);
    {
        // Opening for writing truncates and refills the same file, whereas the rename further down
        // puts a different file under the name. The block closes the target, which flushes it,
        // before the read.
        QFile source(copy);
        QFile target(file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly));
        ASSERT_EQ(target.write(source.readAll()), source.size());
    }
    EXPECT_EQ(Read(), 4);

    SCOPED_TRACE("another file renamed over it");
    Kept(6);
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
    EXPECT_EQ(Read(), 4);

    SCOPED_TRACE("the key deleted");
    Kept(7);
    RunSql(file, "DELETE FROM keys WHERE path = 'software\\quarn\\memo'; DELETE FROM reg_values");
    // Must come before Read(), which would create the key again.
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_EQ(Read(), -1);
}

// A read made while another program changed the file is not kept, though
// the file is quiet again when it is next read.
TEST_F(RegistryReadMemo, ReadsAcrossAChangeAreNotKept)
{
    const QString file = Paths().user;
    Write(1);
    ASSERT_TRUE(WaitUntilQuiet(file));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        // The accessor has read 1 when the file changes under it. Were that 1 kept against the
        // changed file, the last read would return it instead of 2.
        ASSERT_EQ(reg.ReadInteger(kName), 1);
        WriteFromOutside(file, 2);
    }
    ASSERT_TRUE(WaitUntilQuiet(file));
    EXPECT_EQ(Read(), 2);
}
