#include "foundation/named_directories.h"

#include "foundation/file_utils.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/paths.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

std::string Ansi(const QString& text)
{
    return UnicodeToAnsi(text);
}

// Fresh hives and a fresh home folder (so a fresh Documents folder) per test.
class NamedDirectories : public ::testing::Test {
protected:
    NamedDirectories()
        : m_root(QFileInfo(m_dir.path()).canonicalFilePath()),
          m_scope({m_root + "/user.db", m_root + "/machine.db"}),
          m_oldHome(qgetenv("HOME"))
    {
        QDir().mkpath(m_root + "/home");
        qputenv("HOME", QFile::encodeName(m_root + "/home"));
    }
    ~NamedDirectories() override { qputenv("HOME", m_oldHome); }

    std::string At(const char* relative) const { return Ansi(m_root + relative); }
    std::string Documents() const { return Ansi(m_root + "/home/Documents"); }

    static void WriteValue(HKEY root, const char* key, const char* name, const QString& value)
    {
        std::unique_ptr<TRegistry> reg;
        if (root == HKEY_LOCAL_MACHINE)
            reg = std::make_unique<CMachineHiveWriter>();
        else
            reg = std::make_unique<TRegistry>();
        reg->SetRootKey(root);
        ASSERT_TRUE(reg->OpenKey(key, true));
        reg->WriteString(name, value);
    }
    static QString ReadUserValue(const char* key, const char* name)
    {
        TRegistry reg;
        return reg.OpenKey(key, false) ? reg.ReadString(name) : QString("(no key)");
    }

    QTemporaryDir m_dir;
    QString m_root;
    CScopedRegistryHives m_scope;
    QByteArray m_oldHome;
};

const char* const kVendorDirectories = "\\Software\\Quarn\\Directories";
const char* const kAppDirectories = "\\Software\\Quarn\\KVR Manager\\1.7\\Directories";

} // namespace

TEST_F(NamedDirectories, DefaultsWithoutRegistryValues)
{
    ASSERT_EQ(GetDocumentsDirectory(), Documents());
    EXPECT_EQ(GetNamedDirectory(UserChannelFilesDir, false), "");
    EXPECT_FALSE(QFileInfo::exists(m_root + "/home/Documents/Quarn")) << "created a folder without a path";

    EXPECT_EQ(GetNamedDirectory(UserChannelFilesDir, true), Documents() + "/Quarn/Channels");
    EXPECT_TRUE(QFileInfo(m_root + "/home/Documents/Quarn/Channels").isDir());
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "User Channel Files"), "") << "the default was stored";
}

