/*
 * Writes small HEX files to a temporary folder, has a firmware loader program them into a
 * simulated device, and checks what reached it. The fixture holds the device, the folder and the
 * recorded waits, and gtest builds it anew for each test, so events of one test don't show in
 * another. Program reads the whole file first, then restarts the device into its loader, then
 * erases, writes and verifies, and clears the stay request at the end. The number it returns tells
 * where a load stopped, and 0 means done.
 */
#include "firmware/gex_firmware_loader.h"
#include "firmware/xqv_firmware_loader.h"
#include "tests/firmware/firmware_files.h"
#include "tests/firmware/loader_device.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/srecord_writer.h"

#include <gtest/gtest.h>

namespace {

using firmwaretest::CountingWaits;
using firmwaretest::FirmwareFiles;
using firmwaretest::LoaderDevice;
using firmwaretest::ProgressRecorder;
using kvrtest::SRecord;

// Byte i is seed + 7 * i modulo 256, so seed 1 gives 1, 8, 15. Neighbours differ and the values
// repeat only after 256 bytes, so shifted or exchanged bytes show up in a comparison.
std::vector<std::uint8_t> Pattern(std::size_t count, std::uint8_t seed = 1)
{
    std::vector<std::uint8_t> data(count);
    for (std::size_t i = 0; i < count; ++i)
        data[i] = static_cast<std::uint8_t>(seed + i * 7);
    return data;
}

struct ProgramTest : ::testing::Test {
    CountingWaits waits;
    FirmwareFiles files;
    LoaderDevice device;
    kvrtest::ScriptedPrompts prompts;
};

// One load from start to end. The stay request is cleared only after the verify, so a load that
// breaks off earlier leaves the device in its loader.
TEST_F(ProgramTest, SequenceOfOneRegion)
{
    CRQV2FirmwareLoader loader;
    const std::string path = files.Write("rqv2.hex", kvrtest::SRecordImage(0x20040, Pattern(0x100)));
    device.SetLoaderVersion(300);
    ProgressRecorder progress;
    ASSERT_EQ(loader.Program(path, &device, true, &progress, 2000), 0);
    // The erase is widened to the 64K block that holds the data, 0x20000 to 0x2FFFF, while write
    // and verify keep the file's own 0x20040 and 0x100.
    const std::vector<std::string> expected = {
        "halt", "reset", "block 64",
        "erase 0 0x20000 0x10000", "write 0 0x20040 0x100", "verify 0 0x20040 0x100",
        "clear", "reset", "block max"};
    EXPECT_EQ(device.Events, expected);
    EXPECT_EQ(device.Bytes(0, 0x20040, 0x100), Pattern(0x100));
    EXPECT_FALSE(device.StayRequested);
    EXPECT_FALSE(device.InLoader);
    EXPECT_EQ(progress.Title, "Loading Firmware");
    // Erase, program and verify each take a third of 10 to 95.
    const std::vector<int> sections = {10, 38, 38, 66, 66, 95};
    // A third of 85 is 28.33, so the bounds 38.33 and 66.67 are cut to 38 and 66. Each slice
    // reports its start and its end, which is why the inner bounds appear twice.
    EXPECT_EQ(progress.Percents, sections);
    const std::vector<std::string> operations = {
        "Loading HEX file " + path,
        "Setting Stay and resetting device",
        "Device reset OK",
        "Erasing Code Flash Region 1 of 1 (256 bytes)",
        "Code Flash Region 1 of 1 (256 bytes) erased OK",
        "Programming Region 1 of 1 (256 bytes)",
        "Region 1 of 1 (256 bytes) Programmed OK",
        "Verifying Region 1 of 1 (256 bytes)",
        "Region 1 of 1 (256 bytes) Verified OK",
        "Clear stay",
        "Stay cleared OK",
        "Reset device",
        "Device reset OK",
        "Done"};
    // The sizes in the texts are the data's 256 bytes, also for the erase, which covers 0x10000.
    EXPECT_EQ(progress.Operations, operations);
}

TEST_F(ProgramTest, TwoRegionsOfTheGex)
{
    CGEXFirmwareLoader loader;
    std::string text = kvrtest::SRecordImage(0x0, Pattern(0x2000));
    // The device sees this address as 0x803000: the low part 0x3000 is kept and 0x04000000 gives
    // way to 0x800000.
    text += SRecord(3, 0x04003000, {0x12, 0x34, 0x56, 0x78});
    const std::string path = files.Write("gex.hex", text);
    ProgressRecorder progress;
    ASSERT_EQ(loader.Program(path, &device, true, &progress, 2000), 0);
    const std::vector<std::string> memory = {
        "erase 0 0x0 0x2000",      "erase 0 0x803000 0x4",  "write 0 0x0 0x2000",
        "write 0 0x803000 0x4",    "verify 0 0x0 0x2000",   "verify 0 0x803000 0x4"};
    // The order goes by stage, not by region: both erases come before the first write and both
    // writes before the first verify.
    EXPECT_EQ(device.MemoryLog(), memory);
    for (const auto& write : device.Writes)
        EXPECT_EQ(write.blockSize, 512);
    EXPECT_EQ(device.BlockSize, 0) << "block size restored";
    // Sent with the bytes of each word exchanged.
    EXPECT_EQ(device.Bytes(0, 0x803000, 4), (std::vector<std::uint8_t>{0x34, 0x12, 0x78, 0x56}));
    // Pattern(2) is 1, 8, so the device must hold 8, 1.
    const auto data = Pattern(2);
    EXPECT_EQ(device.Bytes(0, 0, 2), (std::vector<std::uint8_t>{data[1], data[0]}));
    const std::vector<int> sections = {10, 24, 24, 38, 38, 52, 52, 66, 66, 80, 80, 95};
    // Two regions in three stages make six slices of 14.17 each. The bounds 24.17, 38.33, 52.5,
    // 66.67 and 80.83 lose their fractions.
    EXPECT_EQ(progress.Percents, sections);
}

// Addresses with and without the selector 0x04000000 are refused with 6 when no region holds them.
TEST_F(ProgramTest, GexAddressesOutsideBothRegions)
{
    CGEXFirmwareLoader loader;
    for (std::uint32_t address : {0x04001000u, 0x8000u, 0x04004000u}) {
        SCOPED_TRACE(address);
        const std::string path = files.Write("gex.hex", SRecord(3, address, {1, 2}));
        EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 6);
    }
    // Checked once after the loop, since a single event from one of the three loads would be
    // enough to fail it.
    EXPECT_FALSE(device.Touched());
    // 0x3000 without the selector is region 1's.
    const std::string path = files.Write("gex.hex", SRecord(1, 0x3000, {1, 2}));
    EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 0);
    // The offset 0x3000 rather than 0x803000 shows which region took the record.
    EXPECT_EQ(device.MemoryLog().front(), "erase 0 0x3000 0x2");
}

