#include "config/config_backups.h"

#include "foundation/named_directories.h"
#include "platform/paths.h"
#include "tests/config/config_test_files.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <string>

using configtest::CTestFolder;

namespace {

std::string Numbered(const std::string& title, int number, const std::string& ext = ".K17")
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return title + " - " + digits + ext;
}

TEST(ConfigBackupName, NumbersOneAboveTheHighestOfThatTitleAndVersion)
{
    CTestFolder folder;
    const std::string source = "/elsewhere/Race 1.K17";
    EXPECT_EQ(BuildConfigBackupName(source, folder.Path(), "K17"), folder.File("Race 1 - 000.K17"));

    for (int i = 0; i <= 6; ++i)
        folder.Put(Numbered("Race 1", i), "x");
    // Other titles and other versions keep their own numbers.
    folder.Put(Numbered("Race 10", 50), "x");
    folder.Put(Numbered("Race 1", 90, ".K16"), "x");
    EXPECT_EQ(BuildConfigBackupName(source, folder.Path(), "K17"), folder.File("Race 1 - 007.K17"));
    EXPECT_EQ(BuildConfigBackupName(source, folder.Path(), "K16"), folder.File("Race 1 - 091.K16"));

    folder.Put(Numbered("Race 1", 999), "x");
    EXPECT_EQ(BuildConfigBackupName(source, folder.Path(), "K17"), folder.File("Race 1 - 1000.K17"));
}

TEST(ConfigBackupName, TrimsTheTitleAndNamesAnEmptyOne)
{
    CTestFolder folder;
    EXPECT_EQ(BuildConfigBackupName("/cfg/  Qualifying .K17", folder.Path(), "K17"),
              folder.File("Qualifying - 000.K17"));
    EXPECT_EQ(BuildConfigBackupName("/cfg/.K17", folder.Path(), "K17"), folder.File("No Name - 000.K17"));
    EXPECT_EQ(BuildConfigBackupName("", folder.Path(), "R56"), folder.File("No Name - 000.R56"));
}

TEST(ConfigBackupName, CreatesAMissingFolderAndUsesTheNamedFolders)
{
    CTestFolder folder;
    const std::string missing = folder.File("deeper/still");
    EXPECT_EQ(BuildConfigBackupName("Race.K17", missing, "K17"), missing + "/Race - 000.K17");
    EXPECT_TRUE(DirectoryExists(missing));

    const std::string save = GetConfigSaveBackupName("/cfg/Race.K17", "K17");
    const std::string device = GetConfigDeviceBackupName("/cfg/Race.K17", "K17");
    EXPECT_EQ(save, GetNamedDirectory(KvrConfigSaveBackupsDir, true) + "/Race - 000.K17");
    EXPECT_EQ(device, GetNamedDirectory(KvrConfigFromDashBackupsDir, true) + "/Race - 000.K17");
    EXPECT_NE(save, device);
    EXPECT_TRUE(DirectoryExists(GetNamedDirectory(KvrConfigSaveBackupsDir, true)));
    EXPECT_TRUE(DirectoryExists(GetNamedDirectory(KvrConfigFromDashBackupsDir, true)));
}

class ConfigBackupPrune : public testing::Test {
protected:
    // Read-only backups 000 to count-1, each a minute newer than the one before.
    void PutBackups(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string name = Numbered("Race 1", i);
            folder.Put(name, "backup", m_start.addSecs(60 * (i + 1)));
            folder.SetReadOnly(name, true);
        }
    }

    int ReadOnlyCount() const
    {
        const auto names = folder.Names();
        return static_cast<int>(std::count_if(names.begin(), names.end(),
                                              [&](const std::string& n) { return folder.IsReadOnly(n); }));
    }

    CTestFolder folder;
    QDateTime m_start = QDateTime::fromSecsSinceEpoch(1700000000);
};

TEST_F(ConfigBackupPrune, TheHundredAndFirstRemovesTheOldestReadOnlyBackup)
{
    PutBackups(100);
    // The oldest backup is not the first by name.
    folder.SetReadOnly(Numbered("Race 1", 50), false);
    folder.Put(Numbered("Race 1", 50), "backup", m_start.addSecs(30));
    folder.SetReadOnly(Numbered("Race 1", 50), true);
    // Older than every backup, but writable or not a backup name: never removed.
    folder.Put("Race 1 - 500.K17", "mine", m_start);
    folder.Put("notes.txt", "mine", m_start);
    folder.SetReadOnly("notes.txt", true);
    folder.Put("Odd - 001.K1X", "mine", m_start);
    folder.SetReadOnly("Odd - 001.K1X", true);
    PruneConfigBackups(folder.Path(), "K", kConfigBackupLimit);
    EXPECT_TRUE(folder.Exists(Numbered("Race 1", 50))) << "100 backups are within the limit";

    const std::string next = BuildConfigBackupName("/cfg/Race 1.K17", folder.Path(), "K17");
    EXPECT_EQ(next, folder.File("Race 1 - 501.K17"));
    folder.Put("Race 1 - 501.K17", "newest", m_start.addSecs(60 * 1000));
    folder.SetReadOnly("Race 1 - 501.K17", true);

    PruneConfigBackups(folder.Path(), "K", kConfigBackupLimit);
    EXPECT_FALSE(folder.Exists(Numbered("Race 1", 50)));
    EXPECT_TRUE(folder.Exists(Numbered("Race 1", 0)));
    EXPECT_TRUE(folder.Exists(Numbered("Race 1", 51)));
    EXPECT_TRUE(folder.Exists("Race 1 - 501.K17"));
    EXPECT_EQ(folder.Read("Race 1 - 500.K17"), "mine");
    EXPECT_TRUE(folder.Exists("notes.txt"));
    EXPECT_TRUE(folder.Exists("Odd - 001.K1X"));
    EXPECT_EQ(ReadOnlyCount(), 100 + 2);
}

TEST_F(ConfigBackupPrune, AllVersionsShareTheLimitAndTiesGoByName)
{
    PutBackups(3);
    // As old as each other and older than the backups above.
    for (const char* name : {"Beta - 000.K16", "Alpha - 000.K10", "Gamma - 000.K17"}) {
        folder.Put(name, "old", m_start);
        folder.SetReadOnly(name, true);
    }
    folder.Put("Other - 000.R56", "other traits", m_start.addSecs(-600));
    folder.SetReadOnly("Other - 000.R56", true);

    PruneConfigBackups(folder.Path(), "K", 4);
    EXPECT_FALSE(folder.Exists("Alpha - 000.K10"));
    EXPECT_FALSE(folder.Exists("Beta - 000.K16"));
    EXPECT_TRUE(folder.Exists("Gamma - 000.K17"));
    EXPECT_TRUE(folder.Exists("Other - 000.R56"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(folder.Exists(Numbered("Race 1", i)));

    PruneConfigBackups(folder.Path(), "K", 0);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Other - 000.R56"});
}

} // namespace
