#include "config/config_file_search.h"

#include "foundation/named_directories.h"
#include "platform/paths.h"
#include "tests/config/config_test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using configtest::CTestFolder;

namespace {

std::string CrcBytes(std::uint32_t crc)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(crc >> (8 * i));
    return bytes;
}

std::vector<std::uint8_t> ImageStart(std::uint32_t crc, std::int16_t versionWord, const std::string& name)
{
    std::vector<std::uint8_t> image(20 + 256, 0);
    for (int i = 0; i < 4; ++i)
        image[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    image[4] = static_cast<std::uint8_t>(versionWord);
    image[5] = static_cast<std::uint8_t>(versionWord >> 8);
    std::memcpy(image.data() + 20, name.data(), std::min<std::size_t>(name.size(), 256));
    return image;
}

TEST(ConfigFileSearch, FindsTheFileWithTheStoredCrc)
{
    CTestFolder folder;
    ASSERT_EQ(MakeDirectory(folder.File("sub")), 0);
    ASSERT_EQ(MakeDirectory(folder.File(".hidden")), 0);
    ASSERT_EQ(MakeDirectory(folder.File("Backups")), 0);
    folder.Put("sub/Race.K17", CrcBytes(0x12345678) + "rest");
    folder.Put(".hidden/Race.K17", CrcBytes(0xAAAA0001));
    folder.Put("Backups/Race.K17", CrcBytes(0xAAAA0002));
    folder.Put("Race.K17", CrcBytes(0x0BADF00D));
    std::string found;

    EXPECT_TRUE(SearchConfigFile(folder.Path(), "Race.K17", 0x0BADF00D, {}, 0, false, found));
    EXPECT_EQ(found, folder.File("Race.K17"));

    found.clear();
    EXPECT_FALSE(SearchConfigFile(folder.Path(), "Race.K17", 0x12345678, {}, 0, false, found));
    EXPECT_TRUE(SearchConfigFile(folder.Path(), "Race.K17", 0x12345678, {}, 0, true, found));
    EXPECT_EQ(found, folder.File("sub/Race.K17"));

    found.clear();
    EXPECT_FALSE(SearchConfigFile(folder.Path(), "Race.K17", 0xAAAA0001, {}, 0, true, found)) << "hidden folder";
    const std::vector<std::string> excluded = {folder.File("BACKUPS/")};
    EXPECT_TRUE(SearchConfigFile(folder.Path(), "Race.K17", 0xAAAA0002, {}, 0, true, found));
    EXPECT_FALSE(SearchConfigFile(folder.Path(), "Race.K17", 0xAAAA0002, excluded, 0, true, found));
    EXPECT_FALSE(SearchConfigFile(folder.Path(), "Race.K17", 0x0BADF00D, {}, 30, true, found));
    EXPECT_TRUE(SearchConfigFile(folder.Path(), "Race.K17", 0x0BADF00D, {}, 29, true, found));

    // Too short to hold a CRC: counts as 0.
    folder.Put("Short.K17", "ab");
    EXPECT_TRUE(SearchConfigFile(folder.Path(), "Short.K17", 0, {}, 0, false, found));
    EXPECT_FALSE(SearchConfigFile(folder.Path(), "Missing.K17", 0, {}, 0, false, found));
}

TEST(ConfigFileSearch, MatchesAnImageInTheConfigurationFolderOnly)
{
    const std::string configFolder = GetNamedDirectory(KvrConfigFilesDir, true);
    const std::string sub = configFolder + "/Season";
    ASSERT_TRUE(DirectoryExists(sub) || MakeDirectory(sub) == 0);
    auto put = [](const std::string& path, const std::string& bytes) {
        std::ofstream out(NativePath(path).toStdString(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    };
    put(configFolder + "/Race 1.K17", CrcBytes(0x01020304));
    put(sub + "/Race 2.K17", CrcBytes(0x05060708));

    std::string found = "stale";
    auto image = ImageStart(0x01020304, 170, "Race 1");
    EXPECT_TRUE(FindMatchingConfigFile(image.data(), image.size(), "K", &found));
    EXPECT_EQ(found, configFolder + "/Race 1.K17");

    image = ImageStart(0x01020304, 160, "Race 1"); // another version's extension
    EXPECT_FALSE(FindMatchingConfigFile(image.data(), image.size(), "K", &found));
    EXPECT_EQ(found, "");

    image = ImageStart(0x05060708, 170, "Race 2");
    EXPECT_FALSE(FindMatchingConfigFile(image.data(), image.size(), "K", &found)) << "subfolders are not searched";

    image = ImageStart(0x05060708, 170, "Season/Race 2");
    EXPECT_FALSE(FindMatchingConfigFile(image.data(), image.size(), "K", &found)) << "names stay in the folder";
    image = ImageStart(0x01020304, 170, "");
    EXPECT_FALSE(FindMatchingConfigFile(image.data(), image.size(), "K", &found));

    image = ImageStart(0x01020304, 170, "Race 1");
    EXPECT_FALSE(FindMatchingConfigFile(image.data(), image.size(), "K", nullptr));
    EXPECT_FALSE(FindMatchingConfigFile(image.data(), 5, "K", &found));
    // A name that runs to the end of the bytes given is cut there.
    EXPECT_TRUE(FindMatchingConfigFile(image.data(), 26, "K", &found));
}

} // namespace