TEST_F(ProgramTest, RegionWithoutDataIsSkipped)
{
    CGEXFirmwareLoader loader;
    const std::string path = files.Write("gex.hex", SRecord(1, 0x100, {1, 2, 3, 4}));
    ProgressRecorder progress;
    ASSERT_EQ(loader.Program(path, &device, true, &progress, 2000), 0);
    const std::vector<std::string> memory = {"erase 0 0x100 0x4", "write 0 0x100 0x4", "verify 0 0x100 0x4"};
    EXPECT_EQ(device.MemoryLog(), memory);
    // Two regions, three stages and two reports for each slice make 12, the same as with data in
    // both regions.
    EXPECT_EQ(progress.Percents.size(), 12u) << "the empty region still takes its slices";
    EXPECT_EQ(progress.Operations.back(), "Done");
}

TEST_F(ProgramTest, XqvErasesWhole64KBlocksAndProgramsWhole64ByteBlocks)
{
    CRQV2FirmwareLoader loader;
    // Family start 0x20000: the test's data spans 0x30040 to 0x4FFFF.
    const std::string path = files.Write("rqv2.hex", kvrtest::SRecordImage(0x30040, Pattern(0x4FFFF - 0x30040 + 1)));
    ASSERT_EQ(loader.Program(path, &device, true, nullptr, 2000), 0);
    ASSERT_FALSE(device.Erases.empty());
    // The data touches the 64K blocks at 0x30000 and 0x40000, so 0x20000 bytes are erased from
    // 0x30000.
    EXPECT_EQ(device.Erases[0].offset, 0x30000u);
    EXPECT_EQ(device.Erases[0].length, 0x20000u);
    ASSERT_EQ(device.Writes.size(), 1u);
    EXPECT_EQ(device.Writes[0].offset, 0x30040u);
    // Both ends already lie on 64-byte bounds, so this write has the data's exact length, 0x1FFC0.
    EXPECT_EQ(device.Writes[0].bytes.size(), 0x4FFFFu - 0x30040u + 1);

    // The third generation: 0x100010 to 0x100050 programs 0x100000 to 0x10007F.
    CHQV3FirmwareLoader hqv3;
    device.SetLoaderVersion(508);
    // The device adds to its records with each load, and the checks below read index 0, so the
    // first load's entries have to go.
    device.Writes.clear();
    device.Erases.clear();
    const std::string small = files.Write("rqv3.hex", SRecord(2, 0x100010, Pattern(0x41)));
    ASSERT_EQ(hqv3.Program(small, &device, true, nullptr, 2000), 0);
    ASSERT_EQ(device.Writes.size(), 1u);
    EXPECT_EQ(device.Writes[0].offset, 0x100000u);
    // The 0x41 bytes end at 0x100050. Rounding the start down and the end up to 64 bytes gives two
    // blocks, 0x80 bytes.
    EXPECT_EQ(device.Writes[0].bytes.size(), 0x80u);
    EXPECT_EQ(device.Erases[0].offset, 0x100000u);
    EXPECT_EQ(device.Erases[0].length, 0x10000u);
}

