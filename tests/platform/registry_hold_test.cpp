/*
 * Checks how CRegistryHold keeps one connection to the settings file open for the accessors of a
 * thread, and when their writes reach the disk. The tests watch this from outside in two ways: the
 * -wal file shows whether a connection is open, and UnsyncedWrites, an SQLite layer registered as
 * the default, counts files with writes not yet synced. Write and Read use a new accessor on each
 * call, so an opening that lasts from one call to the next is the work of the hold. UnsyncedWrites
 * has to be made before the connections it counts and has to outlive them.
 */
#include "platform/registry.h"
#include "platform/registry_hold.h"
#include "platform/registry_read_memo.h"
#include "tests/platform/registry_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using kvrtest::FreshHives;

namespace {

const QString kKey = QStringLiteral("\\Software\\Quarn\\Hold");

void Write(const QString& name, int value)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger(name, value);
}

int Read(const QString& name)
{
    TRegistry reg;
    // A missing key and a missing value both give -1, so the tests write only values that differ
    // from it.
    if (!reg.OpenKey(kKey, false) || !reg.ValueExists(name))
        return -1;
    return reg.ReadInteger(name);
}

// The -wal file beside the settings file: made when a connection opens the
// file and removed when the last one closes it.
std::optional<ino_t> SideFile(const QString& file)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(file + "-wal").constData(), &info) != 0)
        return std::nullopt;
    // The inode number says more than whether the file exists: it lets a test compare the file
    // found at two moments.
    return info.st_ino;
}

class RegistryHold : public FreshHives {};

// While alive, SQLite's files are opened through a layer over its default
// one that counts the files written since their last sync.
class UnsyncedWrites {
public:
    UnsyncedWrites()
    {
        // A null name asks for SQLite's default layer. Its table is copied, so apart from xOpen
        // the calls made on m_vfs run the real layer's functions.
        s_real = sqlite3_vfs_find(nullptr);
        m_vfs = *s_real;
        m_vfs.zName = "unsynced-writes";
        // SQLite sets aside szOsFile bytes for each file it opens, so the size covers this File
        // and the real layer's own file behind it.
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        m_vfs.xOpen = &Open;
        // The 1 makes this layer the default for connections opened from now on; those already
        // open keep the layer they have.
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~UnsyncedWrites()
    {
        // The real layer becomes the default again before this one is taken out. SQLite must not
        // keep the address of m_vfs once the object is gone, and the connections opened through it
        // have to be closed by then.
        sqlite3_vfs_register(s_real, 1);
        sqlite3_vfs_unregister(&m_vfs);
    }
    // SQLite holds the address of m_vfs, so the object cannot be copied or moved.
    UnsyncedWrites(const UnsyncedWrites&) = delete;
    UnsyncedWrites& operator=(const UnsyncedWrites&) = delete;

    // Counts files and not writes: three writes to one file with no sync between them count as 1.
    static int Files() { return s_unsynced; }

private:
    struct File {
        // Has to be the first member, because the sqlite3_file pointers SQLite passes in are cast
        // back to File.
        sqlite3_file base;
        sqlite3_file* real;
        bool unsynced;
    };
    static void Synced(sqlite3_file* file)
    {
        auto* counted = reinterpret_cast<File*>(file);
        // Only a file that was counted is taken off, so two syncs in a row do not push the count
        // below zero.
        if (counted->unsynced)
            --s_unsynced;
        counted->unsynced = false;
    }
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* counted = reinterpret_cast<File*>(file);
        // The real layer's file starts right behind this one, in the room that szOsFile asked for.
        counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
        counted->unsynced = false;
        const int rc = s_real->xOpen(s_real, name, counted->real, flags, outFlags);
        // SQLite calls xClose even after a failed open if pMethods is set. It is therefore set
        // only when the real layer has set its own, and stays null otherwise.
        counted->base.pMethods = nullptr;
        if (counted->real->pMethods) {
            s_methods = Forwarding(*counted->real->pMethods);
            counted->base.pMethods = &s_methods;
        }
        return rc;
    }

