/*
 * Checks what becomes of a settings file that is damaged, foreign, unreadable, read-only or not a
 * file at all. The tests put such a file in place, call CheckRegistryHives, compare the notices it
 * returns and then open the settings through TRegistry to see how they behave. The check comes
 * before that opening, because its finding decides whether new settings start, the old ones are
 * only read, or empty ones serve for the run. A user's file that cannot serve is moved aside if
 * possible, while the machine's file is reported and stays where it is. Tests that take
 * permissions away run the check inside a WithoutFileOverride scope.
 */
#include "platform/registry_check.h"

#include "platform/registry.h"
#include "tests/platform/registry_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using kvrtest::FileBytes;
using kvrtest::FreshHives;
using kvrtest::RunSql;
using kvrtest::WithoutFileOverride;
using kvrtest::WriteFile;

namespace {

// The names in a folder, for messages that read.
std::string Entries(const QString& folder)
{
    // The System filter makes QDir list pipes and other special files, and Hidden the dot files,
    // so that a stray entry beside the settings shows up in a comparison.
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
        .join(QStringLiteral(", "))
        .toStdString();
}

// A user hive of several pages with values in it, closed, with no side files.
void MakeUserHive()
{
    // The 200 values of 40 characters each are what makes the file large enough to lose content
    // when it is cut in half. The letter follows the index, so "Value 1" holds forty times 'b',
    // which the read-only test reads back.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true));
    for (int i = 0; i < 200; ++i)
        reg.WriteString(QStringLiteral("Value %1").arg(i), QString(40, QLatin1Char('a' + i % 26)));
}

// Works once for each new file: it leaves "Fresh" behind, and a second call would find a value
// where it expects none.
void ExpectNewSettingsWork()
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn", true));
    EXPECT_TRUE(reg.GetValueNames().isEmpty()) << "the new settings are not new";
    reg.WriteInteger("Fresh", 7);
    // A second accessor, opened without leave to create the key, reads the value back, so it must
    // come from the hive and not from the writer.
    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Quarn", false));
    EXPECT_EQ(again.ReadInteger("Fresh"), 7);
}

using UserHiveCheck = FreshHives;

} // namespace

TEST_F(UserHiveCheck, SoundOrMissingFilesNeedNoWord)
{
    EXPECT_TRUE(CheckRegistryHives().isEmpty()) << "missing";
    EXPECT_FALSE(QFileInfo::exists(Paths().user)) << "the check created the settings";
    MakeUserHive();
    // Comparing the bytes shows that the check only reads a sound file.
    const QByteArray before = FileBytes(Paths().user);
    EXPECT_TRUE(CheckRegistryHives().isEmpty()) << "sound";
    EXPECT_EQ(FileBytes(Paths().user), before);
    EXPECT_EQ(UserHiveUseOf(Paths().user), UserHiveUse::Normal);
}

// Each kind of file that cannot serve as settings is moved aside whole, the
// user is told once, and new settings start under the old name.
TEST_F(UserHiveCheck, FilesThatCannotServeAreKeptAsideAndNewSettingsStart)
{
    const QString file = Paths().user;
    const QString folder = QFileInfo(file).path();
    struct Case {
        const char* name;
        // Puts the unusable file in place. It runs after the folder has been removed, so it has to
        // make the folder again where nothing else does.
        std::function<void()> make;
        const char* problem;
        const char* aside;
    };
    const Case cases[] = {
        {"random bytes",
         [&] {
             QByteArray bytes;
             // The formula gives the same bytes in each run. The first is 13, which already
             // differs from the 'S' that an SQLite file starts with.
             for (int i = 0; i < 5000; ++i)
                 bytes += char((i * 7919 + 13) % 251);
             WriteFile(file, bytes);
         },
         "is damaged", "registry.db.damaged"},
        {"truncated",
         [&] {
             MakeUserHive();
             QFile::resize(file, QFileInfo(file).size() / 2);
         },
         "is damaged", "registry.db.damaged"},
        {"cut inside its header",
         [&] {
             MakeUserHive();
             // An SQLite header is 100 bytes long, so 60 bytes end inside it.
             QFile::resize(file, 60);
         },
         "is damaged", "registry.db.damaged"},
        {"another schema",
         [&] { RunSql(file, "CREATE TABLE keys(id INTEGER); INSERT INTO keys VALUES(1);"); },
         "does not hold settings of this program", "registry.db.foreign"},
        {"folder",
         [&] {
             // Makes a folder under the settings file's own name; the file inside shows later that
             // the folder was moved with its content.
             QDir().mkpath(file);
             WriteFile(file + "/inside.txt", "kept");
         },
         "is not a file", "registry.db.not-a-file"},
        {"pipe",
         [&] {
             // mkfifo does not make missing parent folders, so the folder has to be there first.
             QDir().mkpath(folder);
             ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
         },
         "is not a file", "registry.db.not-a-file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away what the case before left, its aside file included. Otherwise the second
        // damaged file would be kept as "registry.db.damaged-2" and the expected name would be
        // wrong.
        QDir(folder).removeRecursively();
        c.make();
        // Only a plain file is read here, since opening a pipe for reading would wait for a
        // writer.
        const QByteArray before = QFileInfo(file).isFile() ? FileBytes(file) : QByteArray();
        const QString aside = QDir(folder).filePath(QString::fromLatin1(c.aside));

        const QStringList notices = CheckRegistryHives();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0], QStringLiteral("The settings file \"%1\" %2.\nIt has been kept as \"%3\", and the "
                                             "program starts with new settings.")
                                  .arg(file, QString::fromLatin1(c.problem), aside));
        const QFileInfo kept(aside);
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // asked as well.
        ASSERT_TRUE(kept.exists() || kept.isSymLink());
        if (kept.isFile()) {
            EXPECT_EQ(FileBytes(aside), before) << "not kept byte for byte";
        }
        if (kept.isDir()) {
            EXPECT_EQ(FileBytes(aside + "/inside.txt"), "kept");
        }
        // This has to be looked at before the new settings are opened, because opening them makes
        // a file under this name again.
        EXPECT_FALSE(QFileInfo::exists(file));
        ExpectNewSettingsWork();
        EXPECT_TRUE(CheckRegistryHives().isEmpty()) << "the new settings were found wanting";
    }
}