TEST_F(ProgramTest, LongFileNameShowsItsEnd)
{
    CRQV2FirmwareLoader loader;
    // With the extension the name has 60 characters, so the path is longer than 50 whatever the
    // temporary folder is called.
    const std::string name(56, 'n');
    const std::string path = files.Write(name + ".hex", SRecord(2, 0x20000, {1, 2}));
    ASSERT_GT(path.size(), 50u);
    ProgressRecorder progress;
    ASSERT_EQ(loader.Program(path, &device, true, &progress, 2000), 0);
    // Three dots and the last 47 characters make 50 in all.
    EXPECT_EQ(progress.Operations[0], "Loading HEX file ..." + path.substr(path.size() - 47));
}

TEST_F(ProgramTest, RefusedFilesReachNothing)
{
    CRQV2FirmwareLoader loader;
    struct Case {
        const char* name;
        std::string text;
        int result;
    };
    // The first record's bytes 05 20 00 01 02 add up to 0x28, whose complement is D7, so D8 is one
    // off. The last case is well formed but has only a header and an end record.
    const Case cases[] = {
        {"bad checksum", "S10520000102D8\n", 4},
        {"outside the region", SRecord(1, 0x1000, {1}), 6},
        {"no data", SRecord(0, 0, {'x'}) + SRecord(9, 0, {}), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loader.Program(files.Write("rqv2.hex", c.text), &device, true, nullptr, 2000), c.result);
    }
    // Path only builds the name and creates nothing, so opening the file fails.
    EXPECT_EQ(loader.Program(files.Path("missing.hex"), &device, true, nullptr, 2000), 3);
    EXPECT_FALSE(device.Touched());
    EXPECT_EQ(CFirmwareLoader::ResultText(10), "The HEX file holds no data for the device");
    EXPECT_EQ(CFirmwareLoader::ResultText(11), "An error has occurred while sending the firmware to the device");
    // 9 has no text of its own here and shares that of 1.
    EXPECT_EQ(CFirmwareLoader::ResultText(9), CFirmwareLoader::ResultText(1));
}

