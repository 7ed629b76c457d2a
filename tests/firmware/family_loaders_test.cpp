/*
 * Checks what sets the loaders of the device families apart: block size, verify pass, file names,
 * prefixes, memory regions, and the checks made before any memory is touched. A fake device
 * supplies version words and serial numbers and records its reads, erases and writes, so the tests
 * judge both the result code and what reached the device. Prompts and the file chooser are
 * scripted, and firmware files are written as S-records. The last group follows the bitmap that is
 * sent along with the BKY firmware.
 */
#include "channels/dictionary/open_file_seam.h"
#include "firmware/gex_firmware_loader.h"
#include "firmware/hex_memory_region.h"
#include "firmware/xqv_firmware_loader.h"
#include "foundation/file_utils.h"
#include "platform/paths.h"
#include "tests/firmware/firmware_files.h"
#include "tests/firmware/loader_device.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/srecord_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using firmwaretest::CountingWaits;
using firmwaretest::FirmwareFiles;
using firmwaretest::LoaderDevice;
using kvrtest::SRecord;

TEST(FamilyLoaders, BlockSizeFromTheLoaderVersion)
{
    struct Case {
        std::uint16_t word;
        int blockSize;
    };
    // Each limit is tried on both sides: 500 gives 256 and 499 gives 64, while 202 gives 64 and
    // 201 gives 2. The word 0x8000 also gives 2, which fits a signed reading, where it is
    // negative.
    const Case cases[] = {{500, 256}, {524, 256}, {499, 64}, {202, 64}, {201, 2}, {0, 2}, {0x8000, 2}};
    CRQV2FirmwareLoader loader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        LoaderDevice device;
        device.SetLoaderVersion(c.word);
        loader.BeforeProgramming(&device);
        EXPECT_EQ(device.BlockSize, c.blockSize);
        loader.AfterProgramming(&device);
        // Whatever size was chosen, finishing must leave the maximum block size as the last thing
        // set on the device.
        EXPECT_EQ(device.Events.back(), "block max");
    }
}

TEST(FamilyLoaders, VerifyPassAbove507)
{
    // For these loaders the limit is strict: version 507 skips the verify pass and 508 is the
    // first to make it.
    std::vector<std::unique_ptr<CFirmwareLoader>> ruled;
    ruled.emplace_back(new CRQV3FirmwareLoader);
    ruled.emplace_back(new CR480FirmwareLoader);
    ruled.emplace_back(new CHQV3FirmwareLoader);
    ruled.emplace_back(new CBKYFirmwareLoader);
    for (auto& loader : ruled) {
        SCOPED_TRACE(loader->GetVersionPrefix());
        LoaderDevice device;
        device.SetLoaderVersion(507);
        EXPECT_FALSE(loader->VerifyAfterProgramming(&device));
        device.SetLoaderVersion(508);
        EXPECT_TRUE(loader->VerifyAfterProgramming(&device));
    }
    // The remaining loaders verify regardless of that limit, shown here with a version far below
    // it.
    LoaderDevice old;
    old.SetLoaderVersion(100);
    EXPECT_TRUE(CRQV2FirmwareLoader().VerifyAfterProgramming(&old));
    EXPECT_TRUE(CNQV3FirmwareLoader().VerifyAfterProgramming(&old));
    EXPECT_TRUE(CGEXFirmwareLoader().VerifyAfterProgramming(&old));
}

TEST(FamilyLoaders, NoVerifyPassStillSucceeds)
{
    CountingWaits waits;
    FirmwareFiles files;
    LoaderDevice device;
    // 507 is the highest version without a verify pass; skipping the pass must still end in result
    // 0.
    device.SetLoaderVersion(507);
    CHQV3FirmwareLoader loader;
    const std::string path = files.Write("rqv3.hex", SRecord(2, 0x100000, {1, 2}));
    EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 0);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the line begins with "verify".
    for (const std::string& line : device.MemoryLog())
        EXPECT_NE(line.rfind("verify", 0), 0u) << line;
}