TEST_F(UserHiveCheck, AnAsideNameInUseIsNeverReplaced)
{
    const QString file = Paths().user;
    // The first aside name is taken, so the file moved now has to go to "registry.db.damaged-2".
    WriteFile(file + ".damaged", "older damage");
    WriteFile(file, "first damage, long enough to be no database at all");
    const QByteArray damaged = FileBytes(file);
    ASSERT_EQ(CheckRegistryHives().size(), 1);
    EXPECT_EQ(FileBytes(file + ".damaged"), "older damage");
    EXPECT_EQ(FileBytes(file + ".damaged-2"), damaged);
}

// The journal of a damaged file goes with it: left behind, SQLite would
// replay it into the new settings.
TEST_F(UserHiveCheck, SideFilesGoAsideWithTheirFile)
{
    const QString file = Paths().user;
    WriteFile(file, QByteArray(4096, '\x01'));
    WriteFile(file + "-wal", "old journal");
    ASSERT_EQ(CheckRegistryHives().size(), 1);
    // The side file's ending goes after the new name: "registry.db-wal" becomes
    // "registry.db.damaged-wal". That is the name SQLite looks for beside "registry.db.damaged",
    // so the two still belong together.
    EXPECT_EQ(FileBytes(file + ".damaged-wal"), "old journal");
    EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
    ExpectNewSettingsWork();
}

TEST_F(UserHiveCheck, UnreadableFileIsKeptAsideWithTheReason)
{
    const QString file = Paths().user;
    MakeUserHive();
    // The bytes have to be read now, as the next step takes all permissions away.
    const QByteArray before = FileBytes(file);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
    QStringList notices;
    {
        // File permissions do not hold back a user who may override them, such as root, so the
        // check runs inside this scope.
        WithoutFileOverride plainUser;
        notices = CheckRegistryHives();
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(
        QStringLiteral("The settings file \"%1\" cannot be read (Permission denied).\n").arg(file)))
        << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains(file + ".unreadable")) << notices[0].toStdString();
    // Renaming needs rights on the folder and not on the file, so the file could be moved unread.
    // It is made readable again only to compare its bytes.
    QFile::setPermissions(file + ".unreadable", QFileDevice::ReadOwner);
    EXPECT_EQ(FileBytes(file + ".unreadable"), before);
    ExpectNewSettingsWork();
}

