/*
 * Checks the upgrade package validator with archives that WriteZip builds in memory. Some pass as
 * they are; others are damaged by overwriting header fields or data at fixed offsets, and must be
 * refused. Those offsets follow the zip record layout and the short entry names used here, so a
 * change to the writer or to a name can move them. Further tests cover what kind of file may be
 * read, the memory used for a false size, and whether the stored fuzz seeds still equal the
 * writer's output.
 */
#include "firmware/upgrade_package.h"

#include "tests/firmware/zip_writer.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

namespace {

// The length is passed explicitly, so zero bytes inside the archive do not end it.
bool Valid(const std::string& bytes)
{
    return IsValidUpgradePackage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Flips a byte of the first entry's stored data: its CRC no longer matches.
std::string WithBadCrc()
{
    std::string zip = kvrtest::WriteZip({{"a.bin", "stored bytes", false}}, "kvr_1.234");
    // The local header takes 30 bytes and the name a.bin 5, so this is the third data byte: the o
    // of "stored" becomes O. Sizes and structure stay right, leaving the CRC as the only thing
    // wrong.
    zip[30 + 5 + 2] ^= 0x20;
    return zip;
}

// Bytes that inflate over several of the checker's output pieces.
std::string Patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    // The i / 1000 term shifts the pattern every thousand bytes, so it does not simply repeat:
    // byte 0 is 0, byte 1 is 7 and byte 1000 is 224.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 1000) % 251);
    return bytes;
}

// The first entry's uncompressed size in the central directory replaced.
std::string Claiming(std::string zip, const char (&size)[5])
{
    // The array type takes a four-character literal plus its NUL, and the explicit length 4 keeps
    // zero bytes in the value. rfind finds the last central record, which is the first entry's
    // because callers pass archives of one entry. The size is little-endian at offset 24.
    zip.replace(zip.rfind(std::string("PK\x01\x02", 4)) + 24, 4, std::string(size, 4));
    return zip;
}

TEST(UpgradePackage, SoundArchivesPass)
{
    EXPECT_TRUE(Valid(kvrtest::SoundPackage()));
    // Entries without data are sound too: a directory, and an empty file that went through
    // deflate.
    EXPECT_TRUE(Valid(kvrtest::WriteZip({{"dir/", "", false}, {"dir/x", "", true}}, "")));
    // A comment may hold the end signature itself; the record that ends the file counts.
    EXPECT_TRUE(Valid(kvrtest::WriteZip({{"a", "1", false}}, std::string("PK\x05\x06", 4) + "kvr_1.234")));
    EXPECT_TRUE(Valid(kvrtest::WriteZip({{"big.bin", Patterned(300000), true}}, "kvr_1.234")));
    // Plain files are plain whatever host made them.
    for (const unsigned host : {0u, 16u, 30u})
        EXPECT_TRUE(Valid(kvrtest::WriteZip({{"a.bin", "bytes", false, false, host}}, "kvr_1.234"))) << host;
}

// The package file is read only when it is a regular file.
TEST(UpgradePackage, FileThatIsNoRegularFileIsRefusedUnread)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("kvr_hex.zip"));
    {
        const std::string bytes = kvrtest::SoundPackage();
        // The enclosing block closes the file, so all its bytes are written before the validator
        // opens it.
        QFile file(sound);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    EXPECT_TRUE(IsValidUpgradePackageFile(sound.toStdString()));
    EXPECT_FALSE(IsValidUpgradePackageFile(dir.path().toStdString()));
    // This device never reaches an end, so a read until end of file would not return.
    EXPECT_FALSE(IsValidUpgradePackageFile("/dev/zero"));
    // Opening a pipe for reading normally waits for a writer. The guard tells whether the
    // validator got caught that way.
    kvrtest::FifoGuard pipe(QStringLiteral("kvr_hex.zip"));
    ASSERT_TRUE(pipe.Made());
    EXPECT_FALSE(IsValidUpgradePackageFile(pipe.Path()));
    EXPECT_FALSE(pipe.Blocked());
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
    // Offset 8 of a central record holds the flags, whose bit 0 marks an encrypted entry.
    encrypted[encrypted.rfind(std::string("PK\x01\x02", 4)) + 8] = 1;
    std::string multiDisk = sound;
    // Offset 4 of the end record is the number of this disk, 0 in a single-file archive.
    multiDisk[multiDisk.rfind(std::string("PK\x05\x06", 4)) + 4] = 1;
    std::string zip64 = sound;
    const std::size_t end = zip64.rfind(std::string("PK\x05\x06", 4));
    // Offset 16 is where the central directory starts. All ones there means that the real value is
    // in a ZIP64 record.
    zip64.replace(end + 16, 4, std::string(4, '\xFF'));
    std::string outsideCentral = sound;
    // Little-endian 0x00100000, which is 1 MiB and far past the end of this small archive. The
    // position found in zip64 also fits here, as both are copies of sound.
    outsideCentral.replace(end + 16, 4, std::string("\x00\x00\x10\x00", 4));
    std::string method = kvrtest::WriteZip({{"a", "1", false}}, "kvr_1.234");
    method[method.rfind(std::string("PK\x01\x02", 4)) + 10] = 12;
    // Claims 16 bytes for data that inflates to 100000.
    const std::string bomb = Claiming(kvrtest::WriteZip({{"a", std::string(100000, 'z'), true}}, "kvr_1.234"),
                                      "\x10\x00\x00\x00");
    // 300000 is 0x000493E0. The two cases made from this archive claim 0x000493D0, 16 bytes too
    // few, and 0x000493F0, 16 too many, so the mismatch shows only near the end of the output.
    const std::string big = kvrtest::WriteZip({{"big.bin", Patterned(300000), true}}, "kvr_1.234");

    // For the missing end record, 30 bytes are cut from the 22-byte record and its 9-byte comment,
    // leaving just the first signature byte.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"bad CRC", WithBadCrc()},
        {"../x", kvrtest::WriteZip({{"../x", "1", false}}, "kvr_1.234")},
        {"a/../../x", kvrtest::WriteZip({{"a/../../x", "1", false}}, "kvr_1.234")},
        {"absolute", kvrtest::WriteZip({{"/etc/passwd", "1", false}}, "kvr_1.234")},
        {"backslash", kvrtest::WriteZip({{"a\\b", "1", false}}, "kvr_1.234")},
        {"symbolic link", kvrtest::WriteZip({{"link", "/etc/passwd", false, true}}, "kvr_1.234")},
        {"link made on BeOS", kvrtest::WriteZip({{"link", "/etc/passwd", false, true, 16}}, "kvr_1.234")},
        {"link made on AtheOS", kvrtest::WriteZip({{"link", "/etc/passwd", false, true, 30}}, "kvr_1.234")},
        {"link made on another host", kvrtest::WriteZip({{"link", "/etc/passwd", false, true, 19}}, "kvr_1.234")},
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
        {"inflates past its size after several pieces", Claiming(big, "\xD0\x93\x04\x00")},
        {"inflates short of its size", Claiming(big, "\xF0\x93\x04\x00")},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_FALSE(Valid(bytes)) << what;
}

// A few bytes claiming 4 GiB are refused without a buffer of that size: the
// process's peak memory barely moves.
TEST(UpgradePackage, ClaimedSizeIsNotAllocated)
{
    // The claim is 4294967294, two below 4 GiB. All ones would be the ZIP64 marker and test
    // something else.
    const std::string claims4GiB =
        Claiming(kvrtest::WriteZip({{"a", "1", true}}, "kvr_1.234"), "\xFE\xFF\xFF\xFF");
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(Valid(claims4GiB));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Linux gives ru_maxrss in KiB, so the limit is 256 MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "peak memory grew (KiB)";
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
    // Only the variable's presence counts: an empty value or 0 also rewrites the seeds.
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
        // The comparison is byte for byte, and the sound seed has a deflated entry, so it depends
        // on zlib's output as well as on the writer.
        EXPECT_EQ(file.readAll().toStdString(), bytes) << name.toStdString();
    }
}

} // namespace