TEST(FamilyLoaders, NamesPrefixesAndRegions)
{
    struct Case {
        std::unique_ptr<CFirmwareLoader> loader;
        const char* file;
        const char* prefix;
        const char* hex;
        std::uint32_t start;
        std::uint32_t size;
    };
    // The hex column holds the upper-case letters of the prefix as character codes, R as 52 and Q
    // as 51, whatever case the text column uses. ZGEX is the exception: its hex is the same as
    // GEX's, although its text prefix has the extra Z. Several loaders also share one file name,
    // so the prefix is what tells their firmware apart.
    Case cases[] = {
        {std::make_unique<CRQV2FirmwareLoader>(), "rqv2.hex", "rqv2 v", "525156322056", 0x20000, 0x60001},
        {std::make_unique<CNQVFirmwareLoader>(), "nqv.hex", "zemba v", "5A454D42412056", 0x20000, 0x60001},
        {std::make_unique<CRQV3FirmwareLoader>(), "rqv3.hex", "rqv3 v", "525156332056", 0x100000, 0x100001},
        {std::make_unique<CR480FirmwareLoader>(), "rqv3.hex", "r480 v", "523438302056", 0x100000, 0x100001},
        {std::make_unique<CHQV3FirmwareLoader>(), "rqv3.hex", "hqv3 v", "485156332056", 0x100000, 0x100001},
        {std::make_unique<CNQV3FirmwareLoader>(), "rqv3.hex", "nqv3 v", "4E5156332056", 0x100000, 0x100001},
        {std::make_unique<CR420FirmwareLoader>(), "rqv3.hex", "r420 v", "523432302056", 0x100000, 0x100001},
        {std::make_unique<CBKYFirmwareLoader>(), "bky.hex", "rqv3 v", "525156332056", 0x100000, 0x100001},
        {std::make_unique<CGEXFirmwareLoader>(), "gex.hex", "GEX V", "4745582056", 0x0, 0x8000},
        {std::make_unique<CZGEXFirmwareLoader>(), "zgex.hex", "ZGEX V", "4745582056", 0x0, 0x8000},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.loader->GetHexFileName(), c.file);
        EXPECT_EQ(c.loader->GetVersionPrefix(), c.prefix);
        EXPECT_EQ(c.loader->GetVersionPrefixHex(), c.hex);
        CHEXMemoryRegion* regions[kMaxFirmwareRegions] = {};
        int count = 0;
        c.loader->CreateRegions(regions, count);
        // Stops the test before regions[0] is used when no region was made.
        ASSERT_GE(count, 1);
        EXPECT_EQ(regions[0]->GetStart(), c.start);
        EXPECT_EQ(regions[0]->GetSize(), c.size);
        // The regions come back as raw pointers, and the loader's own function releases them.
        CFirmwareLoader::FreeRegions(regions, count);
    }
}

struct Rqv3Checks : ::testing::Test {
    // Version 508 is the lowest with a verify pass, so programming in these tests takes the full
    // path unless a check refuses it.
    Rqv3Checks() { device.SetLoaderVersion(508); }
    void Pointer(std::uint32_t pointer)
    {
        // The pointer is stored as two words, high half first: 0x80012345 puts 0x8001 at 220 and
        // 0x2345 at 222.
        device.SetWord(0, 220, static_cast<std::uint16_t>(pointer >> 16));
        device.SetWord(0, 222, static_cast<std::uint16_t>(pointer));
    }
    std::string File(const std::string& version)
    {
        return files.Write("rqv3.hex", kvrtest::SRecordImage(0x100000, kvrtest::VersionedFirmware("RQV3 V", version)));
    }
    CountingWaits waits;
    FirmwareFiles files;
    LoaderDevice device;
    CRQV3FirmwareLoader loader;
};

TEST_F(Rqv3Checks, BootloaderThroughThePointer)
{
    Pointer(0x80012345);
    device.SetWord(0, 0x12345, 521);
    int result = 1;
    EXPECT_TRUE(loader.CheckDevice(&device, result, nullptr));
    ASSERT_GE(device.ReadLog.size(), 2u);
    // The second read goes to 0x12345, so the top bit of the stored pointer has been dropped from
    // the address.
    EXPECT_EQ(device.ReadLog[1], (std::pair<int, std::uint32_t>{0, 0x12345}));
}

