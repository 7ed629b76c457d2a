/*
 * These tests pin down how shift light records turn into bytes and back, and how light masks
 * change with a module's type. In memory a mask holds light n at bit n - 1; the byte image of a
 * ten-light module uses another bit order, so loading and saving must convert while eight-light
 * masks pass through. The mask tests call the conversions directly. The image tests place words at
 * fixed byte offsets, load the record, compare fields, then save and compare every byte.
 */
#include "shiftlights/shift_light_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct MaskCase {
    std::uint16_t display;
    std::uint16_t image;
};

// In the image light 1 sits at bit 8, lights 2 to 9 move down to bits 0 to 7, and light 10 stays
// at bit 9. So 0x00FF gives 0x0100 for light 1 plus 0x007F for lights 2 to 8, which is 0x017F.
TEST(LightMaskOrder, TenLightMasksStoreLightOneAtBitEight)
{
    const std::vector<MaskCase> cases = {
        {0x0201, 0x0300}, // lights 1 and 10
        {0x00FF, 0x017F}, // lights 1 to 8
        {0x0002, 0x0001}, // light 2
        {0x0100, 0x0080}, // light 9
        {0x03FF, 0x03FF},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(LightMaskToImage(c.display), c.image) << std::hex << c.display;
        EXPECT_EQ(LightMaskFromImage(c.image), c.display) << std::hex << c.image;
    }
    // Only the ten light bits take part.
    EXPECT_EQ(LightMaskFromImage(0xFC00), 0);
    EXPECT_EQ(LightMaskToImage(0xFC00), 0);
}

// The module type alone decides whether masks are reordered. The second half changes the type on
// the same module and checks two different mask fields, so converting only TrueLights would not
// pass.
TEST(LightMaskOrder, EightLightModulesAreLeftAlone)
{
    SHIFT_LIGHT_MODULE module;
    module.ModuleType = kModuleTypeYrk;
    module.Patterns[0].TrueLights = 0x0081;
    ModuleMasksToImage(module);
    EXPECT_EQ(module.Patterns[0].TrueLights, 0x0081);

    module.ModuleType = kModuleTypeF6xx;
    module.Patterns[3].FalseLights = 0x0201;
    module.Patterns[3].Pattern2 = 0x00FF;
    ModuleMasksToImage(module);
    EXPECT_EQ(module.Patterns[3].FalseLights, 0x0300);
    EXPECT_EQ(module.Patterns[3].Pattern2, 0x017F);
}

// Going from eight to ten lights shifts the mask up one bit, which keeps the pattern in the
// middle: 0x81, lights 1 and 8, becomes 0x102, lights 2 and 9. Going back shifts down, and the
// outermost lights 1 and 10 have no place among eight, so 0x201 becomes 0.
TEST(Recentre, MovesLightsBetweenEightAndTen)
{
    std::uint16_t mask = 0x81;
    RecentreLightMask(mask, 8, 10);
    EXPECT_EQ(mask, 0x102);
    mask = 0x201;
    RecentreLightMask(mask, 10, 8);
    EXPECT_EQ(mask, 0);
    mask = 0x102;
    RecentreLightMask(mask, 10, 8);
    EXPECT_EQ(mask, 0x81);

    // The last entry is used so that a loop stopping short of the end would be noticed. None
    // counts as eight lights, yet a change from None to a ten-light type must leave the masks as
    // they are; only the final call, from eight to ten, shifts them.
    SHIFT_LIGHT_MODULE module;
    module.Patterns[31].Pattern1 = 0x81;
    RecentreModuleMasks(module, kModuleTypeNone, kModuleTypeF6xx);
    EXPECT_EQ(module.Patterns[31].Pattern1, 0x81) << "from None nothing moves";
    RecentreModuleMasks(module, kModuleTypeYrk, kModuleTypeYrkC);
    EXPECT_EQ(module.Patterns[31].Pattern1, 0x81) << "same light count";
    RecentreModuleMasks(module, kModuleTypeYrkC, kModuleTypeBuiltIn);
    EXPECT_EQ(module.Patterns[31].Pattern1, 0x102);
}