TEST_F(ProgramTest, NoReconnectionTimeMeansNoUpgrade)
{
    CRQV2FirmwareLoader loader;
    // Without time to reconnect the load ends with 7 before the restart, so there is neither a
    // device event nor a wait.
    device.ReconnectSeconds = 0;
    const std::string path = files.Write("rqv2.hex", SRecord(2, 0x20000, {1, 2}));
    EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 7);
    EXPECT_FALSE(device.Touched());
    EXPECT_TRUE(waits.Slept.empty());
}

TEST_F(ProgramTest, DeviceThatNeverEntersItsLoader)
{
    CRQV2FirmwareLoader loader;
    device.NeverEntersLoader = true;
    device.ReconnectSeconds = 3; // 3000 / 600: five attempts
    const std::string path = files.Write("rqv2.hex", SRecord(2, 0x20000, {1, 2}));
    EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 7);
    // One read and one wait of 600 ms for each attempt use up the 3000 ms.
    EXPECT_EQ(device.CopyrightReads, 5);
    EXPECT_EQ(waits.Slept, std::vector<int>(5, 600));
    EXPECT_TRUE(device.MemoryLog().empty()) << "nothing erased";
    EXPECT_TRUE(device.StayRequested) << "left as the restart left it";
}

TEST_F(ProgramTest, FailedReadsOnlyEndTheirAttempt)
{
    CRQV2FirmwareLoader loader;
    // The first two reads fail and the loader tries again after a wait. Only a lower bound is
    // checked below, as other waits may be recorded too.
    device.FailCopyrightReads = 2;
    const std::string path = files.Write("rqv2.hex", SRecord(2, 0x20000, {1, 2}));
    EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 0);
    EXPECT_GE(waits.Slept.size(), 2u);
}

TEST_F(ProgramTest, NotDoneAndVerifyFailuresKeepTheStayRequest)
{
    CRQV2FirmwareLoader loader;
    const std::string path = files.Write("rqv2.hex", SRecord(2, 0x20000, {1, 2}));
    // A refused erase stops the load with 11 before anything is written.
    device.EraseAnswer = -1;
    EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 11);
    EXPECT_TRUE(device.StayRequested);
    EXPECT_TRUE(device.Writes.empty());

    // A new device, so that the events counted below come from this load alone.
    LoaderDevice writing;
    writing.WriteAnswer = -1;
    EXPECT_EQ(loader.Program(path, &writing, true, nullptr, 2000), 11);
    EXPECT_TRUE(writing.StayRequested);
    EXPECT_EQ(std::count(writing.Events.begin(), writing.Events.end(), "clear"), 0);

    LoaderDevice mismatch;
    mismatch.VerifyMismatch = true;
    // A mismatch leaves Program as an exception, unlike refused erases and writes, which are
    // returned as 11.
    EXPECT_THROW(loader.Program(path, &mismatch, true, nullptr, 2000), CCommsVerifyException);
    EXPECT_TRUE(mismatch.StayRequested);
    // The one reset is the restart into the loader. A finished load has a second one after the
    // stay request is cleared.
    EXPECT_EQ(std::count(mismatch.Events.begin(), mismatch.Events.end(), "reset"), 1);
}

TEST_F(ProgramTest, NoComms)
{
    CRQV2FirmwareLoader loader;
    const std::string path = files.Write("rqv2.hex", SRecord(2, 0x20000, {1, 2}));
    // The file is good, so the 1 comes from the null device.
    EXPECT_EQ(loader.Program(path, nullptr, true, nullptr, 2000), 1);
}

} // namespace
