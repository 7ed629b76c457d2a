/*
 * Checks the reading side of the log drive against drives made by usbtest::Drive: recognising a
 * drive, swapping bytes, loading plain and encrypted parts, ordering sector files into a log, and
 * erasing the tree. Each test gets its own temporary folder and writes the files it needs before
 * calling the reader. Refusals matter as much as successes here: damaged, short, foreign or linked
 * files must be turned away.
 */
#include "logging/usb_log_files.h"

#include "tests/logging/usb_drive_builder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;
using namespace FileSystemLog;

constexpr std::uint32_t kSerial = 12345;

// The 16 bytes handed to SetKey, in the order usbtest::Encrypt hashes them: 12 fixed bytes, then
// the identity. Another order would give another key, and no part would decrypt.
std::array<std::uint8_t, 16> Material(const std::array<std::uint8_t, 4>& identity)
{
    const UsbLogKeys keys = usbtest::TestKeys();
    std::array<std::uint8_t, 16> material;
    std::memcpy(material.data(), keys.fixedMaterial.data(), 12);
    std::memcpy(material.data() + 12, identity.data(), 4);
    return material;
}

// Gives 1, 8, 15 and so on. The step of 7 repeats no value within 256 bytes, so a shifted or
// misplaced byte in a 128-byte payload shows up in the comparison.
std::vector<std::uint8_t> Payload(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// A configuration image giving the frame size in words and the frames of a full sector.
std::vector<std::uint8_t> ConfigImage(std::int32_t frameWords, std::uint16_t framesPerSector)
{
    // Build receives a bare pointer with no length, so the image has to be large enough for what
    // is read from it. The two values are copied in the machine's own byte order, unlike the
    // numbers in sector files.
    std::vector<std::uint8_t> image(811352, 0);
    std::memcpy(image.data() + kFrameWordsOffset, &frameWords, 4);
    std::memcpy(image.data() + kFramesPerSectorOffset, &framesPerSector, 2);
    return image;
}

// Copies the bytes out instead of casting the pointer, so p may have any alignment. The value is
// read in the machine's own byte order.
template <class T>
T At(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// mount is built from dir and so must be declared after it. The folder itself does not exist until
// a Drive is constructed on it.
class UsbLogFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path mount = fs::path(dir.path().toStdString()) / "usb";
};

TEST_F(UsbLogFilesTest, LogDriveNeedsAllThreeFolders)
{
    usbtest::Drive drive(mount, kSerial);
    EXPECT_TRUE(IsLogDrive(mount.string()));
    EXPECT_TRUE(IsLogDrive(mount.string() + "/"));
    // config and log are still there, so the refusal that follows comes from the one missing
    // folder.
    fs::remove(drive.Family() / "syslog");
    EXPECT_FALSE(IsLogDrive(mount.string()));
    EXPECT_FALSE(IsLogDrive((mount / "nowhere").string()));
    EXPECT_FALSE(IsLogDrive(""));
}

TEST_F(UsbLogFilesTest, SwapsReorderWholeWordsOfTheRangeOnly)
{
    struct Case {
        bool wide;
        std::size_t offset;
        std::int64_t length;
        std::vector<std::uint8_t> expected;
    };
    // A length of -1 runs to the end of the buffer, and 1000 is cut off there: both swap two
    // 4-byte words and leave the ninth byte. A range shorter than a word, or starting past the
    // end, changes nothing. With offset 3 and length 4 the pairs 4,5 and 6,7 are swapped, though
    // they start at an odd position.
    const std::vector<Case> cases = {
        {true, 0, -1, {4, 3, 2, 1, 8, 7, 6, 5, 9}},
        {true, 1, 4, {1, 5, 4, 3, 2, 6, 7, 8, 9}},
        {true, 0, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {true, 0, 1000, {4, 3, 2, 1, 8, 7, 6, 5, 9}},
        {true, 20, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {false, 0, -1, {2, 1, 4, 3, 6, 5, 8, 7, 9}},
        {false, 3, 4, {1, 2, 3, 5, 4, 7, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        if (c.wide)
            Swap32(bytes, c.offset, c.length);
        else
            Swap16(bytes, c.offset, c.length);
        EXPECT_EQ(bytes, c.expected) << c.wide << " " << c.offset << " " << c.length;
    }
}

// Long runs take a faster path than a few words: both must swap every whole
// word of the range, at any start and length, and leave the rest.
TEST_F(UsbLogFilesTest, LongSwapsMatchTheWordByWordSwap)
{
    // The furthest range ends at 64 + 4096 = 4160 of 4167 bytes, so at least 7 bytes behind it can
    // reveal a write past the end.
    std::vector<std::uint8_t> source(4096 + 71);
    std::uint32_t state = 12345;
    for (std::uint8_t& b : source) {
        // A fixed seed makes a failure repeatable. The byte is taken from bits 16 to 23, since the
        // low bits of such a generator repeat after few steps.
        state = state * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(state >> 16);
    }
    // Counts of 63 to 66 lie around 64, and odd counts end in half a word that must stay put: 65
    // bytes are 32 pairs and one untouched byte.
    for (const std::size_t offset : {0u, 1u, 3u, 64u})
        for (const std::size_t count : {0u, 63u, 64u, 65u, 66u, 127u, 1000u, 4096u}) {
            std::vector<std::uint8_t> swapped = source, expected = source;
            Swap16(swapped.data() + offset, count);
            // Written as i + 1 < count because count - 1 would wrap around for a count of 0.
            for (std::size_t i = 0; i + 1 < count; i += 2)
                std::swap(expected[offset + i], expected[offset + i + 1]);
            EXPECT_EQ(swapped, expected) << offset << " " << count;
        }
}

TEST_F(UsbLogFilesTest, EncryptedPartLoadsItsPayloadUnderTheKeyOfItsLogger)
{
    usbtest::Drive drive(mount, kSerial);
    const std::vector<std::uint8_t> table = Payload(128);
    drive.Encrypted("c4", table);
    const UsbLogKeys keys = usbtest::TestKeys();
    CFileBuffer buffer;
    ASSERT_TRUE(buffer.SetKey(Material(drive.Identity()), keys.check));
    ASSERT_TRUE(buffer.Load(drive.Family() / "config" / "c4", true, 128));
    EXPECT_EQ(buffer.data, table);

    // Another logger's c3 gives another key: the check field fails.
    CFileBuffer foreign;
    // The next serial turns the identity from 0x7072 into 0x7074, which is enough to change the
    // whole MD5 key.
    ASSERT_TRUE(foreign.SetKey(Material(usbtest::IdentityBytes(kSerial + 1, keys)), keys.check));
    EXPECT_FALSE(foreign.Load(drive.Family() / "config" / "c4", true, 128));
    // Without a key nothing decrypts.
    CFileBuffer keyless;
    EXPECT_FALSE(keyless.Load(drive.Family() / "config" / "c4", true, 128));
}

TEST_F(UsbLogFilesTest, BadEncryptedFilesAreRefusedWithoutReadingOutsideThem)
{
    usbtest::Drive drive(mount, kSerial);
    const UsbLogKeys keys = usbtest::TestKeys();
    const fs::path part = drive.Family() / "config" / "c4";
    CFileBuffer buffer;
    ASSERT_TRUE(buffer.SetKey(Material(drive.Identity()), keys.check));

    // An expected length of 0 accepts any payload size, while any other value must match exactly.
    // The same file therefore passes the first load and fails the second.
    drive.Encrypted("c4", Payload(130));
    EXPECT_TRUE(buffer.Load(part, true, 0)) << "it decrypts";
    EXPECT_FALSE(buffer.Load(part, true, 128)) << "but a c4 of 130 bytes is not a password table";

    // The plaintext says it holds more payload than it does.
    drive.Encrypted("c4", Payload(128), 128 + 64);
    EXPECT_FALSE(buffer.Load(part, true, 0));

    std::vector<std::uint8_t> file = usbtest::Encrypt(Payload(128), drive.Identity(), keys);
    // Cutting 1 byte leaves a broken cipher block. Cutting 16 leaves whole blocks, so the block
    // size cannot give it away; the declared length of 128 then exceeds the payload that is left.
    const std::vector<std::size_t> lengths = {0, 16, 47, 48, 48 + 287, file.size() - 1, file.size() - 16};
    for (std::size_t n : lengths) {
        usbtest::WriteBytes(part, std::vector<std::uint8_t>(file.begin(), file.begin() + static_cast<long>(n)));
        EXPECT_FALSE(buffer.Load(part, true, 128)) << n;
    }
    EXPECT_FALSE(buffer.Load(drive.Family() / "config" / "missing", true, 0));
}

TEST_F(UsbLogFilesTest, PlainLoadsCheckTheLength)
{
    usbtest::Drive drive(mount, kSerial);
    CFileBuffer buffer;
    // c3 holds exactly 4 bytes, so asking for 5 must fail both for the whole file and for its
    // head.
    EXPECT_TRUE(buffer.Load(drive.Family() / "config" / "c3", false, 4));
    EXPECT_FALSE(buffer.Load(drive.Family() / "config" / "c3", false, 5));
    EXPECT_TRUE(buffer.LoadHead(drive.Family() / "config" / "c3", 4));
    EXPECT_FALSE(buffer.LoadHead(drive.Family() / "config" / "c3", 5));
    // A folder is not a file.
    EXPECT_FALSE(buffer.Load(drive.Family() / "config", false, 0));
}

TEST_F(UsbLogFilesTest, SectorsAreOrderedByTheirSequenceNumbersNewestFirst)
{
    usbtest::Drive drive(mount, kSerial);
    const std::int32_t words = 5;
    // With 5 words, or 10 bytes, to a frame, 34 bytes are 3 frames and 4 bytes over. Neither the
    // file names nor the order of writing follows the sequence numbers 7, 5, 6, so the expected
    // order can come from the headers alone.
    drive.Sector("b", usbtest::SectorFile(7, 3 * 10 + 4));
    drive.Sector("deep/er/a", usbtest::SectorFile(5, 4 * 10));
    drive.Sector("c", usbtest::SectorFile(6, 0));
    const std::vector<std::uint8_t> image = ConfigImage(words, 3);
    CLog log(drive.Family());
    ASSERT_TRUE(log.Build(image.data()));
    ASSERT_EQ(log.sectors.size(), 3u);
    EXPECT_EQ(log.sectors[0].sequence, 7);
    EXPECT_EQ(log.sectors[1].sequence, 6);
    EXPECT_EQ(log.sectors[2].sequence, 5);
    EXPECT_EQ(log.oldest, 5);
    EXPECT_EQ(log.sectors[0].frames, 3) << "a partial frame is not counted";
    EXPECT_EQ(log.sectors[1].frames, 0) << "a header alone is a sector of 0 frames";
    EXPECT_EQ(log.sectors[2].frames, 4);
    EXPECT_EQ(log.sectors[2].path, drive.Family() / "log" / "deep" / "er" / "a");
    // Sizes are whole file sizes: three 256-byte headers plus 34 and 40 bytes, 842 in all, with
    // the partial frame included.
    EXPECT_EQ(log.totalBytes, 3 * 256 + 34 + 40);
    EXPECT_FALSE(log.corrupt);
    // The newest sector is full: every sector counts as full.
    EXPECT_EQ(At<std::uint32_t>(log.status.data() + 4), 3u);
    EXPECT_EQ(At<std::uint32_t>(log.status.data() + 12), 3u);
    EXPECT_EQ(At<std::uint32_t>(log.status.data() + 16), 8u);
    EXPECT_EQ(At<std::uint16_t>(log.status.data() + 36), 3u);
    EXPECT_EQ(At<std::uint16_t>(log.status.data() + 104), 1u);

    // One frame more per sector: the newest is still being filled.
    const std::vector<std::uint8_t> longer = ConfigImage(words, 4);
    ASSERT_TRUE(log.Build(longer.data()));
    EXPECT_EQ(log.sectors.size(), 3u) << "a second build starts from an empty list";
    // The newest sector has 3 of 4 frames and drops out of the count. The two older ones still
    // count as full, even sector 6 with no frames at all.
    EXPECT_EQ(At<std::uint32_t>(log.status.data() + 4), 2u);
    EXPECT_EQ(At<std::uint32_t>(log.status.data() + 12), 2u);
}

TEST_F(UsbLogFilesTest, FramesAboveSignedRangeStayPositive)
{
    usbtest::Drive drive(mount, kSerial);
    // 40000 does not fit a signed 16-bit number and would turn into -25536 there. One word per
    // frame makes the sector 80000 bytes of frames.
    const std::uint16_t frames = 40000;
    drive.Sector("s", usbtest::SectorFile(1, std::size_t {frames} * 2));
    const std::vector<std::uint8_t> image = ConfigImage(1, frames);
    CLog log(drive.Family());
    ASSERT_TRUE(log.Build(image.data()));
    EXPECT_EQ(log.sectors[0].frames, frames);
    EXPECT_EQ(At<std::uint32_t>(log.status.data() + 4), 1u) << "the sector is full";
}

TEST_F(UsbLogFilesTest, ShortFilesAreCorruptAndEmptyLogsOrZeroFramesBuildNothing)
{
    usbtest::Drive drive(mount, kSerial);
    const std::vector<std::uint8_t> image = ConfigImage(4, 10);
    CLog log(drive.Family());
    EXPECT_FALSE(log.Build(image.data())) << "empty log folder";

    // One byte less than the 256-byte header, so no sector can be made of it.
    drive.Sector("short", std::vector<std::uint8_t>(255, 1));
    EXPECT_FALSE(log.Build(image.data()));
    EXPECT_TRUE(log.corrupt);

    drive.Sector("good", usbtest::SectorFile(2, 16));
    ASSERT_TRUE(log.Build(image.data()));
    EXPECT_EQ(log.sectors.size(), 1u);
    EXPECT_TRUE(log.corrupt) << "the short file stays out of the log";

    // No frame count can be worked out from a frame size of zero or less, so Build refuses
    // although a good sector is present.
    for (std::int32_t words : {0, -3}) {
        const std::vector<std::uint8_t> none = ConfigImage(words, 10);
        EXPECT_FALSE(log.Build(none.data())) << words;
    }
}

TEST_F(UsbLogFilesTest, ScanAndEraseNeverFollowLinksOffTheDrive)
{
    usbtest::Drive drive(mount, kSerial);
    const fs::path outside = fs::path(dir.path().toStdString()) / "outside";
    usbtest::WriteBytes(outside / "sector", usbtest::SectorFile(9, 8));
    drive.Sector("own", usbtest::SectorFile(1, 8));
    // One link to a folder and one to a file, as the scan could leave the drive through either.
    // Following them would add the sector with sequence 9 to the log.
    fs::create_directory_symlink(outside, drive.Family() / "log" / "linked");
    fs::create_symlink(outside / "sector", drive.Family() / "log" / "file-link");

    const std::vector<std::uint8_t> image = ConfigImage(4, 10);
    CLog log(drive.Family());
    ASSERT_TRUE(log.Build(image.data()));
    ASSERT_EQ(log.sectors.size(), 1u);
    EXPECT_EQ(log.sectors[0].sequence, 1);

    // The links keep their parent folders from being removed, so the result is false, yet the
    // erase carries on with the rest: own and config are gone afterwards.
    EXPECT_FALSE(DeleteFolderTree(drive.Family())) << "a link is left in place";
    EXPECT_TRUE(fs::exists(outside / "sector"));
    EXPECT_TRUE(fs::is_symlink(drive.Family() / "log" / "linked"));
    EXPECT_FALSE(fs::exists(drive.Family() / "log" / "own"));
    EXPECT_FALSE(fs::exists(drive.Family() / "config"));

    // Removing a symbolic link takes away the link and not its target. With both gone, the same
    // call can finish the job.
    fs::remove(drive.Family() / "log" / "linked");
    fs::remove(drive.Family() / "log" / "file-link");
    EXPECT_TRUE(DeleteFolderTree(drive.Family()));
    EXPECT_FALSE(fs::exists(drive.Family()));
    // A tree that is already absent counts as success, so an erase can be repeated.
    EXPECT_TRUE(DeleteFolderTree(drive.Family())) << "nothing left to remove";
}

} // namespace