// A read-only file, or one in a folder that cannot take its side files, is
// read as it stands: its settings are there, nothing is written to it or
// beside it, and writes are dropped without failing.
TEST_F(UserHiveCheck, ReadOnlyFileIsReadAndNeverWritten)
{
    const QString file = Paths().user;
    const QString folder = QFileInfo(file).path();
    // A folder needs the execute permission to be entered; without it the file inside could not
    // even be opened.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    struct Case {
        const char* name;
        // What loses its write permission: the file itself in one case, its folder in the other.
        QString path;
        QFileDevice::Permissions permissions;
    };
    const Case cases[] = {
        {"read-only file", file, QFileDevice::ReadOwner},
        {"read-only folder", folder, readable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        // The check runs again once the folder is gone, so that the file is in normal use, and not
        // read-only as in the case before, when MakeUserHive writes to it.
        ASSERT_TRUE(CheckRegistryHives().isEmpty()) << "a missing file is used as usual";
        MakeUserHive();
        const QByteArray before = FileBytes(file);
        const std::string entries = Entries(folder);
        ASSERT_TRUE(QFile::setPermissions(c.path, c.permissions));
        {
            WithoutFileOverride plainUser;
            const QStringList notices = CheckRegistryHives();
            ASSERT_EQ(notices.size(), 1);
            EXPECT_EQ(notices[0], QStringLiteral("The settings file \"%1\" is read-only.\nThe program uses the "
                                                 "settings it holds and keeps no changes to them.")
                                      .arg(file));
            EXPECT_EQ(UserHiveUseOf(file), UserHiveUse::ReadOnly);

            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true));
            EXPECT_EQ(reg.ReadString("Value 1"), QString(40, QLatin1Char('b')));
            EXPECT_NO_THROW(reg.WriteString("Value 1", "changed"));
            EXPECT_NO_THROW(reg.WriteInteger("New", 1));
            EXPECT_EQ(reg.ReadString("Value 1"), QString(40, QLatin1Char('b')));
            EXPECT_FALSE(reg.ValueExists("New"));
            // A refused deletion shows in the result, whereas refused writes say nothing.
            EXPECT_FALSE(reg.DeleteKey("\\Software\\Quarn"));
            // A key the program would create opens, empty.
            ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\Directories", true));
            EXPECT_TRUE(reg.GetValueNames().isEmpty());
            EXPECT_NO_THROW(reg.WriteString("Config Files", "/data"));
            // The key was opened as if it had been created, so callers can go on, but it was not
            // added to the hive.
            EXPECT_FALSE(reg.KeyExists("\\Software\\Quarn\\Directories"));
        }
        // Write permission has to come back before the next round, whose removeRecursively could
        // not empty a read-only folder.
        QFile::setPermissions(c.path, readable | QFileDevice::WriteOwner);
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_EQ(Entries(folder), entries) << "files were made beside the settings";
    }
}

TEST_F(UserHiveCheck, DamagedFileThatCannotBeMovedGivesEmptySettingsForTheRun)
{
    const QString file = Paths().user;
    const QString folder = QFileInfo(file).path();
    WriteFile(file, QByteArray(3000, '\x7F'));
    // A rename changes the folder and not the file, so a read-only folder is enough to stop the
    // move while the file can still be read.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        WithoutFileOverride plainUser;
        const QStringList notices = CheckRegistryHives();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0], QStringLiteral("The settings file \"%1\" is damaged, and it could not be moved aside "
                                             "(Permission denied).\nThe program starts with empty settings and "
                                             "keeps no changes to them.")
                                  .arg(file));
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true));
        EXPECT_TRUE(reg.GetValueNames().isEmpty());
        EXPECT_NO_THROW(reg.WriteInteger("Flags", 1));
        EXPECT_FALSE(reg.ValueExists("Flags"));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(FileBytes(file), QByteArray(3000, '\x7F'));
    // Neither an aside copy nor an SQLite side file has appeared.
    EXPECT_EQ(Entries(folder), "registry.db");
}

using MachineHiveCheck = FreshHives;

// A machine hive in WAL mode cannot be read the usual way from a folder
// where its reader cannot make the side files.
TEST_F(MachineHiveCheck, WalModeFileInAReadOnlyFolderIsRead)
{
    const QString file = Paths().machine;
    const QString folder = QFileInfo(file).path();
    {
        // The scope closes the writer's connection before the journal mode is changed.
        CMachineHiveWriter admin;
        admin.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(admin.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", true));
        admin.WriteString("Install Version", "1.7.3");
    }
    // WAL mode is recorded in the database file and outlasts this connection. Its close removes
    // the side files, as the next line confirms, so a later reader would have to make them again.
    RunSql(file, "PRAGMA journal_mode=WAL");
    ASSERT_EQ(Entries(folder), "registry.db");
    // Nobody keeps write permission on the folder, so no -wal or -shm file can be made in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther));
    {
        WithoutFileOverride plainUser;
        EXPECT_TRUE(CheckRegistryHives().isEmpty());
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quarn\\KVR Manager\\1.7", false));
        EXPECT_EQ(reg.ReadString("Install Version"), "1.7.3");
    }
    // Gives write permission back so that the folder can be removed afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(MachineHiveCheck, FileThatCannotBeReadIsReportedAndLeftAlone)
{
    const QString file = Paths().machine;
    WriteFile(file, QByteArray(2048, '\x33'));
    const QStringList notices = CheckRegistryHives();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("The machine settings file \"%1\" is damaged.\nThe program goes on without "
                                         "the settings of the machine.")
                              .arg(file));
    EXPECT_EQ(FileBytes(file), QByteArray(2048, '\x33'));
    EXPECT_EQ(Entries(QFileInfo(file).path()), "registry.db");
}
