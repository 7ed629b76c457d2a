/*
 * Exercises the registry accessor on its two SQLite-backed hives, the user's and the machine's,
 * from single reads and writes up to two processes writing at once. Most tests run on the
 * FreshHives fixture, write through one accessor and check through another, so that what is
 * compared has gone through the file. Machine keys are set up with CMachineHiveWriter, because a
 * plain TRegistry may only read that hive. Where a refusal or a lock matters, the tests also look
 * at the file from outside, by its bytes, its mode, its folder or a raw SQLite connection.
 */
#include "platform/registry.h"
#include "tests/platform/registry_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

using kvrtest::FreshHives;
using kvrtest::RunSql;
using kvrtest::WriteFile;

namespace {

// The writer of a hive: the accessor for the user's, the administration entry
// for the machine's.
std::unique_ptr<TRegistry> WriterFor(HKEY root)
{
    std::unique_ptr<TRegistry> reg;
    if (root == HKEY_LOCAL_MACHINE)
        reg = std::make_unique<CMachineHiveWriter>();
    else
        reg = std::make_unique<TRegistry>();
    // The root comes before any OpenKey, since changing it closes the open key.
    reg->SetRootKey(root);
    return reg;
}

// Each TEST_P on this fixture runs once for every root key listed in the instantiation below.
class BothHives : public FreshHives, public ::testing::WithParamInterface<HKEY> {};

} // namespace