TEST_F(Rqv3Checks, BootloaderTableAndItsMessage)
{
    // With a zero pointer the bootloader version is looked for at fixed places instead. Here 520,
    // one below the required 521, gives result 8 and the message.
    Pointer(0);
    device.SetWord(1, 0x27D04, 520);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_EQ(loader.Program(File("5.21"), &device, true, nullptr, 2000), 8);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("bootloader update needed"));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The version of bootloader in your RQV3 is too old.\nThe device is required to have "
                             "minimum bootloader version of 5.21 or greater to use firmware version 5.1 or "
                             "higher.\nPlease contact quarn for details on updating your RQV3 bootloader."));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    // The refusal has to come before anything is erased or written, and before the device is asked
    // to stay in its loader.
    EXPECT_TRUE(device.MemoryLog().empty());
    EXPECT_FALSE(device.StayRequested);

    // No pair of the table: refused without a word.
    device.SetWord(1, 0x27D04, 0);
    kvrtest::ScriptedPrompts none;
    EXPECT_EQ(loader.Program(File("5.21"), &device, true, nullptr, 2000), 8);
    EXPECT_TRUE(none.Asked().empty());

    // The other fixed place with exactly 521 is accepted, so the minimum itself is enough.
    device.SetWord(1, 0x27814, 521);
    EXPECT_EQ(loader.Program(File("5.21"), &device, true, nullptr, 2000), 0);
}

TEST_F(Rqv3Checks, DowngradeOnlyOnHardwareThatTakesIt)
{
    Pointer(0);
    device.SetWord(1, 0x27814, 521);
    device.DeviceId = 0x12000001;
    // Serial 8444 is the last that may go down to 5.05 with this device id; 8445 below is refused
    // with result 9.
    device.Serial = 8444;
    EXPECT_EQ(loader.Program(File("5.05"), &device, true, nullptr, 2000), 0);

    // A fresh device keeps the successful run above out of the memory log that must be empty here.
    LoaderDevice other;
    other.SetLoaderVersion(508);
    other.SetWord(1, 0x27814, 521);
    other.DeviceId = 0x12000001;
    other.Serial = 8445;
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_EQ(loader.Program(File("5.05"), &other, true, nullptr, 2000), 9);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Incorrect hardware version"));
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The hardware version of the device does not support downgrade to version 5.0 "
                             "firmware..\n"));
    EXPECT_TRUE(other.MemoryLog().empty());

    // 5.10 is no downgrade: the hardware is not asked.
    LoaderDevice newer;
    newer.SetLoaderVersion(508);
    newer.SetWord(1, 0x27814, 521);
    newer.Serial = 8445;
    EXPECT_EQ(loader.Program(File("5.10"), &newer, true, nullptr, 2000), 0);
}

TEST_F(Rqv3Checks, FileWithoutVersionIsRefused)
{
    Pointer(0);
    // The bootloader is good, so the refusal can only come from the file. Its result 1 differs
    // from 8 for the bootloader and 9 for the hardware.
    device.SetWord(1, 0x27814, 521);
    const std::string path = files.Write("rqv3.hex", SRecord(2, 0x100000, {1, 2}));
    EXPECT_EQ(loader.Program(path, &device, true, nullptr, 2000), 1);
    EXPECT_TRUE(device.MemoryLog().empty());
}

// Answers the open-file question with a path, recording what was asked.
struct ScriptedFileChoice : IOpenFileSeam {
    // Installs itself for its own lifetime and then restores the seam it replaced, so a test needs
    // only to declare one. Until answer is set, the null string it returns acts as a cancelled
    // dialog.
    ScriptedFileChoice() : previous(SetOpenFileSeam(this)) {}
    ~ScriptedFileChoice() override { SetOpenFileSeam(previous); }
    QString ChooseFile(const OpenFileRequest& request) override
    {
        asked.push_back(request);
        return answer;
    }
    IOpenFileSeam* previous;
    QString answer;
    std::vector<OpenFileRequest> asked;
};