// Key files live in the credentials folder: it is made the user's alone,
// and one that others can look into is closed to them.
TEST_F(NamedDirectories, CredentialsFolderIsTheUsersAlone)
{
    const auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(NativePath(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    const std::string made = GetNamedDirectory(CredentialsDir, true);
    ASSERT_EQ(made, Documents() + "/Quarn/Credentials");
    EXPECT_EQ(mode(made), 0700u);

    ASSERT_EQ(::chmod(NativePath(made).constData(), 0755), 0);
    EXPECT_EQ(GetNamedDirectory(CredentialsDir, true), made);
    EXPECT_EQ(mode(made), 0700u) << "an open folder is closed";

    // One the user chose elsewhere, there already, is closed too.
    const std::string chosen = At("/keys");
    ASSERT_TRUE(QDir().mkpath(AnsiToUnicode(chosen)));
    ASSERT_EQ(::chmod(NativePath(chosen).constData(), 0775), 0);
    ASSERT_TRUE(SetNamedDirectory(CredentialsDir, chosen));
    EXPECT_EQ(GetNamedDirectory(CredentialsDir, true), chosen);
    EXPECT_EQ(mode(chosen), 0700u);
}

TEST_F(NamedDirectories, DefaultTemplates)
{
    struct Case { int row; std::string expected; };
    const Case cases[] = {
        {MasterChannelFilesDir, ProgramDataFolder()},
        {KvrConfigFilesDir, Documents() + "/Quarn/KVR/Config"},
        {KvrConfigFromDashBackupsDir, Documents() + "/Quarn/KVR/Config/From KVR Backups"},
        {QuarnLoggingSetupFilesDir, GetProgramFilesDirectory() + "/Quarn/Dash/Logging Setup"},
        {ConfigurationTemplatesDir, ProgramDataFolder() + "/Templates"},
        // Log images are the user's alone: never the shared temporary folder.
        {LoggingImagesDir, Ansi(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)) +
                               "/Quarn/Logging Images"},
        {CredentialsDir, Documents() + "/Quarn/Credentials"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDefaultDirectory(c.row), c.expected) << c.row;

    EXPECT_TRUE(EndsWithPathDelimiter(GetTempDirectory()));
    EXPECT_EQ(GetTempDirectory(), Ansi(QDir::tempPath()) + "/");
    EXPECT_FALSE(EndsWithPathDelimiter(GetProgramFilesDirectory()));
    // The shared files sit beside the program's bin folder.
    EXPECT_EQ(GetProgramFilesDirectory(),
              Ansi(QFileInfo(AnsiToUnicode(GetApplicationDirectory()) + "..").canonicalFilePath() + "/share"));
    for (int row = 0; row < NamedDirectoryCount; ++row) {
        EXPECT_EQ(GetDefaultDirectory(row).find("<<"), std::string::npos) << row;
        EXPECT_TRUE(IsAbsolutePath(GetDefaultDirectory(row))) << row;
    }
}

TEST_F(NamedDirectories, MacrosAreReplacedEverywhereInOrder)
{
    EXPECT_EQ(ExpandPathMacros("<<USERDIR>>|<<TEMPDIR>>|<<USERDIR>>"),
              Documents() + "|" + GetTempDirectory() + "|" + Documents());
    EXPECT_EQ(ExpandPathMacros("<<APPDIR>>x<<PROGRAMFILES>>"),
              ProgramDataFolder() + "x" + GetProgramFilesDirectory());
    EXPECT_EQ(ExpandPathMacros("<<OTHER>>/plain"), "<<OTHER>>/plain");
}

TEST_F(NamedDirectories, UserChoiceThenMachineChoice)
{
    const std::string userChoice = At("/user-choice");
    const std::string machineChoice = At("/machine-choice");
    WriteValue(HKEY_LOCAL_MACHINE, kVendorDirectories, "Calibration Tables", AnsiToUnicode(machineChoice));
    EXPECT_EQ(GetNamedDirectory(CalibrationTablesDir, false), machineChoice);
    EXPECT_TRUE(DirectoryExists(machineChoice));

    WriteValue(HKEY_CURRENT_USER, kVendorDirectories, "Calibration Tables", "");
    EXPECT_EQ(GetNamedDirectory(CalibrationTablesDir, true), machineChoice) << "an empty user value";

    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kVendorDirectories, false));
        reg.WriteInteger("Calibration Tables", 5);
    }
    EXPECT_EQ(GetNamedDirectory(CalibrationTablesDir, true), machineChoice) << "an unreadable user value";

    ASSERT_TRUE(SetNamedDirectory(CalibrationTablesDir, userChoice));
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "Calibration Tables"), AnsiToUnicode(userChoice));
    EXPECT_EQ(GetNamedDirectory(CalibrationTablesDir, true), userChoice);
    EXPECT_TRUE(DirectoryExists(userChoice));

    // Rows of the application key keep their values there.
    ASSERT_TRUE(SetNamedDirectory(QuarnKvrConfigFilesDir, userChoice));
    EXPECT_EQ(ReadUserValue(kAppDirectories, "Quarn KVR Config Files"), AnsiToUnicode(userChoice));
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "Quarn KVR Config Files"), "");
    std::string read;
    EXPECT_TRUE(ReadUserNamedDirectory(QuarnKvrConfigFilesDir, read));
    EXPECT_EQ(read, userChoice);
    EXPECT_FALSE(ReadMachineNamedDirectory(QuarnKvrConfigFilesDir, read));
}