TEST_P(BothHives, OpenCreateReadWriteEnumerateDelete)
{
    const HKEY root = GetParam();
    {
        auto reg = WriterFor(root);
        EXPECT_FALSE(reg->OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", false)) << "missing key opened";
        ASSERT_TRUE(reg->OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true));
        // The path is reported without the leading backslash that marked it as absolute.
        EXPECT_EQ(reg->CurrentPath(), "Software\\Quarn\\KVR Manager\\1.7");
        reg->WriteInteger("Left", -12);
        // The literal is split before the C because C is a hex digit and would otherwise be read
        // as part of the \xB0 escape.
        reg->WriteString("Title", QString::fromUtf8("80\xC2\xB0" "C"));
        // The length is given because the first byte is zero and would end the data at once if it
        // were taken as a C string.
        reg->WriteBinaryData("Stamp", QByteArray("\x00\x01\xFF", 3));
        reg->WriteBinaryData("Empty", QByteArray());
        reg->WriteBool("Grid", true);
        ASSERT_TRUE(reg->OpenKey("\\Software\\Quarn\\Directories", true));
        ASSERT_TRUE(reg->OpenKey("\\Software\\Quarn\\Dash Preferences", true));
    }

    // A second accessor sees everything, whatever the letter case of the names.
    TRegistry reg;
    reg.SetRootKey(root);
    reg.SetAccess(KEY_READ);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\quarn\\kvr manager\\1.7", false));
    struct Case { const char* name; TRegDataType type; int size; };
    // Sizes are in bytes. The title has 4 characters, which with a terminator at 2 bytes each
    // gives (4 + 1) * 2 = 10. A boolean is stored as a 4-byte integer. An empty value has size 0
    // and still exists; only a missing one gives -1.
    const Case cases[] = {
        {"left", rdInteger, 4},
        {"TITLE", rdString, 10},
        {"stamp", rdBinary, 3},
        {"Empty", rdBinary, 0},
        {"grid", rdInteger, 4},
        {"Missing", rdUnknown, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reg.GetDataType(c.name), c.type) << c.name;
        EXPECT_EQ(reg.GetDataSize(c.name), c.size) << c.name;
        EXPECT_EQ(reg.ValueExists(c.name), c.type != rdUnknown) << c.name;
    }
    EXPECT_EQ(reg.ReadInteger("LEFT"), -12);
    EXPECT_EQ(reg.ReadString("title"), QString::fromUtf8("80\xC2\xB0" "C"));
    EXPECT_EQ(reg.ReadBinaryData("STAMP"), QByteArray("\x00\x01\xFF", 3));
    EXPECT_TRUE(reg.ReadBinaryData("empty").isEmpty());
    EXPECT_TRUE(reg.ReadBool("Grid"));
    // Values are listed in the order they were first written, with the spelling used then,
    // although this accessor asked for them in other letter cases.
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"Left", "Title", "Stamp", "Empty", "Grid"}));

    ASSERT_TRUE(reg.OpenKey("\\software\\QUARN", false));
    // Keys are listed by name, not by creation: KVR Manager was made first and comes last.
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Dash Preferences", "Directories", "KVR Manager"}));
    EXPECT_TRUE(reg.KeyExists("kvr manager\\1.7"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\Quarn\\Directories"));
    // A relative name is looked up directly below the open key, and 1.7 lies one level further
    // down, under KVR Manager.
    EXPECT_FALSE(reg.KeyExists("1.7"));

    // Deleting goes through the hive's writer.
    auto writer = WriterFor(root);
    ASSERT_TRUE(writer->OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", false));
    EXPECT_TRUE(writer->DeleteValue("TITLE"));
    // DeleteValue reports whether it removed something, so a second call on the same name gives
    // false.
    EXPECT_FALSE(writer->DeleteValue("Title"));
    EXPECT_FALSE(writer->ValueExists("Title"));
    EXPECT_EQ(writer->GetValueNames(), (QStringList{"Left", "Stamp", "Empty", "Grid"}));
    // The branch goes as a whole, including the subkey 1.7 that this writer has open.
    EXPECT_TRUE(writer->DeleteKey("\\software\\quarn\\kvr manager"));
    EXPECT_FALSE(writer->DeleteKey("\\Software\\Quarn\\KVR Manager"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quarn\\KVR Manager\\1.7"));
    // This accessor opened its key before the deletion and still sees the current list without
    // reopening.
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Dash Preferences", "Directories"}));
}

INSTANTIATE_TEST_SUITE_P(Registry, BothHives, ::testing::Values(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE),
                         [](const ::testing::TestParamInfo<HKEY>& info) {
                             return info.param == HKEY_CURRENT_USER ? "User" : "Machine";
                         });

using RegistryAccessor = FreshHives;

// A path or name that matches an existing one except for letter case reaches the existing entry:
// FLAGS overwrites the value of Flags with 2, and the listing goes on showing Flags.
TEST_F(RegistryAccessor, NamesKeepTheirFirstSpelling)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn", true));
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\QUARN\\Sub", true));
    reg.WriteInteger("Flags", 1);
    reg.WriteInteger("FLAGS", 2);
    EXPECT_EQ(reg.GetValueNames(), QStringList{"Flags"});
    EXPECT_EQ(reg.ReadInteger("flags"), 2);
    ASSERT_TRUE(reg.OpenKey("\\software", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Quarn"});
    ASSERT_TRUE(reg.OpenKey("Quarn", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{"Sub"});
}

// The stored type decides, not whether the content could be converted: the text "12" and the four
// bytes 0C 00 00 00 are both refused as integers. A missing value raises too, except for
// ReadString, which returns an empty string.
TEST_F(RegistryAccessor, ReadsOfMissingOrMistypedValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn", true));
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    reg.WriteBinaryData("Bytes", QByteArray("\x0C\0\0\0", 4));

    struct Case { const char* name; std::function<void()> read; };
    const Case raising[] = {
        {"text read as integer", [&] { reg.ReadInteger("Text"); }},
        {"bytes read as integer", [&] { reg.ReadInteger("Bytes"); }},
        {"missing integer", [&] { reg.ReadInteger("Nothing"); }},
        {"missing boolean", [&] { reg.ReadBool("Nothing"); }},
        {"integer read as text", [&] { reg.ReadString("Number"); }},
        {"text read as bytes", [&] { reg.ReadBinaryData("Text"); }},
        {"missing bytes", [&] { reg.ReadBinaryData("Nothing"); }},
    };
    for (const Case& c : raising)
        EXPECT_THROW(c.read(), ERegistryException) << c.name;

    // The failure is a user-facing Exception naming the value.
    try {
        reg.ReadInteger("Text");
        // Reached only if the read did not throw; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("'Text'")) << e.Message().toStdString();
    }
    EXPECT_EQ(reg.ReadString("Nothing"), QString());

    // With no key open, reads and writes raise, while the question whether a value exists is
    // simply answered with false.
    reg.CloseKey();
    EXPECT_THROW(reg.ReadInteger("Number"), ERegistryException);
    EXPECT_THROW(reg.WriteInteger("Number", 1), ERegistryException);
    EXPECT_FALSE(reg.ValueExists("Number"));
}

TEST_F(RegistryAccessor, IntegersKeepAll32Bits)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn", true));
    // All values go to one name in turn, so each read must return the latest write. The cast makes
    // the unsigned constant an int, since the elements of such a list must share one type; it
    // becomes -2147483648.
    for (const int value : {0, 1, -1, 0x7FFFFFFF, int(0x80000000u), 0xF003F}) {
        reg.WriteInteger("Value", value);
        EXPECT_EQ(reg.ReadInteger("Value"), value);
    }
}

TEST_F(RegistryAccessor, RelativePathsAndFailedOpens)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Discovery\\2.0", true));
    // Opened without create: making Discovery\2.0 has made its parent as well.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Discovery", false));
    // A failed relative open leaves the accessor where it was, so the next
    // name is tried from the same key.
    EXPECT_FALSE(reg.OpenKey("3.0", false));
    EXPECT_TRUE(reg.HasOpenKey());
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quarn\\Discovery");
    ASSERT_TRUE(reg.OpenKey("2.0", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quarn\\Discovery\\2.0");

    // Relative to the root when no key is open; empty names between "\" are skipped.
    reg.CloseKey();
    EXPECT_FALSE(reg.HasOpenKey());
    // The doubled and the trailing backslash yield empty names, which leaves Software\Quarn.
    ASSERT_TRUE(reg.OpenKey("Software\\\\Quarn\\", false));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quarn");

    // Changing the root closes the key.
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.HasOpenKey());
    // The key was made in the user's hive, and the accessor now looks in the machine's.
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quarn"));
}

// The rights are taken when a key is opened and stay with it. SetAccess therefore has no effect on
// the key already open, and the same path has to be opened again before a write succeeds.
TEST_F(RegistryAccessor, AccessRightsOfTheOpenKey)
{
    TRegistry reg(KEY_READ);
    // The user may create keys whatever the rights asked for, but not write through them.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn", true));
    EXPECT_THROW(reg.WriteInteger("Value", 1), ERegistryException);
    EXPECT_THROW(reg.WriteString("Value", "x"), ERegistryException);
    EXPECT_THROW(reg.WriteBinaryData("Value", "x"), ERegistryException);

    reg.SetAccess(KEY_ALL_ACCESS);
    EXPECT_THROW(reg.WriteInteger("Value", 1), ERegistryException) << "the open key keeps its rights";
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn", false));
    reg.WriteInteger("Value", 1);

    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Quarn"));
    // OpenKeyReadOnly also changes the accessor's own access setting, so later opens through it
    // are read-only until SetAccess is called.
    EXPECT_EQ(reg.Access(), KEY_READ);
    EXPECT_EQ(reg.ReadInteger("Value"), 1);
    // A refused delete returns false, unlike a refused write, which raises.
    EXPECT_FALSE(reg.DeleteValue("Value"));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\Quarn\\Missing"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quarn\\Missing")) << "a read-only open created a key";

    TRegistry writeOnly(KEY_WRITE);
    ASSERT_TRUE(writeOnly.OpenKey("\\Software\\Quarn", false));
    EXPECT_THROW(writeOnly.ReadInteger("Value"), ERegistryException);
    // Without the right to read, a value read raises but a listing just comes back empty, although
    // the key has been opened.
    EXPECT_TRUE(writeOnly.GetKeyNames().isEmpty());
}

TEST_F(RegistryAccessor, MachineHiveIsReadOnlyThroughTheAccessor)
{
    {
        // The block ends the writer before the file's bytes are taken for the comparison.
        CMachineHiveWriter admin;
        admin.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(admin.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true));
        admin.WriteString("Install Version", "1.7.0");
    }
    const QByteArray before = [&] {
        QFile file(Paths().machine);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The lambda returns an empty array if the file cannot be opened, and comparing against that
    // would prove nothing about the hive.
    ASSERT_FALSE(before.isEmpty());

    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.SetAccess(KEY_ALL_ACCESS);
    EXPECT_FALSE(reg.OpenKey("\\Software\\Quarn\\Other", true));
    // Create on a key that is there counts as a plain open, even with full access asked for; the
    // refusal comes with the first write.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true)) << "an existing key opens";
    EXPECT_EQ(reg.ReadString("Install Version"), "1.7.0");
    EXPECT_THROW(reg.WriteString("Install Version", "9"), ERegistryException);
    EXPECT_THROW(reg.WriteInteger("New", 1), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue("Install Version"));
    EXPECT_FALSE(reg.DeleteKey("\\Software\\Quarn"));
    EXPECT_EQ(reg.ReadString("Install Version"), "1.7.0");

    QFile file(Paths().machine);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused calls must leave the file the same byte for byte, not merely keep its values
    // readable.
    EXPECT_EQ(file.readAll(), before);
}

// A machine hive that is missing or cannot be read has no keys, but a key
// asked for with create only to be read opens empty, so that readers of
// machine settings go on with none; nothing is created.
TEST_F(RegistryAccessor, MachineHiveThatIsMissingOrUnreadableReadsAsEmpty)
{
    const QString file = Paths().machine;
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"folder", [&] { QDir().mkpath(file); }},
        {"pipe, which an open would wait on for ever",
         [&] {
             // mkfifo does not make the folders above the pipe.
             QDir().mkpath(QFileInfo(file).path());
             ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         }},
        {"random bytes", [&] { WriteFile(file, QByteArray(3000, '\x5A')); }},
        {"empty database", [&] { RunSql(file, "PRAGMA user_version=0"); }},
        {"other tables", [&] { RunSql(file, "CREATE TABLE keys(a); CREATE TABLE other(b)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the folder, so nothing left by the previous one remains and the
        // missing case has neither file nor folder.
        QDir(QFileInfo(file).path()).removeRecursively();
        c.make();
        const QDir folder(QFileInfo(file).path());
        // QDir leaves pipes out of a listing unless System is given, and the pipe case would then
        // look like an empty folder.
        const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
        const QStringList before = folder.entryList(all);

        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.SetAccess(KEY_READ);
        EXPECT_FALSE(reg.KeyExists("\\Software"));
        EXPECT_FALSE(reg.OpenKey("\\Software\\Quarn", false)) << "a key opened without create";
        // Opens although the hive has nothing to offer, because only KEY_READ was asked for. The
        // same call without create failed just above, and with KEY_ALL_ACCESS it fails below.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true));
        EXPECT_FALSE(reg.ValueExists("Install Version"));
        EXPECT_EQ(reg.ReadString("Install Version"), QString());
        EXPECT_THROW(reg.ReadInteger("Flags"), ERegistryException);
        EXPECT_TRUE(reg.GetKeyNames().isEmpty());
        EXPECT_TRUE(reg.GetValueNames().isEmpty());
        // One that would be written does not open: there is nowhere to write.
        reg.SetAccess(KEY_ALL_ACCESS);
        EXPECT_FALSE(reg.OpenKey("\\Software\\Quarn", true));

        const QStringList after = folder.entryList(all);
        EXPECT_EQ(after, before) << "reading created or changed files";
        // The listing is empty only in the missing case, where the folder must not have been made
        // either.
        if (before.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).path())) << "reading created the folder";
        }
    }

    // A sound machine hive without the key still refuses it.
    QDir(QFileInfo(file).path()).removeRecursively();
    {
        CMachineHiveWriter admin;
        admin.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(admin.OpenKey("\\Software\\Quarn", true));
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Contrast with the loop above: once the hive can be read, asking with create no longer hides
    // that a key is missing.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Quarn\\KVR Manager", true));
    EXPECT_TRUE(reg.OpenKey("\\Software\\Quarn", true));
}

TEST_F(RegistryAccessor, DeleteKeyTakesOnlyItsOwnBranch)
{
    TRegistry reg;
    // The neighbours all begin like Quarn or differ in its last letter. Space and 2 sort before
    // the backslash that separates keys, and ] is the character right after it, so a match on the
    // bare prefix, or a range ending one character too far, would delete one of them.
    for (const char* key : {"\\A\\Quarn\\Sub\\Deep", "\\A\\Quarn2", "\\A\\Quarn]", "\\A\\Quarn Two", "\\A\\Quarm"}) {
        ASSERT_TRUE(reg.OpenKey(key, true)) << key;
        reg.WriteInteger("Marker", 1);
    }
    ASSERT_TRUE(reg.OpenKey("\\A\\Quarn", false));
    // The key itself gets a value too, so the deletion has values to remove at the top and at the
    // bottom of the branch.
    reg.WriteInteger("Marker", 1);
    EXPECT_TRUE(reg.DeleteKey("\\A\\Quarn"));
    ASSERT_TRUE(reg.OpenKey("\\A", false));
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Quarm", "Quarn Two", "Quarn2", "Quarn]"}));
    for (const char* key : {"Quarm", "Quarn Two", "Quarn2", "Quarn]"}) {
        ASSERT_TRUE(reg.OpenKey(QString("\\A\\") + key, false)) << key;
        EXPECT_EQ(reg.ReadInteger("Marker"), 1) << key;
    }
    // Recreating the key finds none of the old values.
    ASSERT_TRUE(reg.OpenKey("\\A\\Quarn\\Sub\\Deep", true));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
}

TEST_F(RegistryAccessor, WriteIntoAKeyDeletedMeanwhileFails)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Gone", true));
    TRegistry other;
    ASSERT_TRUE(other.DeleteKey("\\Software\\Quarn\\Gone"));
    // The accessor still holds the key as open, so the write itself has to notice that the key is
    // gone, and must fail rather than create it anew.
    EXPECT_THROW(reg.WriteInteger("Value", 1), ERegistryException);
    EXPECT_FALSE(other.KeyExists("\\Software\\Quarn\\Gone")) << "the write brought the key back";
}