TEST(BkyBitmap, PresentFileIsSentWithoutAsking)
{
    FirmwareFiles files;
    const std::string path = files.Write("bitmaps.bin", std::string(1000, '\x5A'));
    LoaderDevice device;
    ScriptedFileChoice chooser;
    std::string given = path;
    UploadSupportFile(&device, 0, kBitmapAddress, given);
    EXPECT_TRUE(chooser.asked.empty());
    // 1000 bytes are 0x3E8, and the area is erased over exactly that length before it is written.
    const std::vector<std::string> memory = {"erase 0 0x600000 0x3E8", "write 0 0x600000 0x3E8"};
    EXPECT_EQ(device.MemoryLog(), memory);
    EXPECT_EQ(device.Bytes(0, 0x600000, 1000), std::vector<std::uint8_t>(1000, 0x5A));
}

TEST(BkyBitmap, MissingFileAsksInTheProgramFolder)
{
    FirmwareFiles files;
    LoaderDevice device;
    ScriptedFileChoice chooser;
    std::string path = files.Path("bitmaps.bin");
    UploadSupportFile(&device, 0, kBitmapAddress, path);
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].Title, QStringLiteral("Find Bitmap File"));
    EXPECT_EQ(chooser.asked[0].Filter, QStringLiteral("Bitmap Files (*.bin)|*.bin"));
    EXPECT_EQ(chooser.asked[0].DefaultExtension, QStringLiteral("bin"));
    EXPECT_EQ(chooser.asked[0].InitialFolder, NativePathText(GetApplicationDirectory()));
    EXPECT_FALSE(device.Touched()) << "cancelled";

    // A chosen file that is not there.
    chooser.answer = QString::fromStdString(files.Path("elsewhere.bin"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    std::string again = files.Path("bitmaps.bin");
    UploadSupportFile(&device, 0, kBitmapAddress, again);
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Upgrade Bitmap"));
    // The message names the path first asked for, bitmaps.bin, and not the missing file that was
    // chosen.
    EXPECT_EQ(prompts.Last().Text, QString::fromStdString("Cannot find the file " + files.Path("bitmaps.bin")
                                                          + ". This file is required to update the BKY."));
    EXPECT_FALSE(device.Touched());

    // An empty file, and one over the bound, are not sent.
    chooser.answer = QString::fromStdString(files.Write("empty.bin", ""));
    std::string empty;
    UploadSupportFile(&device, 0, kBitmapAddress, empty);
    // One byte over the bound is the smallest file that must be refused. It exists, so it is
    // refused for its size alone.
    const std::string large = files.Write("large.bin", std::string(kMaxSupportFileSize + 1, 'x'));
    UploadSupportFile(&device, 0, kBitmapAddress, const_cast<std::string&>(large));
    EXPECT_FALSE(device.Touched());
}

TEST(BkyBitmap, SentOnlyWithAGoodFileAndBeforeTheRestart)
{
    CountingWaits waits;
    FirmwareFiles files;
    ScriptedFileChoice chooser; // the program folder has no bitmaps.bin
    LoaderDevice device;
    device.SetLoaderVersion(508);
    CBKYFirmwareLoader loader;
    // The cut-off record fails with result 4, and the chooser stays unasked, so a bad firmware
    // file never leads to a bitmap being sent.
    EXPECT_EQ(loader.Program(files.Write("bky.hex", "S1\n"), &device, true, nullptr, 2000), 4);
    EXPECT_TRUE(chooser.asked.empty());
    chooser.answer = QString::fromStdString(files.Write("mine.bin", std::string(64, '\x01')));
    EXPECT_EQ(loader.Program(files.Write("bky.hex", SRecord(2, 0x100000, {1, 2})), &device, true, nullptr, 2000),
              0);
    ASSERT_EQ(chooser.asked.size(), 1u);
    ASSERT_GE(device.Events.size(), 3u);
    // The 64 bytes of the chosen bitmap are 0x40. Erase and write both come ahead of the halt,
    // while the device is still running its normal firmware.
    EXPECT_EQ(device.Events[0], "erase 0 0x600000 0x40");
    EXPECT_EQ(device.Events[1], "write 0 0x600000 0x40");
    EXPECT_EQ(device.Events[2], "halt");
}

} // namespace