TEST_F(NamedDirectories, FolderThatCannotBeCreatedGivesDocuments)
{
    QFile file(m_root + "/plain-file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(SetNamedDirectory(TrackMapsDir, At("/plain-file/Track Maps")));
    EXPECT_EQ(GetNamedDirectory(TrackMapsDir, true), Documents());
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "Track Maps"), AnsiToUnicode(At("/plain-file/Track Maps")))
        << "the fallback is not stored";
}

TEST_F(NamedDirectories, SettingWithoutAnAccessibleKeyFails)
{
    QTemporaryDir dir;
    CScopedRegistryHives inaccessible({dir.path(), dir.filePath("machine.db")});
    EXPECT_FALSE(SetNamedDirectory(CalibrationTablesDir, At("/x")));
    EXPECT_EQ(GetNamedDirectory(CalibrationTablesDir, true), Documents() + "/Quarn/Calibration Tables");
}

class RelocateConfig : public NamedDirectories {
protected:
    void SetUp() override
    {
        for (const char* folder : {"/stick", "/sys/block/sdz/sdz1", "/sys/block/sda/sda1"})
            ASSERT_TRUE(QDir().mkpath(m_root + folder));
        Write("/sys/block/sdz/removable", "1\n");
        Write("/sys/block/sda/removable", "0\n");
        Write("/mounts", "/dev/sda1 / ext4 rw 0 0\n/dev/sdz1 " + QFile::encodeName(m_root) + "/stick vfat rw 0 0\n");
        m_mounts = MountTable::Load(m_root + "/mounts", m_root + "/sys/block");
    }

    void Write(const QString& relative, const QByteArray& bytes)
    {
        QFile file(m_root + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    MountTable m_mounts;
};

TEST_F(RelocateConfig, RefusedForRelativeOrRemovableFolders)
{
    const std::string before = GetConfigDirectory();
    EXPECT_FALSE(RelocateConfigDirectory("Work", m_mounts));
    EXPECT_FALSE(RelocateConfigDirectory(At("/stick/Work"), m_mounts));
    EXPECT_EQ(GetConfigDirectory(), before);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kVendorDirectories, true));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_root + "/stick/Work"));
}

TEST_F(RelocateConfig, MovesTheFolderAndItsBackupFolders)
{
    const std::string work = At("/Work");
    ASSERT_TRUE(RelocateConfigDirectory(work, m_mounts));
    EXPECT_EQ(GetConfigDirectory(), work);
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "KVR Config Files"), AnsiToUnicode(work));
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "KVR Config Save Backups"), AnsiToUnicode(work + "/Save Backups"));
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "KVR Config From Dash Backups"),
              AnsiToUnicode(work + "/From KVR Backups"));
    EXPECT_TRUE(DirectoryExists(work + "/Save Backups"));
    EXPECT_TRUE(DirectoryExists(work + "/From KVR Backups"));
    EXPECT_EQ(GetNamedDirectory(KvrConfigFilesDir, false), work);

    // Backup folders keep their own last names when moved again.
    ASSERT_TRUE(SetNamedDirectory(KvrConfigSaveBackupsDir, At("/Elsewhere/My Saves")));
    ASSERT_TRUE(RelocateConfigDirectory(At("/Work2"), m_mounts));
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "KVR Config Save Backups"), AnsiToUnicode(At("/Work2/My Saves")));
    EXPECT_TRUE(DirectoryExists(At("/Work2/My Saves")));
}

TEST_F(RelocateConfig, FailsWhenABackupFolderCannotBeMade)
{
    Write("/blocked", "");
    EXPECT_FALSE(RelocateConfigDirectory(At("/blocked"), m_mounts));
    // What was done before the failure stays done.
    EXPECT_EQ(ReadUserValue(kVendorDirectories, "KVR Config Files"), AnsiToUnicode(At("/blocked")));
    EXPECT_EQ(GetConfigDirectory(), At("/blocked"));
}