    static sqlite3_io_methods Forwarding(const sqlite3_io_methods& real)
    {
        // The copy keeps iVersion, which tells SQLite how many of the entries it may use. The
        // function pointers are then all replaced, because the real ones expect the real layer's
        // file and not this wrapper.
        sqlite3_io_methods m = real;
        // A file closed with writes not synced stays counted.
        m.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); };
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            auto* counted = reinterpret_cast<File*>(f);
            // A file counts once until its next sync, however many writes it takes.
            if (!counted->unsynced)
                ++s_unsynced;
            counted->unsynced = true;
            return Real(f)->pMethods->xWrite(Real(f), b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
        m.xSync = [](sqlite3_file* f, int flags) {
            Synced(f);
            return Real(f)->pMethods->xSync(Real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
        m.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
        m.xShmMap = [](sqlite3_file* f, int i, int n, int w, void volatile** p) {
            return Real(f)->pMethods->xShmMap(Real(f), i, n, w, p);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); };
        m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); };
        return m;
    }

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_io_methods s_methods{};
    // The file callbacks get no pointer to the object, so what they share is static and only one
    // UnsyncedWrites may be alive at a time. The count is atomic because a connection may be used
    // or closed on another thread.
    static inline std::atomic<int> s_unsynced{0};
};

} // namespace

TEST_F(RegistryHold, AccessorsOnTheThreadShareOneOpeningAndItsWritesReachTheFileAtTheEnd)
{
    const QString file = Paths().user;
    Write(QStringLiteral("Before"), 1);
    ASSERT_FALSE(SideFile(file)) << "an accessor's close removes the side file";
    {
        CRegistryHold hold;
        Write(QStringLiteral("First"), 2);
        const std::optional<ino_t> opened = SideFile(file);
        ASSERT_TRUE(opened) << "the hold keeps the file open";
        Write(QStringLiteral("Second"), 3);
        EXPECT_EQ(SideFile(file), opened) << "the second accessor opened the file again";
        EXPECT_EQ(Read(QStringLiteral("Before")), 1);
        EXPECT_EQ(Read(QStringLiteral("First")), 2);

        // Another thread opens its own connection and sees what was committed.
        int seen = 0;
        std::thread other([&] {
            seen = Read(QStringLiteral("Second"));
            Write(QStringLiteral("Other"), 4);
        });
        // After the join the plain int can be read without a lock.
        other.join();
        EXPECT_EQ(seen, 3);
        // The other thread's close leaves the -wal file in place, since the held connection is
        // still open.
        EXPECT_EQ(SideFile(file), opened);
    }
    EXPECT_FALSE(SideFile(file)) << "the end of the hold closes the file";
    for (const auto& [name, value] : {std::pair{"Before", 1}, {"First", 2}, {"Second", 3}, {"Other", 4}})
        EXPECT_EQ(Read(QString::fromLatin1(name)), value) << name;
    EXPECT_EQ(kvrtest::IntegrityOf(file), QStringLiteral("ok"));
}

// Each change under a hold is on the disk when its write returns, as when
// its accessor closed the file.
TEST_F(RegistryHold, EachChangeIsSyncedAsItIsMade)
{
    // Written before the layer is in place, so the counts below concern changes to a file and key
    // that already exist.
    Write(QStringLiteral("Before"), 0);
    UnsyncedWrites unsynced;
    Write(QStringLiteral("Alone"), 1);
    EXPECT_EQ(UnsyncedWrites::Files(), 0) << "an accessor's close syncs what it wrote";
    {
        CRegistryHold hold;
        // "Mark" is written twice with different values, because writing the value already there
        // would change nothing and prove nothing.
        for (const auto& [name, value] : {std::pair{"Mark", 2}, {"Later", 3}, {"Mark", 4}}) {
            Write(QString::fromLatin1(name), value);
            EXPECT_EQ(UnsyncedWrites::Files(), 0) << name << " " << value << " was not synced as it was made";
        }
    }
    EXPECT_EQ(UnsyncedWrites::Files(), 0) << "the end of the hold left writes unsynced";
    EXPECT_EQ(Read(QStringLiteral("Later")), 3);
    EXPECT_EQ(Read(QStringLiteral("Mark")), 4);
}