// Opening a key that is there, for writing, takes no write lock: it goes on
// while another connection holds one (a Send's mark written on its own
// thread), where taking one would wait for it.
TEST_F(RegistryAccessor, OpeningAKeyThatIsThereWaitsForNoWriter)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\There", true));
        reg.WriteInteger("Value", 7);
    }
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Paths().user).constData(), &writer), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before anything is written, while other
    // connections may still read.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey("\\Software\\Quarn\\There", true));
        EXPECT_EQ(reg.ReadInteger("Value"), 7);
    }
    // The lock has to go before the next step, because creating a key does need to write.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    // A key that is not there is still made.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\There\\New", true));
    TRegistry other;
    EXPECT_TRUE(other.KeyExists("\\Software\\Quarn\\There\\New"));
}

TEST_F(RegistryAccessor, ExplicitHivesIgnoreTheDefaults)
{
    QTemporaryDir dir;
    const RegistryHivePaths own{dir.filePath("u.db"), dir.filePath("m.db")};
    TRegistry reg(own);
    ASSERT_TRUE(reg.OpenKey("\\Own", true));
    reg.WriteInteger("Value", 5);
    TRegistry defaults;
    // The default hives must not show the key, and a second accessor on the same pair of files
    // must, which places the value in the given file.
    EXPECT_FALSE(defaults.KeyExists("\\Own"));
    TRegistry again(own);
    ASSERT_TRUE(again.OpenKey("\\Own", false));
    EXPECT_EQ(again.ReadInteger("Value"), 5);
}

