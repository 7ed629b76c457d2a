#include "firmware/upgrade_package.h"

#include "tests/firmware/zip_writer.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

bool Valid(const std::string& bytes)
{
    return IsValidUpgradePackage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Flips a byte of the first entry's stored data: its CRC no longer matches.
std::string WithBadCrc()
{
    std::string zip = kvrtest::WriteZip({{"a.bin", "stored bytes", false}}, "kvr_1.234");
    zip[30 + 5 + 2] ^= 0x20;
    return zip;
}

TEST(UpgradePackage, SoundArchivesPass)
{
    EXPECT_TRUE(Valid(kvrtest::SoundPackage()));
    EXPECT_TRUE(Valid(kvrtest::WriteZip({{"dir/", "", false}, {"dir/x", "", true}}, "")));
    // A comment may hold the end signature itself; the record that ends the file counts.
    EXPECT_TRUE(Valid(kvrtest::WriteZip({{"a", "1", false}}, std::string("PK\x05\x06", 4) + "kvr_1.234")));
}

TEST(UpgradePackage, RefusedArchives)
{
    const std::string sound = kvrtest::SoundPackage();
    std::string truncatedData = kvrtest::WriteZip({{"a.bin", std::string(500, 'a'), true}}, "kvr_1.234");
    std::string wrongSize = kvrtest::WriteZip({{"a.bin", "abc", false}}, "kvr_1.234");
    wrongSize[22] = 4; // the compressed size in the local header is not read; the central one is
    std::string centralWrongSize = wrongSize;
    const std::size_t central = centralWrongSize.rfind(std::string("PK\x01\x02", 4));
    centralWrongSize[central + 24] = 2; // uncompressed size 2 of a stored 3
    std::string encrypted = kvrtest::WriteZip({{"a", "1", false}}, "kvr_1.234");
    encrypted[encrypted.rfind(std::string("PK\x01\x02", 4)) + 8] = 1;
    std::string multiDisk = sound;
    multiDisk[multiDisk.rfind(std::string("PK\x05\x06", 4)) + 4] = 1;
    std::string zip64 = sound;
    const std::size_t end = zip64.rfind(std::string("PK\x05\x06", 4));
    zip64.replace(end + 16, 4, std::string(4, '\xFF'));
    std::string outsideCentral = sound;
    outsideCentral.replace(end + 16, 4, std::string("\x00\x00\x10\x00", 4));
    std::string method = kvrtest::WriteZip({{"a", "1", false}}, "kvr_1.234");
    method[method.rfind(std::string("PK\x01\x02", 4)) + 10] = 12;
    std::string bomb = kvrtest::WriteZip({{"a", std::string(100000, 'z'), true}}, "kvr_1.234");
    const std::size_t bombCentral = bomb.rfind(std::string("PK\x01\x02", 4));
    bomb.replace(bombCentral + 24, 4, std::string("\x10\x00\x00\x00", 4)); // claims 16 bytes

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bad CRC", WithBadCrc()},
        {"../x", kvrtest::WriteZip({{"../x", "1", false}}, "kvr_1.234")},
        {"a/../../x", kvrtest::WriteZip({{"a/../../x", "1", false}}, "kvr_1.234")},
        {"absolute", kvrtest::WriteZip({{"/etc/passwd", "1", false}}, "kvr_1.234")},
        {"backslash", kvrtest::WriteZip({{"a\\b", "1", false}}, "kvr_1.234")},
        {"symbolic link", kvrtest::WriteZip({{"link", "/etc/passwd", false, true}}, "kvr_1.234")},
        {"bytes after the comment", sound + "x"},
        {"no end record", sound.substr(0, sound.size() - 30)},
        {"empty", ""},
        {"deflated data cut", truncatedData.replace(40, 20, std::string(20, '\0'))},
        {"sizes differ", centralWrongSize},
        {"encrypted", encrypted},
        {"multi-disk", multiDisk},
        {"ZIP64", zip64},
        {"directory outside", outsideCentral},
        {"unknown method", method},
        {"inflates past its size", bomb},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(Valid(bytes)) << what;
}

TEST(UpgradePackage, SeedCorpusIsTheWritersOutput)
{
    // KVR_WRITE_SEEDS=1 rewrites the seeds after a change of the writer.
    const QString folder = kvrtest::SourcePath("fuzz/corpus/upgrade_package");
    const std::vector<std::pair<QString, std::string>> seeds = {
        {"sound", kvrtest::SoundPackage()},
        {"stored_only", kvrtest::WriteZip({{"a", "abc", false}}, "kvr_0.001")},
        {"bad_crc", WithBadCrc()},
        {"symlink", kvrtest::WriteZip({{"link", "/etc/passwd", false, true}}, "kvr_1.234")},
    };
    const bool write = std::getenv("KVR_WRITE_SEEDS") != nullptr;
    if (write)
        QDir().mkpath(folder);
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder + "/" + name);
        if (write) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
            continue;
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll().toStdString(), bytes) << name.toStdString();
    }
}

} // namespace