// After SyncAtEnd the writes wait for the hold's end to reach the disk; what
// was written before stays synced, and the end leaves nothing unsynced.
TEST_F(RegistryHold, ChangesAfterSyncAtEndAreSyncedWhenTheHoldEnds)
{
    Write(QStringLiteral("Before"), 0);
    UnsyncedWrites unsynced;
    int value = 0;
    // The two rounds cover both orders: a file already open when SyncAtEnd is called, and one
    // opened only by the writes after it. The first round writes 11, 12 and 13, the second 22 and
    // 23.
    for (const bool openedFirst : {true, false}) {
        // New values each time: a write of the value there changes nothing.
        value += 10;
        SCOPED_TRACE(openedFirst ? "file opened before" : "file opened after");
        {
            CRegistryHold hold;
            if (openedFirst) {
                Write(QStringLiteral("Mark"), value + 1);
                EXPECT_EQ(UnsyncedWrites::Files(), 0) << "the mark was not synced as it was made";
            }
            hold.SyncAtEnd();
            Write(QStringLiteral("Crc"), value + 2);
            Write(QStringLiteral("Finished"), value + 3);
            // Only more than zero is asked for, as the number of files a write touches is up to
            // SQLite.
            EXPECT_GT(UnsyncedWrites::Files(), 0) << "the writes after SyncAtEnd were synced each";
            EXPECT_EQ(Read(QStringLiteral("Crc")), value + 2);
        }
        EXPECT_EQ(UnsyncedWrites::Files(), 0) << "the end of the hold left writes unsynced";
        EXPECT_EQ(Read(QStringLiteral("Finished")), value + 3);
    }
    // The next hold syncs each change again.
    CRegistryHold hold;
    // Value is 20 after the two rounds, so this writes 24, a real change from the 11 that the
    // first round left.
    Write(QStringLiteral("Mark"), value + 4);
    EXPECT_EQ(UnsyncedWrites::Files(), 0) << "the next hold did not sync its change";
    EXPECT_EQ(kvrtest::IntegrityOf(Paths().user), QStringLiteral("ok"));
}

// A hold whose close is left to a thread of its own ends with its changes
// committed, seen by a reader at once; once the close is done they are on
// the disk, also when a reader kept the file open through it (the close
// then leaves the -wal for the reader's side).
TEST_F(RegistryHold, AClosingLeftToItsOwnThreadSyncsEveryChange)
{
    const QString file = Paths().user;
    Write(QStringLiteral("Before"), 0);
    UnsyncedWrites unsynced;
    for (const bool readerOpen : {false, true}) {
        SCOPED_TRACE(readerOpen ? "a reader open through the close" : "no reader");
        // Each round has values of its own, so a read cannot be satisfied by what the round before
        // left.
        const int value = readerOpen ? 20 : 10;
        sqlite3* reader = nullptr;
        {
            CRegistryHold hold;
            hold.SyncAtEnd();
            hold.CloseAfterEnd();
            Write(QStringLiteral("Crc"), value + 1);
            Write(QStringLiteral("Finished"), value + 2);
            if (readerOpen) {
                ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &reader, SQLITE_OPEN_READONLY, nullptr),
                          SQLITE_OK);
                // Opening alone reads nothing from the database. The query makes the reader take
                // part in the WAL, so that the hold's connection is not the last one when it
                // closes.
                ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM keys", nullptr, nullptr, nullptr), SQLITE_OK);
            }
        }
        // These reads come before the wait on purpose: the values have to be visible even if the
        // closing thread is still at work.
        EXPECT_EQ(Read(QStringLiteral("Crc")), value + 1);
        EXPECT_EQ(Read(QStringLiteral("Finished")), value + 2);
        // Without this wait the count could be taken in the middle of the close.
        CRegistryHold::WaitForCloses();
        EXPECT_EQ(UnsyncedWrites::Files(), 0) << "the close left writes unsynced";
        if (reader) {
            EXPECT_TRUE(SideFile(file)) << "the reader did not keep the file open";
            sqlite3_close(reader);
        }
    }
    // The next writer's close writes back what the reader's kept.
    Write(QStringLiteral("After"), 30);
    EXPECT_FALSE(SideFile(file));
    EXPECT_EQ(UnsyncedWrites::Files(), 0);
    // The values 21 and 22 come from the second round, which starts from 20.
    for (const auto& [name, value] : {std::pair{"Crc", 21}, {"Finished", 22}, {"After", 30}})
        EXPECT_EQ(Read(QString::fromLatin1(name)), value) << name;
    EXPECT_EQ(kvrtest::IntegrityOf(file), QStringLiteral("ok"));
}