TEST(Presets, InsertFillsTheFirstFourEntriesWithTheirChannels)
{
    SHIFT_LIGHT_MODULE module;
    // A marker in the entry just past the presets, checked at the end to show that inserting
    // leaves it untouched.
    module.Patterns[4].EnableChannel = 77;
    InsertPresetPatterns(module);
    const std::int16_t channels[] = {6004, 6008, 6007, 6006};
    // Each mask is a mirrored pair of eight lights: 1 and 8, 4 and 5, 3 and 6, 2 and 7.
    const std::uint16_t lights[] = {0x81, 0x18, 0x24, 0x42};
    const std::uint32_t colours[] = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00};
    for (int k = 0; k < 4; ++k) {
        const YRK_PATTERN& p = module.Patterns[k];
        EXPECT_EQ(p.EnableChannel, channels[k]);
        EXPECT_EQ(p.Enabled, 1);
        EXPECT_EQ(p.TrueLights, lights[k]);
        EXPECT_EQ(p.Colour1, colours[k]);
        EXPECT_EQ(p.ColourOff, 0xFFFF0000u);
        EXPECT_EQ(p.Colour2, 0xFF010101u);
        EXPECT_EQ(p.BitMask, 0xFFFF);
        // Combining the fields with OR gives zero only if each of them is zero.
        EXPECT_EQ(p.FalseLights | p.Pattern1 | p.Pattern2 | p.Period1 | p.Period2 | p.Exclusive, 0);
    }
    EXPECT_EQ(module.Patterns[4].EnableChannel, 77);
    EXPECT_TRUE(ModuleHasPatterns(module));
    EXPECT_FALSE(ModuleHasPatterns(SHIFT_LIGHT_MODULE{}));
}

TEST(LightCount, TenForF6xxAndTheBuiltInModule)
{
    EXPECT_EQ(LightCountForType(kModuleTypeNone), 8u);
    EXPECT_EQ(LightCountForType(kModuleTypeYrk), 8u);
    EXPECT_EQ(LightCountForType(kModuleTypeYrkC), 8u);
    EXPECT_EQ(LightCountForType(kModuleTypeF6xx), 10u);
    EXPECT_EQ(LightCountForType(kModuleTypeBuiltIn), 10u);
    // A type outside the known ones falls back to eight lights.
    EXPECT_EQ(LightCountForType(-1), 8u);
}