// The steps build on one another: first neither file exists and the system path is returned, then
// only the shipped one, then both. The order of the WriteFile calls is what makes each expectation
// hold.
TEST(RegistryHivePathsTest, MachineFileIsTheSystemsElseTheOneInstalledWithTheProgram)
{
    QTemporaryDir dir;
    const QString system = dir.filePath("etc/registry.db");
    const QString data = dir.filePath("share/kvrmanager");
    const QString shipped = data + "/machine-settings.db";
    EXPECT_EQ(MachineHiveFile(system, data), system) << "neither is there";
    kvrtest::WriteFile(shipped, "shipped");
    EXPECT_EQ(MachineHiveFile(system, data), shipped);
    // A trailing slash on the data folder must not end up doubled in the result.
    EXPECT_EQ(MachineHiveFile(system, data + "/"), shipped);
    kvrtest::WriteFile(system, "system");
    EXPECT_EQ(MachineHiveFile(system, data), system) << "the machine's own settings win";
}

TEST(RegistryHivePathsTest, DefaultsFollowTheEnvironmentAndUserHiveIsPrivate)
{
    // Without the fixture, the paths come from the variables the test run sets. The accessor at
    // the end writes to that hive, so XDG_CONFIG_HOME must point to a place meant for tests.
    const RegistryHivePaths paths = DefaultRegistryHivePaths();
    EXPECT_EQ(paths.user, qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quarn/registry.db");
    EXPECT_EQ(paths.machine, qEnvironmentVariable("KVR_MACHINE_HIVE"));

    {
        QTemporaryDir dir;
        CScopedRegistryHives scope({dir.filePath("a.db"), dir.filePath("b.db")});
        EXPECT_EQ(DefaultRegistryHivePaths().user, dir.filePath("a.db"));
        {
            // Scopes nest: the inner pair applies until its block ends, then the outer pair is
            // back, and after that the defaults from the environment.
            CScopedRegistryHives inner({dir.filePath("c.db"), dir.filePath("d.db")});
            EXPECT_EQ(DefaultRegistryHivePaths().machine, dir.filePath("d.db"));
        }
        EXPECT_EQ(DefaultRegistryHivePaths().machine, dir.filePath("b.db"));
    }
    EXPECT_EQ(DefaultRegistryHivePaths().user, paths.user);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn", true));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(paths.user).constData(), &info), 0);
    // The mask drops the file type bits; what remains must allow the owner to read and write and
    // nobody else anything.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

namespace {

// Runs two writer processes on one key of the hive until both end; with
// twoStores each also opens a second store for every value it writes and
// reads the other's values through it.
void RunTwoWriters(const QString& hive, const QString& key, int count, bool twoStores)
{
    // An ASSERT that fails further down returns early, and the destructors of QProcess then kill
    // whichever writer is still running.
    QProcess first;
    QProcess second;
    QStringList firstArguments{hive, key, "First", QString::number(count)};
    QStringList secondArguments{hive, key, "Second", QString::number(count)};
    if (twoStores) {
        firstArguments << "Second";
        secondArguments << "First";
    }
    first.start(KVR_REGISTRY_WRITER, firstArguments);
    second.start(KVR_REGISTRY_WRITER, secondArguments);
    for (QProcess* writer : {&first, &second}) {
        ASSERT_TRUE(writer->waitForStarted(30000));
        // Both have the key open before either writes.
        while (!writer->canReadLine())
            ASSERT_TRUE(writer->waitForReadyRead(30000)) << writer->readAllStandardError().toStdString();
        ASSERT_EQ(writer->readLine().trimmed(), "ready");
    }
    // QProcess writes only while waiting on that process: hand both their
    // "go" before waiting for either to end, or they run one after the other.
    for (QProcess* writer : {&first, &second}) {
        writer->write("go\n");
        ASSERT_TRUE(writer->waitForBytesWritten(30000));
        // Closing the channel gives the writer the end of its input after the one line.
        writer->closeWriteChannel();
    }
    for (QProcess* writer : {&first, &second}) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
}

void ExpectEveryValue(const QString& key, int count)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    const QStringList names = reg.GetValueNames();
    // With a count of 500 this expects 1000 names, First0 to First499 and Second0 to Second499; a
    // lower number means a write was lost.
    EXPECT_EQ(names.size(), 2 * count);
    for (int i = 0; i < count; ++i) {
        for (const char* prefix : {"First", "Second"}) {
            const QString name = prefix + QString::number(i);
            // Stops at the first missing name, since ReadInteger would raise an exception for it.
            ASSERT_EQ(reg.GetDataType(name), rdInteger) << name.toStdString();
            EXPECT_EQ(reg.ReadInteger(name), i);
        }
    }
}

} // namespace

TEST_F(RegistryAccessor, TwoProcessesWritingTogetherLoseNothing)
{
    constexpr int kCount = 500;
    const QString key = "\\Software\\Quarn\\Concurrent";
    RunTwoWriters(Paths().user, key, kCount, false);
    ExpectEveryValue(key, kCount);
    // Checked apart from the values, because a database can return every row asked for and still
    // be damaged elsewhere.
    EXPECT_EQ(kvrtest::IntegrityOf(Paths().user), "ok");
}

// Each writer keeps a store open while it opens and closes others, as the
// program does; no store of the process may take another's file locks away.
TEST_F(RegistryAccessor, TwoProcessesWithTwoStoresEachLoseNothing)
{
    // POSIX file locks belong to the process: closing any descriptor of a file drops all locks the
    // process holds on it, including those of another store still in use. The extra stores opened
    // for each value give this many chances to happen.
    constexpr int kCount = 500;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The rounds share one hive, so each takes a key of its own; otherwise values from an
        // earlier round could stand in for lost ones.
        const QString key = QStringLiteral("\\Software\\Quarn\\Round %1").arg(round);
        RunTwoWriters(Paths().user, key, kCount, true);
        ExpectEveryValue(key, kCount);
        EXPECT_EQ(kvrtest::IntegrityOf(Paths().user), "ok");
        // A failed check in the helpers does not end this test, so the loop stops here itself
        // instead of repeating the failure in the next round.
        if (HasFailure())
            break;
    }
}