TEST_F(RegistryHold, WhatWasKeptOfAReadBeforeTheHoldGivesWayToItsWrites)
{
    const QString file = Paths().user;
    Write(QStringLiteral("Value"), 1);
    // Lets the write just made settle, since the test depends on the next read being kept.
    ASSERT_TRUE(kvrtest::WaitUntilQuiet(file)) << "the file never became quiet";
    ASSERT_EQ(Read(QStringLiteral("Value")), 1);
    // The first read fills the memo, and the counter growing over the second shows that the memo
    // answered it. Without this proof the last check would pass even if nothing had been kept.
    const std::uint64_t answered = CRegistryReadMemo::Instance().Answered();
    ASSERT_EQ(Read(QStringLiteral("Value")), 1);
    ASSERT_GT(CRegistryReadMemo::Instance().Answered(), answered) << "the read was not kept";

    CRegistryHold hold;
    Write(QStringLiteral("Value"), 2);
    EXPECT_EQ(Read(QStringLiteral("Value")), 2);
}

TEST_F(RegistryHold, NestedHoldsShareTheOutermostOneAndAnAccessorMayOutliveIt)
{
    const QString file = Paths().user;
    {
        CRegistryHold outer;
        Write(QStringLiteral("Outer"), 1);
        const std::optional<ino_t> opened = SideFile(file);
        {
            CRegistryHold inner;
            Write(QStringLiteral("Inner"), 2);
        }
        ASSERT_TRUE(opened);
        // The inner hold has ended by now, yet the same -wal file is there.
        EXPECT_EQ(SideFile(file), opened) << "the end of an inner hold closed the outer one's file";
    }
    EXPECT_FALSE(SideFile(file));

    // The connection lives on with the accessor that still uses it.
    auto reg = std::make_unique<TRegistry>();
    {
        CRegistryHold hold;
        // The accessor gets its connection while the hold is alive and keeps it after the scope
        // ends.
        ASSERT_TRUE(reg->OpenKey(kKey, true));
    }
    reg->WriteInteger(QStringLiteral("Late"), 3);
    // The accessor was the last user of the connection, so its end closes the file and the -wal
    // file goes.
    reg.reset();
    EXPECT_FALSE(SideFile(file));
    for (const auto& [name, value] : {std::pair{"Outer", 1}, {"Inner", 2}, {"Late", 3}})
        EXPECT_EQ(Read(QString::fromLatin1(name)), value) << name;
}

TEST_F(RegistryHold, AHiveOfAnotherFileOpensItsOwn)
{
    const QString file = Paths().user;
    const QString other = file + ".other";
    CRegistryHold hold;
    Write(QStringLiteral("Here"), 1);
    {
        // The same thread under the same hold, but with another path for the user hive, so the
        // held connection must not be used: "Here" is not found in it.
        TRegistry reg(RegistryHivePaths{other, Paths().machine});
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteInteger(QStringLiteral("There"), 2);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("There")), 2);
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Here")));
    }
    // The other file closes with its accessor although the hold goes on, while the first file
    // stays open.
    EXPECT_FALSE(SideFile(other)) << "the other file was held";
    EXPECT_TRUE(SideFile(file));
}