// The step of 7 is odd, so 256 successive bytes all differ before the sequence repeats: byte 0 is
// 3, byte 1 is 10, byte 36 is 255 and byte 37 wraps to 6. A field read from a neighbouring offset
// therefore shows up as a wrong value.
std::vector<std::uint8_t> PatternedRecord()
{
    std::vector<std::uint8_t> bytes(kShiftLightModulesRecordBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// Stores the low byte first, so 0xBEEF at offset 2 puts 0xEF at 2 and 0xBE at 3.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The modules follow a four-byte header made of ModuleCount and Reserved.
constexpr std::size_t ModuleAt(std::size_t k) { return 4 + k * kShiftLightModuleBytes; }
// The patterns start 8 bytes into their module.
constexpr std::size_t PatternAt(std::size_t k, std::size_t i) { return ModuleAt(k) + 8 + i * kYrkPatternBytes; }

TEST(ImageForm, FieldsSitAtTheirOffsets)
{
    // The vector starts zeroed, so the words placed below are the only non-zero content. They go
    // mostly into module 1 and pattern 2, which makes a wrong module or pattern size show as well
    // as a wrong field offset.
    std::vector<std::uint8_t> bytes(kShiftLightModulesRecordBytes);
    PutWord(bytes, 0, 2);
    PutWord(bytes, 2, 0xBEEF);
    PutWord(bytes, ModuleAt(1) + 4, 9001);
    PutWord(bytes, ModuleAt(1) + 1032, 44);
    PutWord(bytes, ModuleAt(1) + 1036, kModuleTypeYrk);
    PutWord(bytes, ModuleAt(1) + 1044, 0x1234);
    // The tail begins at offset 1046, right after the word at 1044, so this byte is
    // ReservedTail[21].
    bytes[ModuleAt(1) + 1067] = 0x5A;
    // Colour 0xAARRGGBB stored as the word 0xAARR, then 0xGGBB.
    PutWord(bytes, PatternAt(1, 2) + 4, 0x80FF);
    PutWord(bytes, PatternAt(1, 2) + 6, 0xA500);
    // The module has eight lights, so this mask is expected back unchanged as 0x0024.
    PutWord(bytes, PatternAt(1, 2) + 16, 0x0024);
    PutWord(bytes, PatternAt(1, 2) + 30, 0xFFFF);

    const SHIFT_LIGHT_MODULES record = LoadShiftLightModules(bytes.data());
    EXPECT_EQ(record.ModuleCount, 2);
    EXPECT_EQ(record.Reserved, static_cast<std::int16_t>(0xBEEF));
    const SHIFT_LIGHT_MODULE& m = record.Modules[1];
    EXPECT_EQ(m.ActivePatternsChannel.Id, 9001);
    EXPECT_EQ(m.CanId, 44);
    EXPECT_EQ(m.ModuleType, kModuleTypeYrk);
    EXPECT_EQ(m.Reserved, 0x1234);
    EXPECT_EQ(m.ReservedTail[21], 0x5A);
    EXPECT_EQ(m.Patterns[2].Colour1, 0x80FFA500u);
    EXPECT_EQ(m.Patterns[2].TrueLights, 0x0024);
    EXPECT_EQ(m.Patterns[2].BitMask, 0xFFFF);

    // The filler differs from the expected bytes, so a byte that saving skips makes the comparison
    // fail, even where zero is expected.
    std::vector<std::uint8_t> saved(kShiftLightModulesRecordBytes, 0xEE);
    SaveShiftLightModules(record, saved.data());
    EXPECT_EQ(saved, bytes);
}

TEST(ImageForm, LoadThenSaveGivesTheBytesBack)
{
    std::vector<std::uint8_t> bytes = PatternedRecord();
    // Modules 1 and 3 have ten lights; their masks use only light bits.
    const std::int16_t types[] = {kModuleTypeF6xx, kModuleTypeYrkC, kModuleTypeBuiltIn, 99};
    for (std::size_t k = 0; k < kModuleCount; ++k) {
        PutWord(bytes, ModuleAt(k) + 1036, static_cast<std::uint16_t>(types[k]));
        // Eight-light masks are not reordered, so their patterned 16-bit words survive as they
        // are.
        if (LightCountForType(types[k]) <= 8)
            continue;
        // The four mask words at offsets 16, 18, 20 and 22 are cut to ten bits, because loading
        // drops higher bits and saving could not bring them back. For entry 31 and offset 22 the
        // sum is 1169, or 0x491, which is cut to 0x091.
        for (std::size_t i = 0; i < kPatternsPerModule; ++i) {
            for (std::size_t field = 16; field < 24; field += 2)
                PutWord(bytes, PatternAt(k, i) + field, static_cast<std::uint16_t>((i * 37 + field) & 0x3FF));
        }
    }
    const SHIFT_LIGHT_MODULES record = LoadShiftLightModules(bytes.data());
    std::vector<std::uint8_t> saved(bytes.size());
    SaveShiftLightModules(record, saved.data());
    EXPECT_EQ(saved, bytes);
}

TEST(ImageForm, TenLightMasksDropBitsAboveTen)
{
    std::vector<std::uint8_t> bytes(kShiftLightModulesRecordBytes);
    PutWord(bytes, ModuleAt(0) + 1036, kModuleTypeF6xx);
    // Bit 0 of the image is light 2, which loads as 0x0002; the six bits above the ten lights are
    // lost.
    PutWord(bytes, PatternAt(0, 0) + 16, 0xFC01);
    const SHIFT_LIGHT_MODULES record = LoadShiftLightModules(bytes.data());
    EXPECT_EQ(record.Modules[0].Patterns[0].TrueLights, 0x0002);
}

} // namespace

namespace {

// Reads a word low byte first and makes it signed, independently of the code under test: the
// pattern's first bytes, 3 and 10, give 0x0A03.
std::int16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

TEST(ShiftLightsRecord, FieldsSitAtTheirOffsetsAndEveryByteComesBack)
{
    std::vector<std::uint8_t> bytes(kShiftLightsRecordBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const SHIFT_LIGHTS record = ReadShiftLights(bytes.data());
    EXPECT_EQ(record.RpmChannel.Id, WordAt(bytes, 0));
    EXPECT_EQ(record.RpmChannel.X, static_cast<std::uint16_t>(WordAt(bytes, 2)));
    EXPECT_EQ(record.Filter, WordAt(bytes, 4));
    EXPECT_EQ(record.Hysteresis, WordAt(bytes, 6));
    EXPECT_EQ(record.GearChannel.Id, WordAt(bytes, 8));
    EXPECT_EQ(record.UpShiftRpmChannel.Id, WordAt(bytes, 12));
    EXPECT_EQ(record.UpShiftLightChannels[0].Id, WordAt(bytes, 16));
    EXPECT_EQ(record.UpShiftLightChannels[7].Id, WordAt(bytes, 44));
    EXPECT_EQ(record.UpShiftMethod, WordAt(bytes, 50));
    // Each gear takes a row of eight words, 16 bytes, so this entry lies at 52 + 32 + 2 = 86 and
    // the last one, [9][7], at 52 + 144 + 14 = 210.
    EXPECT_EQ(record.UpShiftRpm[2][1], WordAt(bytes, 52 + 16 * 2 + 2 * 1)) << "gear 3, light 2";
    EXPECT_EQ(record.UpShiftRpm[9][7], WordAt(bytes, 210));
    EXPECT_EQ(record.DownShiftRpmChannel.Id, WordAt(bytes, 248));
    EXPECT_EQ(record.DownShiftLightChannel.Id, WordAt(bytes, 252));
    EXPECT_EQ(record.DownShiftMethod, WordAt(bytes, 256));
    EXPECT_EQ(record.DownShiftRpm[0], WordAt(bytes, 258));
    EXPECT_EQ(record.DownShiftRpm[9], WordAt(bytes, 276));

    // Bytes with no field check above, such as 48 to 49 and 212 to 247, are covered only by this
    // comparison of the whole record.
    std::vector<std::uint8_t> written(kShiftLightsRecordBytes, 0);
    WriteShiftLights(record, written.data());
    EXPECT_EQ(written, bytes);
}

} // namespace
