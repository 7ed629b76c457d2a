/*
 * Checks the KVR image converters byte by byte: each version step alone, then the whole chain,
 * then the filer that runs the chain on files. A step test fills an old image with a pattern,
 * patches the words the step looks at, converts it and compares ranges with Moved and Zero, which
 * pins offsets, strides and cleared room. The chain tests take images of versions 10 to 16 up to
 * 17. One goes on into a document, where the follow-up conversion runs only after the channel and
 * the image are in place.
 */
#include "conversion/kvr_steps.h"

#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "conversion/cfg_convert_runner.h"
#include "conversion/converter_chains.h"
#include "conversion/gen2_importer.h"
#include "platform/exception.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "tests/conversion/step_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace steptest;

namespace {

// Version 10 packs its sections without padding: four RS232 sections of 8046 bytes from 18006 end
// at 50190, where the CAN sections begin.
constexpr std::size_t kRs232Of10 = 18006;
constexpr std::size_t kCanOf10 = 50190;
// From version 11 to 16 the sections start two bytes later and are longer: 18008 + 4 * 8052 =
// 50216. Version 17 moves them again, so its tests use their own offsets.
constexpr std::size_t kRs232 = 18008;
constexpr std::size_t kCan = 50216;
// Start of the input block, which runs for 14632 bytes up to 18006 in the images before version
// 17.
constexpr std::size_t kInputs = 3374;

// The steps that really convert, oldest first. CCfgConvert_KVR_pre_10 is left out because its
// Convert refuses, so the shared loop over accepted versions would fail on it.
std::vector<std::unique_ptr<CCfgConvertStep>> AllSteps()
{
    std::vector<std::unique_ptr<CCfgConvertStep>> steps;
    steps.push_back(std::make_unique<CCfgConvert_KVR_10_to_11>());
    steps.push_back(std::make_unique<CCfgConvert_KVR_11_to_12>());
    steps.push_back(std::make_unique<CCfgConvert_KVR_12_to_13>());
    steps.push_back(std::make_unique<CCfgConvert_KVR_13_to_14>());
    steps.push_back(std::make_unique<CCfgConvert_KVR_14_to_15>());
    steps.push_back(std::make_unique<CCfgConvert_KVR_15_to_16>());
    steps.push_back(std::make_unique<CCfgConvert_KVR_16_to_17>());
    return steps;
}

// The size comes from the step itself, so a wrong GetOldImageSize also shows up in the tests that
// compare fixed offsets. The pattern puts its own bytes over the version word too; a test that
// depends on that word has to set it afterwards.
std::vector<std::uint8_t> OldImage(const CCfgConvertStep& step)
{
    return PatternImage(static_cast<std::size_t>(step.GetOldImageSize()));
}

std::vector<std::uint8_t> Bytes(const std::vector<std::uint8_t>& image, std::size_t offset, std::size_t length)
{
    return std::vector<std::uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(offset),
                                     image.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// Reads a 32-bit value with its low word first, the opposite of Get32HighFirst. Each half goes
// through uint16_t before it is widened; otherwise a low word of 0xFFFF would sign-extend and
// overwrite the high half, and 65535 would read as -1.
std::int32_t Get32(const std::vector<std::uint8_t>& image, std::size_t offset)
{
    return static_cast<std::int32_t>(static_cast<std::uint16_t>(Get16(image, offset)) |
                                     (static_cast<std::uint32_t>(static_cast<std::uint16_t>(Get16(image, offset + 2)))
                                      << 16));
}

} // namespace

TEST(KvrSteps, EachStepRefusesAnotherVersionOrAShortImageWithoutWriting)
{
    for (const auto& step : AllSteps()) {
        SCOPED_TRACE(step->GetToVersion());
        std::vector<std::uint8_t> old = OldImage(*step);
        // The version word in the image is set to a value that fits no step, which shows that
        // Convert decides by its version argument and not by the image.
        Put16(old, 4, 333);
        // A fill of 0xCC makes writes visible: after the refused calls the count of 0xCC must
        // still equal the image size, so even one stray byte fails the test.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(step->GetImageSize()), 0xCC);
        const auto from = static_cast<std::int16_t>(step->GetFromVersion() * 10);
        // The accepted range is from to from + 9. For the step from 10 this means 100 to 109, so
        // 110 and 99 are refused, and 100 is refused too when the old image is one byte short.
        EXPECT_FALSE(step->Convert(image.data(), static_cast<std::int16_t>(from + 10), old.data(), old.size()));
        EXPECT_FALSE(step->Convert(image.data(), static_cast<std::int16_t>(from - 1), old.data(), old.size()));
        EXPECT_FALSE(step->Convert(image.data(), from, old.data(), old.size() - 1));
        EXPECT_EQ(std::count(image.begin(), image.end(), 0xCC), static_cast<std::ptrdiff_t>(image.size()));

        // Any tenth of the version counts; the checksum bytes are carried.
        ASSERT_TRUE(step->Convert(image.data(), static_cast<std::int16_t>(from + 9), old.data(), old.size()));
        EXPECT_TRUE(Moved(image, 0, old, 0, 4));
        // After a successful call the fill has to be gone almost everywhere, including the room
        // that is new in the target. The one percent leaves space for carried bytes that happen to
        // be 0xCC.
        EXPECT_LT(std::count(image.begin(), image.end(), 0xCC), static_cast<std::ptrdiff_t>(image.size() / 100));
        // The first two steps stamp their version; the later ones carry it.
        const std::int16_t to = step->GetToVersion();
        // With 333 in the old image, the step to 11 gives 110 and the step to 12 gives 120, while
        // the step to 13 and those after it leave 333 in place.
        EXPECT_EQ(Get16(image, 4), to <= 12 ? to * 10 : 333);
    }
    // This entry only describes an image of 462500 bytes. Even with an image of that size and
    // version 100 it refuses and leaves the target untouched.
    CCfgConvert_KVR_pre_10 descriptor;
    const std::vector<std::uint8_t> old = PatternImage(462500);
    std::vector<std::uint8_t> image(462500, 0xCC);
    EXPECT_FALSE(descriptor.Convert(image.data(), 100, old.data(), old.size()));
    EXPECT_EQ(std::count(image.begin(), image.end(), 0xCC), static_cast<std::ptrdiff_t>(image.size()));
}

// Version 10 stores rates and frame formats as small codes; version 11 stores the rate itself in
// 32 bits and the frame format as a bit word. The cases cover codes in the table, codes outside it
// and negative ones.
TEST(KvrSteps, TenToElevenStoresRatesAsBitsPerSecondAndFrameFormatsAsWords)
{
    struct Case {
        std::int16_t FirstWord;
        std::int16_t Rate;
        std::int16_t Second;
        std::int16_t Frame;
        std::int16_t Can;
        std::int32_t WantRate;
        std::int32_t WantSecond;
        std::uint16_t WantFrame;
        std::int32_t WantCan;
    };
    // In the first row code 3 becomes 9600 and code 7 becomes 115200. Code 12 lies outside the
    // table and gives 0. Negative codes count for the first rate only: -1 gives 749999 and -3
    // gives 249999, while -2 and -4 as second rate give 0. Frame codes 6 and -2 give the same word
    // as code 0.
    const Case cases[] = {
        {0, 3, 7, 2, 4, 9600, 115200, 0x0C28, 19200},
        {0, -1, -2, 0, 0, 749999, 0, 0x0928, 0},
        {0, -3, 0, 6, -1, 249999, 0, 0x0928, 0},
        {0, 12, 11, -2, 12, 0, 38400, 0x0928, 0},
        {1, 0, 5, 5, 10, 1200, 0, 0x0A24, 31250},
        {1, 7, -4, 1, 7, 115200, 0, 0x0988, 115200},
    };
    // The last RS232 and CAN sections, so that the strides are right too.
    const std::size_t rs232 = kRs232Of10 + 8046 * 3;
    // Section 31 is the last of 32. A stride wrong by one byte would put the read 31 bytes off,
    // which a test on section 0 could not show.
    const std::size_t can = kCanOf10 + 8042 * 31;
    const std::size_t newRs232 = kRs232 + 8052 * 3;
    const std::size_t newCan = kCan + 8044 * 31;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rate);
        std::vector<std::uint8_t> old = PatternImage(462500);
        Put16(old, rs232, c.FirstWord);
        // In the old section the three codes are neighbouring words in the order rate, frame,
        // second rate. The new section has the two 32-bit rates first, at 7884 and 7888, and the
        // frame word behind them at 7892.
        Put16(old, rs232 + 7884, c.Rate);
        Put16(old, rs232 + 7886, c.Frame);
        Put16(old, rs232 + 7888, c.Second);
        Put16(old, can + 8024, c.Can);
        CCfgConvert_KVR_10_to_11 step;
        const std::vector<std::uint8_t> image = RunStep(step, old);
        EXPECT_EQ(Get32HighFirst(image, newRs232 + 7884), c.WantRate);
        EXPECT_EQ(Get32HighFirst(image, newRs232 + 7888), c.WantSecond) << c.Second;
        EXPECT_EQ(static_cast<std::uint16_t>(Get16(image, newRs232 + 7892)), c.WantFrame) << c.Frame;
        EXPECT_EQ(Get16(image, newRs232 + 7894), 0);
        // The CAN rate does not stay in its place: the code at 8024 is cleared and the 32-bit rate
        // goes to 8036, behind the words that are carried.
        EXPECT_EQ(Get32HighFirst(image, newCan + 8036), c.WantCan) << c.Can;
        EXPECT_EQ(Get16(image, newCan + 8024), 0);
    }

    // 9600 is stored high word first.
    std::vector<std::uint8_t> old = PatternImage(462500);
    Put16(old, kRs232Of10 + 7884, 3);
    CCfgConvert_KVR_10_to_11 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    // 9600 is 0x2580. The high word 0 comes first as 00 00, then the low word with its own bytes
    // in little-endian order as 80 25. A plain little-endian 32-bit store would give 80 25 00 00.
    EXPECT_EQ(Bytes(image, kRs232 + 7884, 4), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x25}));
    for (std::size_t i : {0u, 3u}) {
        SCOPED_TRACE(i);
        const std::size_t from = kRs232Of10 + 8046 * i;
        const std::size_t to = kRs232 + 8052 * i;
        // Up to the rate nothing moves; behind it everything moves by 6 bytes, for example 7894 to
        // 7900. The last 8 bytes of the old section would land at 8044, but that place must be
        // zero, so they are not carried.
        EXPECT_TRUE(Moved(image, to, old, from, 7884));
        EXPECT_TRUE(Moved(image, to + 7900, old, from + 7894, 4));
        EXPECT_TRUE(Moved(image, to + 7904, old, from + 7898, 4));
        EXPECT_TRUE(Moved(image, to + 7908, old, from + 7902, 128));
        EXPECT_TRUE(Moved(image, to + 8036, old, from + 8030, 8));
        EXPECT_TRUE(Zero(image, to + 8044, 8));
    }
    for (std::size_t i : {0u, 31u}) {
        SCOPED_TRACE(i);
        const std::size_t from = kCanOf10 + 8042 * i;
        const std::size_t to = kCan + 8044 * i;
        // Only the rate code at 8024 is missing from the carried ranges, since it is converted.
        // The section grows by just 2 bytes, from 8042 to 8044, and ends in four zero bytes behind
        // the new rate.
        EXPECT_TRUE(Moved(image, to, old, from, 8022));
        EXPECT_TRUE(Moved(image, to + 8022, old, from + 8022, 2));
        EXPECT_TRUE(Moved(image, to + 8026, old, from + 8026, 10));
        EXPECT_TRUE(Zero(image, to + 8040, 4));
    }
    // These two zero bytes are the gap that moves the first RS232 section from 18006 to 18008.
    EXPECT_TRUE(Zero(image, 18006, 2));
}

// Both lists are copied by the count stored behind them, so the count is limited to what the old
// image has room for: 200 entries of 18 bytes and 8 records of 268 bytes. A count that is too
// large or negative becomes the full list, not an empty one; 0 stays 0.
TEST(KvrSteps, TenToElevenClampsItsListCounts)
{
    struct Case {
        std::int16_t Entries;
        std::int16_t WantEntries;
        std::int16_t Records;
        std::int16_t WantRecords;
    };
    for (const Case& c : {Case {250, 200, 9, 8}, Case {-1, 200, -1, 8}, Case {37, 37, 3, 3}, Case {0, 0, 0, 0},
                          Case {199, 199, 7, 7}}) {
        SCOPED_TRACE(c.Entries);
        std::vector<std::uint8_t> old = PatternImage(462500);
        // Each count directly follows its list: 333706 + 200 * 18 = 337306 and 366106 + 8 * 268 =
        // 368250.
        Put16(old, 337306, c.Entries);
        Put16(old, 368250, c.Records);
        CCfgConvert_KVR_10_to_11 step;
        const std::vector<std::uint8_t> image = RunStep(step, old);
        const auto n = static_cast<std::size_t>(c.WantEntries);
        EXPECT_EQ(Get16(image, 342974), c.WantEntries);
        // With 37 entries, 666 bytes are carried and the other 463 of the 500 new entries, 8334
        // bytes, must be zero. Old bytes behind the count, though filled with the pattern, must
        // not come through.
        EXPECT_TRUE(Moved(image, 333974, old, 333706, 18 * n));
        EXPECT_TRUE(Zero(image, 333974 + 18 * n, 18 * (500 - n)));
        const auto m = static_cast<std::size_t>(c.WantRecords);
        EXPECT_TRUE(Moved(image, 371878, old, 366106, 268 * m));
        EXPECT_TRUE(Zero(image, 371878 + 268 * m, 379240 - 371878 - 268 * m));
    }
}

// The pattern image shows both kinds of mistake: a block copied to a wrong place fails Moved, and
// old bytes left in room that is new in version 11 fail Zero.
TEST(KvrSteps, TenToElevenMovesItsBlocksAndLeavesTheNewRoomZero)
{
    CCfgConvert_KVR_10_to_11 step;
    const std::vector<std::uint8_t> old = OldImage(step);
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_EQ(Get16(image, 4), 110);
    EXPECT_TRUE(Moved(image, 6, old, 6, 18000));
    EXPECT_TRUE(Moved(image, 309636, old, 309368, 12352));
    EXPECT_TRUE(Moved(image, 344680, old, 339012, 7708));
    EXPECT_TRUE(Moved(image, 352728, old, 346956, 19150));
    EXPECT_TRUE(Moved(image, 385138, old, 376150, 8490));
    EXPECT_TRUE(Moved(image, 333634, old, 333366, 168));
    EXPECT_TRUE(Moved(image, 333802, old, 333534, 2));
    EXPECT_TRUE(Moved(image, 333804, old, 333536, 168));
    EXPECT_TRUE(Moved(image, 333972, old, 333704, 2));
    EXPECT_TRUE(Moved(image, 342976, old, 337308, 1510));
    EXPECT_TRUE(Moved(image, 321988, old, 321720, 11646));
    EXPECT_TRUE(Moved(image, 307626, old, 307536, 1322));
    EXPECT_TRUE(Moved(image, 308948, old, 308858, 488));
    // Word 174 of each 178-byte record is cleared.
    for (std::size_t r : {0u, 31u}) {
        EXPECT_TRUE(Moved(image, 379240 + 178 * r, old, 370252 + 178 * r, 174)) << r;
        EXPECT_EQ(Get16(image, 379414 + 178 * r), 0) << r;
        EXPECT_TRUE(Moved(image, 379416 + 178 * r, old, 370428 + 178 * r, 2)) << r;
    }
    // 5696 is 32 * 178, so this is the block right behind the last of the records checked above.
    // It moves by the same distance as they do.
    EXPECT_TRUE(Moved(image, 379240 + 5696, old, 370252 + 5696, 202));
    // The table of four-word rows gets eight-word rows.
    EXPECT_TRUE(Moved(image, 352388, old, 346720, 12));
    EXPECT_TRUE(Moved(image, 352400, old, 346732, 4));
    EXPECT_TRUE(Moved(image, 352404, old, 346736, 16));
    EXPECT_TRUE(Moved(image, 352438, old, 346754, 2));
    // The first and the last of ten rows. Row 9 is read at 346756 + 72 and lands at 352440 + 144,
    // which fails if either stride is wrong.
    for (std::size_t j : {0u, 9u}) {
        EXPECT_TRUE(Moved(image, 352440 + 16 * j, old, 346756 + 8 * j, 8)) << j;
        EXPECT_TRUE(Zero(image, 352448 + 16 * j, 8)) << j;
    }
    EXPECT_TRUE(Moved(image, 352636, old, 346864, 52));

    // Ranges that no block fills. Most are the gaps between two moved blocks, such as 309436 + 200
    // = 309636, where the next block begins; the last one is the whole tail of the image.
    for (const auto& [first, length] : std::vector<std::pair<std::size_t, std::size_t>> {
             {307624, 2}, {309436, 200}, {344486, 194}, {352420, 18}, {352592, 44}, {352688, 40},
             {393628, 473988 - 393628}}) {
        EXPECT_TRUE(Zero(image, first, length)) << first;
    }
}

// The version word is the only difference between the two images. Once it is set back to 110, the
// whole vectors are compared, which checks the size as well.
TEST(KvrSteps, ElevenToTwelveCarriesTheWholeImage)
{
    CCfgConvert_KVR_11_to_12 step;
    std::vector<std::uint8_t> old = OldImage(step);
    Put16(old, 4, 110);
    std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_EQ(Get16(image, 4), 120);
    Put16(image, 4, 110);
    EXPECT_EQ(image, old);
}

TEST(KvrSteps, TwelveToThirteenCarriesTheInputBlockAndFixesSwitchMethods)
{
    CCfgConvert_KVR_12_to_13 step;
    std::vector<std::uint8_t> old = OldImage(step);
    // Four switch records of 16 bytes start here, each with its method word at offset 4. Method
    // 130 becomes 30, and another value such as 131 is kept.
    const std::size_t switches = kInputs + 5624;
    Put16(old, switches + 4, 130);
    Put16(old, switches + 16 + 4, 131);
    Put16(old, switches + 48 + 4, 130);
    // Not a switch record's method word.
    Put16(old, kInputs + 4, 130);
    // This would be the method word of a fifth record. It must stay 130, which shows that the loop
    // in the step stops after four.
    Put16(old, switches + 64 + 4, 130);
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_EQ(Get16(image, switches + 4), 30);
    EXPECT_EQ(Get16(image, switches + 16 + 4), 131);
    EXPECT_EQ(Get16(image, switches + 48 + 4), 30);
    EXPECT_EQ(Get16(image, kInputs + 4), 130);
    EXPECT_EQ(Get16(image, switches + 64 + 4), 130);
    // The three ranges cover everything up to 18006 except the words at switches + 4 and switches
    // + 52, the two methods that were changed. No other byte may differ.
    EXPECT_TRUE(Moved(image, 0, old, 0, switches + 4));
    EXPECT_TRUE(Moved(image, switches + 6, old, switches + 6, 46));
    EXPECT_TRUE(Moved(image, switches + 54, old, switches + 54, 18006 - switches - 54));
    EXPECT_TRUE(Zero(image, 18006, 2));
}

// A CAN section has its group words byte-swapped only if its first word is 18 and its word at 7684
// is 1. The section kept has the first condition alone and otherType the second alone, so both
// must come through unchanged.
TEST(KvrSteps, TwelveToThirteenSwapsGroupWordsAndWidensTables)
{
    CCfgConvert_KVR_12_to_13 step;
    std::vector<std::uint8_t> old = OldImage(step);
    const std::size_t swapped = kCan + 8044 * 31;
    Put16(old, swapped, 18);
    Put16(old, swapped + 7684, 1);
    Put16(old, swapped + 7720 + 2, 0x1234);
    // There are 16 groups of 10 bytes from 7720, which ends at 7880. In each, the words at offsets
    // 2 and 4 are swapped, 0x1234 to 0x3412 for example. Group 0 tests the first word and group 15
    // the second, so both ends of the loop are covered.
    Put16(old, swapped + 7720 + 10 * 15 + 4, 0x0A0B);
    const std::size_t kept = kCan + 8044 * 2;
    Put16(old, kept, 18);
    Put16(old, kept + 7684, 0);
    Put16(old, kept + 7720 + 2, 0x1234);
    const std::size_t otherType = kCan + 8044 * 3;
    Put16(old, otherType, 17);
    Put16(old, otherType + 7684, 1);
    // The word at offset 10 of a table B record decides the word that is inserted at 126: 1 gives
    // 3 and 0 gives 0.
    Put16(old, 349332 + 10, 1);
    Put16(old, 349332 + 130 + 10, 0);
    const std::vector<std::uint8_t> image = RunStep(step, old);

    EXPECT_EQ(Get16(image, swapped + 7720 + 2), 0x3412);
    EXPECT_EQ(Get16(image, swapped + 7720 + 10 * 15 + 4), 0x0B0A);
    EXPECT_TRUE(Moved(image, swapped, old, swapped, 7720 + 2));
    EXPECT_TRUE(Moved(image, swapped + 7720 + 6, old, swapped + 7720 + 6, 4));
    EXPECT_TRUE(Moved(image, swapped + 7880, old, swapped + 7880, 164));
    EXPECT_EQ(Get16(image, kept + 7720 + 2), 0x1234);
    EXPECT_TRUE(Moved(image, otherType, old, otherType, 8044));
    EXPECT_TRUE(Moved(image, kRs232, old, kRs232, 32208));

    // Table A: two zero bytes inside each record; table B: the new words.
    EXPECT_TRUE(Moved(image, 345430 + 132 * 29, old, 345430 + 130 * 29, 126));
    EXPECT_TRUE(Zero(image, 345430 + 132 * 29 + 126, 2));
    EXPECT_TRUE(Moved(image, 345430 + 132 * 29 + 128, old, 345430 + 130 * 29 + 126, 4));
    EXPECT_TRUE(Moved(image, 349390, old, 349330, 2));
    EXPECT_EQ(Get16(image, 349392 + 126), 3);
    EXPECT_EQ(Get16(image, 349392 + 136 + 126), 0);
    EXPECT_TRUE(Zero(image, 349392 + 128, 6));
    // The last of the 20 records. The first 126 bytes keep their place, and the word that followed
    // them moves to 134, behind the inserted word and six zero bytes.
    EXPECT_TRUE(Moved(image, 349392 + 136 * 19, old, 349332 + 130 * 19, 126));
    EXPECT_TRUE(Moved(image, 349392 + 136 * 19 + 134, old, 349332 + 130 * 19 + 126, 2));
    EXPECT_TRUE(Moved(image, 352112, old, 351932, 2));
    EXPECT_TRUE(Moved(image, 352114, old, 351934, 40));

    // Blocks behind the two tables move by 180 bytes, which is 30 * 2 for table A plus 20 * 6 for
    // table B. From 384936 on the distance is 1972, because 32 records that each grew by 56 bytes
    // add another 1792.
    for (const auto& [source, target, length] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> {
             {309636, 309636, 12352}, {321988, 321988, 11646}, {344680, 344680, 750},  {351974, 352154, 414},
             {352388, 352568, 340},   {352728, 352908, 16584}, {369312, 369492, 1160}, {370472, 370652, 544},
             {371016, 371196, 130},   {371878, 372058, 7362},  {385138, 387110, 222},  {389114, 401534, 656},
             {389770, 402190, 1502},  {391272, 403692, 1002},  {392274, 404694, 1354}, {371146, 371326, 732},
             {333634, 333634, 11046}, {384936, 386908, 2},     {384938, 386910, 200},  {388520, 400652, 2},
             {388522, 400654, 200},   {388914, 401334, 200},   {388722, 400854, 192},  {393628, 406048, 2},
             {393630, 406050, 2},     {307624, 307624, 2},     {307626, 307626, 1322}, {308948, 308948, 488},
             {309436, 309436, 200}}) {
        EXPECT_TRUE(Moved(image, target, old, source, length)) << source;
    }
    // Records with zero runs.
    EXPECT_TRUE(Moved(image, 379420 + 234 * 31, old, 379240 + 178 * 31, 168));
    // The first kind of record grows in the middle: 168 carried, 56 zero and 10 carried bytes make
    // 234, against 178 before. The third kind does the same, 264 + 256 + 8 = 528 against 272. The
    // second ends in its zero run, so old bytes from 138 on are not carried.
    EXPECT_TRUE(Zero(image, 379420 + 234 * 31 + 168, 56));
    EXPECT_TRUE(Moved(image, 379420 + 234 * 31 + 224, old, 379240 + 178 * 31 + 168, 10));
    EXPECT_TRUE(Moved(image, 393532 + 178 * 19, old, 385360 + 158 * 19, 138));
    EXPECT_TRUE(Zero(image, 393532 + 178 * 19 + 138, 40));
    EXPECT_TRUE(Moved(image, 406052 + 528, old, 393632 + 272, 264));
    EXPECT_TRUE(Zero(image, 406052 + 528 + 264, 256));
    EXPECT_TRUE(Moved(image, 406052 + 528 + 520, old, 393632 + 272 + 264, 8));

    for (const auto& [first, length] : std::vector<std::pair<std::size_t, std::size_t>> {
             {18006, 2}, {387332, 393532 - 387332}, {397092, 400652 - 397092}, {401046, 401334 - 401046},
             {407108, 486376 - 407108}}) {
        EXPECT_TRUE(Zero(image, first, length)) << first;
    }
}

// A comms item gets -1 in its words at 8 and 26 when the mode of its section and its own type fit
// together. Otherwise the word at 8 is carried and the one at 26 is zero. The two bytes at 28 are
// zero either way.
TEST(KvrSteps, ThirteenToFourteenNormalisesCommsItems)
{
    struct Case {
        std::int16_t Mode;
        std::int16_t Type;
        bool Marked;
    };
    // The cases sit on the edges of the rule: mode 0 marks type 4 but not 5, mode 1 marks 5 and 8
    // but not 4 or 9, and mode 2 marks neither 4 nor 6.
    const Case cases[] = {{0, 4, true},  {0, 5, false}, {1, 5, true},  {1, 8, true},
                          {1, 4, false}, {1, 9, false}, {2, 4, false}, {2, 6, false}};
    CCfgConvert_KVR_13_to_14 step;
    for (const bool rs232 : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (rs232 ? "RS232 " : "CAN ") << c.Mode << " " << c.Type);
            std::vector<std::uint8_t> old = OldImage(step);
            const std::size_t section = rs232 ? kRs232 + 8052 * 3 : kCan + 8044 * 31;
            // The last of 256 items of 30 bytes: 2 + 30 * 256 = 7682, which is also where the mode
            // word follows. Taking the last item of the last section tests every stride at once.
            const std::size_t record = section + 2 + 30 * 255;
            Put16(old, section + 7682, c.Mode);
            Put16(old, record + 6, c.Type);
            const std::vector<std::uint8_t> image = RunStep(step, old);
            EXPECT_TRUE(Moved(image, record, old, record, 8));
            EXPECT_TRUE(Moved(image, record + 10, old, record + 10, 16));
            EXPECT_TRUE(Zero(image, record + 28, 2));
            if (c.Marked) {
                EXPECT_EQ(Get16(image, record + 8), -1);
                EXPECT_EQ(Get16(image, record + 26), -1);
            } else {
                EXPECT_TRUE(Moved(image, record + 8, old, record + 8, 2));
                EXPECT_TRUE(Zero(image, record + 26, 2));
            }
            // The rest of the section is carried.
            EXPECT_TRUE(Moved(image, section + 7682, old, section + 7682, rs232 ? 8052 - 7682 : 8044 - 7682));
        }
    }
}

TEST(KvrSteps, ThirteenToFourteenMovesItsBlocksAndLeavesTheNewRoomZero)
{
    CCfgConvert_KVR_13_to_14 step;
    const std::vector<std::uint8_t> old = OldImage(step);
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_TRUE(Moved(image, 0, old, 0, 18006));
    // The distances add up along the image. A zero table of 2720 bytes at 352112 moves what
    // follows by 2720, 86 zero bytes behind 373448 + 194 make it 2806, and a zero word at 408854
    // makes it 2808. The block at 309436 moves by 16 inside a fixed area of 200 bytes, so only its
    // first 184 bytes are carried.
    for (const auto& [source, target, length] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> {
             {307624, 307624, 2},      {307626, 307626, 1322},   {308948, 308948, 488},   {309436, 309452, 184},
             {309636, 309636, 12352},  {321988, 321988, 11646},  {333634, 333634, 9348},  {342984, 342984, 1696},
             {344680, 344680, 750},    {345430, 345430, 3960},   {349390, 349390, 2},     {349392, 349392, 2720},
             {352112, 354832, 2},      {352114, 354834, 40},     {352154, 354874, 414},   {352568, 355288, 340},
             {352908, 355628, 16584},  {369492, 372212, 1160},   {370652, 373372, 40},    {370692, 373412, 36},
             {370728, 373448, 194},    {370922, 373728, 40},     {370962, 373768, 34},    {370996, 373802, 200},
             {371196, 374002, 130},    {371326, 374132, 732},    {372058, 374864, 7362},  {379420, 382226, 7690},
             {387110, 389916, 222},    {393532, 396338, 7322},   {400854, 403660, 680},   {401534, 404340, 656},
             {402190, 404996, 1502},   {403692, 406498, 1002},   {404694, 407500, 1354},  {406048, 408856, 1060}}) {
        EXPECT_TRUE(Moved(image, target, old, source, length)) << source;
    }
    // The word between the two carried parts of the list block is cleared, although the old image
    // has pattern bytes there.
    EXPECT_EQ(Get16(image, 342982), 0);
    for (const auto& [first, length] : std::vector<std::pair<std::size_t, std::size_t>> {
             {18006, 2}, {309436, 16}, {352112, 354832 - 352112},
             {373448 + 194, 86}, {390138, 396338 - 390138}, {408854, 2}, {409916, 489184 - 409916}}) {
        EXPECT_TRUE(Zero(image, first, length)) << first;
    }
}

TEST(KvrSteps, FourteenToFifteenWidensTheWordAfterTheListTo32Bits)
{
    CCfgConvert_KVR_14_to_15 step;
    std::vector<std::uint8_t> old = OldImage(step);
    // A word with its top bit set tells the two ways of widening apart: zero extension gives
    // 65535, sign extension would give -1.
    Put16(old, 342976, -1);
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_EQ(Get32(image, 342980), 65535);

    EXPECT_TRUE(Moved(image, 0, old, 0, 18006));
    // The widened word causes the change in distance here. The list before it moves by 2 bytes;
    // then come a zero word at 342978 and four bytes of value at 342980, so the data behind it
    // moves by 6, from 342978 to 342984.
    for (const auto& [source, target, length] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> {
             {18008, 18008, 32208},   {50216, 50216, 257408},  {307624, 307624, 2},     {307626, 307626, 1322},
             {308948, 308948, 488},   {309436, 309436, 8},     {309444, 309460, 8},     {309452, 309508, 128},
             {309636, 309636, 12352}, {321988, 321988, 11646}, {333634, 333636, 9342},  {342978, 342984, 1512},
             {344680, 344688, 64174}, {408856, 408864, 1060}}) {
        EXPECT_TRUE(Moved(image, target, old, source, length)) << source;
    }
    for (const auto& [first, length] : std::vector<std::pair<std::size_t, std::size_t>> {
             {18006, 2}, {309444, 16}, {309468, 40}, {333634, 2}, {342978, 2}, {333636 + 10860, 190},
             {344686, 2}, {408862, 2}, {409924, 512072 - 409924}}) {
        EXPECT_TRUE(Zero(image, first, length)) << first;
    }
}

// The CAN part grows from 32 to 64 sections and the list from 500 to 1000 entries of 18 bytes.
TEST(KvrSteps, FifteenToSixteenAddsCanSectionsAndRoomInTheList)
{
    CCfgConvert_KVR_15_to_16 step;
    const std::vector<std::uint8_t> old = OldImage(step);
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_TRUE(Moved(image, 0, old, 0, 18006));
    // The 32 added sections take 32 * 8044 = 257408 bytes, which is how far the blocks behind them
    // move, 307624 to 565032 for example. Behind the list another 500 * 18 = 9000 bytes come on
    // top, so 344688 goes to 611096.
    for (const auto& [source, target, length] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> {
             {18008, 18008, 32208},   {50216, 50216, 257408},  {307624, 565032, 2},     {307626, 565034, 1322},
             {308948, 566356, 488},   {309436, 566844, 24},    {309460, 566868, 24},    {309484, 566892, 24},
             {309508, 566918, 126},   {309636, 567044, 12352}, {321988, 579396, 11646}, {333636, 591044, 9340},
             {342976, 609384, 2},     {342980, 609388, 1516},  {344688, 611096, 64174}, {408864, 675272, 1060}}) {
        EXPECT_TRUE(Moved(image, target, old, source, length)) << source;
    }
    // The room for the new sections starts where the old image ended its CAN part, at 307624, and
    // must be empty. The same holds for the 9000 bytes in the list between the old entries and the
    // count.
    for (const auto& [first, length] : std::vector<std::pair<std::size_t, std::size_t>> {
             {18006, 2}, {307624, 565032 - 307624}, {566916, 2}, {591042, 2}, {591044 + 9340, 9000},
             {591044 + 18342, 2}, {591044 + 19860, 190}, {611094, 2}, {675270, 2}, {676332, 778480 - 676332}}) {
        EXPECT_TRUE(Zero(image, first, length)) << first;
    }
}

// A section whose first word is 22 becomes all zero but keeps its slot, so the sections after it
// stay at their index. The others get the same marking of items as in the step from 13 to 14.
TEST(KvrSteps, SixteenToSeventeenDropsCommsType22AndNormalisesTheOtherCanSections)
{
    CCfgConvert_KVR_16_to_17 step;
    std::vector<std::uint8_t> old = OldImage(step);
    const std::size_t dropped = kCan + 8044 * 5;
    const std::size_t kept = kCan + 8044 * 63;
    Put16(old, dropped, 22);
    Put16(old, kept, 21);
    // In mode 0 item 7 with type 4 is to be marked and item 8 with type 5 is not, which puts both
    // results side by side in one section.
    Put16(old, kept + 7682, 0);
    Put16(old, kept + 2 + 30 * 7 + 6, 4);
    Put16(old, kept + 2 + 30 * 8 + 6, 5);
    const std::vector<std::uint8_t> image = RunStep(step, old);
    constexpr std::size_t kNewCan = 52860;
    EXPECT_TRUE(Zero(image, kNewCan + 8044 * 5, 8044));
    const std::size_t to = kNewCan + 8044 * 63;
    // The comparison stops after 26 bytes of the first item because the step writes the word at 26
    // itself.
    EXPECT_TRUE(Moved(image, to, old, kept, 2 + 26));
    EXPECT_EQ(Get16(image, to + 2 + 30 * 7 + 8), -1);
    EXPECT_EQ(Get16(image, to + 2 + 30 * 7 + 26), -1);
    EXPECT_TRUE(Moved(image, to + 2 + 30 * 8 + 8, old, kept + 2 + 30 * 8 + 8, 2));
    EXPECT_TRUE(Zero(image, to + 2 + 30 * 8 + 26, 4));
    EXPECT_TRUE(Moved(image, to + 7682, old, kept + 7682, 8044 - 7682));
    // The section directly before the dropped one still has its content, so the clearing does not
    // reach backwards.
    EXPECT_TRUE(Moved(image, kNewCan + 8044 * 4, old, kCan + 8044 * 4, 28));
    EXPECT_TRUE(Moved(image, 20652, old, 18008, 32208));
}

// The third-generation layout puts room inside and between the blocks, so distances change from
// block to block. The plain moves are checked first, then the records that change their inner
// form, and last the room that must be zero.
TEST(KvrSteps, SixteenToSeventeenReLaysTheImageInTheThirdGenerationLayout)
{
    CCfgConvert_KVR_16_to_17 step;
    const std::vector<std::uint8_t> old = OldImage(step);
    const std::vector<std::uint8_t> image = RunStep(step, old);

    // The input block shows the principle: its first 3696 bytes move by 4, then 2640 zero bytes
    // are put in, and the remaining 10740 bytes start at 3378 + 6336. The 696 bytes behind the
    // display groups go from 11564, which is 56 + 3 * 3836, to 17156, which is 56 + 3 * 5700.
    for (const auto& [source, target, length] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> {
             {0, 0, 2978},            {3374, 3378, 3696},      {3374 + 3696, 3378 + 6336, 10740},
             {565032, 567676, 2},     {565034, 567678, 1322},  {566356, 576720, 488},   {566844, 577208, 24},
             {566868, 577232, 24},    {566892, 577256, 24},    {566916, 577280, 2},     {567044, 577424, 56},
             {567044 + 11564, 577424 + 17156, 696},            {579396, 595374, 11646}, {591044, 607020, 18342},
             {591044 + 18344, 607020 + 18344, 1516},           {591044 + 19860, 607020 + 19886, 4},
             {611096, 627068, 750},   {611846, 627818, 9444},  {621290, 637262, 308},   {621704, 637768, 26938},
             {648642, 664706, 7488},  {656130, 676406, 2},     {656332, 676608, 222},   {656554, 676830, 6200},
             {662754, 683030, 7120},  {669874, 691930, 2},     {670076, 692132, 2838},  {672914, 694970, 800},
             {673714, 698570, 2},     {673916, 698772, 1354},  {675272, 700128, 4}}) {
        EXPECT_TRUE(Moved(image, target, old, source, length)) << source;
    }
    // The display mode groups and their items spread out.
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // o and n are the starts of group k in the old and the new image; the offsets below are
        // relative to them.
        const std::size_t o = 567044 + 56 + 3836 * k;
        const std::size_t n = 577424 + 56 + 5700 * k;
        EXPECT_TRUE(Moved(image, n, old, o, 30));
        EXPECT_TRUE(Zero(image, n + 30, 26));
        EXPECT_TRUE(Moved(image, n + 56, old, o + 34, 4));
        EXPECT_TRUE(Moved(image, n + 60, old, o + 38, 14));
        EXPECT_TRUE(Moved(image, n + 74, old, o + 52, 14));
        EXPECT_TRUE(Moved(image, n + 88, old, o + 66, 16));
        EXPECT_TRUE(Zero(image, n + 104, 30));
        // The last of 20 items. Old items take 132 bytes from offset 90 and end at 2730; new ones
        // take 192 from 134 and end at 3974. Each holds three parts that grow from 42 to 62 bytes,
        // of which 38 are carried and 24 are zero.
        const std::size_t item = n + 134 + 192 * 19;
        EXPECT_TRUE(Moved(image, item + 62 * 2, old, o + 90 + 132 * 19 + 42 * 2, 38));
        EXPECT_TRUE(Zero(image, item + 62 * 2 + 38, 24));
        EXPECT_TRUE(Moved(image, item + 186, old, o + 90 + 132 * 19 + 126, 2));
        EXPECT_TRUE(Zero(image, item + 188, 4));
        EXPECT_TRUE(Moved(image, n + 3974, old, o + 2730, 4));
        // The last of four records that grow from 144 to 204 bytes: 2734 + 4 * 144 = 3310 and 3978
        // + 4 * 204 = 4794, where the next word is checked.
        const std::size_t wide = n + 3978 + 204 * 3;
        EXPECT_TRUE(Moved(image, wide + 62, old, o + 2734 + 144 * 3 + 42, 38));
        EXPECT_TRUE(Moved(image, wide + 192, old, o + 2734 + 144 * 3 + 132, 8));
        EXPECT_TRUE(Zero(image, wide + 200, 4));
        EXPECT_TRUE(Moved(image, n + 4794, old, o + 3310, 2));
        // The last of three records that grow from 138 to 204 bytes. Their three parts go from 44
        // to 66 bytes with 40 carried, so they need other numbers than the items above.
        const std::size_t group = n + 4804 + 204 * 2;
        EXPECT_TRUE(Moved(image, group + 66 * 2, old, o + 3320 + 138 * 2 + 44 * 2, 40));
        EXPECT_TRUE(Zero(image, group + 66 * 2 + 40, 26));
        EXPECT_TRUE(Moved(image, group + 198, old, o + 3320 + 138 * 2 + 132, 2));
        EXPECT_TRUE(Moved(image, n + 5416, old, o + 3734, 2));
        EXPECT_TRUE(Zero(image, n + 5418, 5700 - 5418));
    }
    // Shift light modules take the new stride.
    for (std::size_t r = 0; r < 2; ++r) {
        // A module grows from 528 to 1068 bytes. The 512 zero bytes go between its first 520 bytes
        // and the four that follow, which therefore land at 1032.
        const std::size_t n = 700132 + 1068 * r;
        EXPECT_TRUE(Moved(image, n, old, 675276 + 528 * r, 520)) << r;
        EXPECT_TRUE(Zero(image, n + 520, 512)) << r;
        EXPECT_TRUE(Moved(image, n + 1032, old, 675276 + 528 * r + 520, 4)) << r;
    }
    // The two modules have different zero tails: module 1 is zero from 1036, module 0 only from
    // 1038. The word at 700132 + 1036 = 701168 is a mode word that the step derives, so it is left
    // out here and has a test of its own.
    for (const auto& [first, length] : std::vector<std::pair<std::size_t, std::size_t>> {
             {2978, 400}, {3378 + 3696, 2640}, {20454, 198}, {569000, 7720},
             {577282, 142}, {595276, 98}, {607020 + 18342, 2}, {607020 + 19860, 26}, {637570, 198},
             {672194, 676406 - 672194}, {690150, 691930 - 690150}, {695770, 698570 - 695770}, {700132 + 1038, 30},
             {700132 + 1068 + 1036, 32}, {702268, 811352 - 702268}}) {
        EXPECT_TRUE(Zero(image, first, length)) << first;
    }

    // The step cannot finish on bytes alone: it hands over exactly one importer, which the chain
    // runs later on a document that holds the new image.
    FollowUpConversions followUps;
    step.AddFollowUpConversions(followUps);
    ASSERT_EQ(followUps.size(), 1u);
    EXPECT_NE(dynamic_cast<CGen2toGen3Importer*>(followUps[0].get()), nullptr);
}

// The word at 675272 is carried to 700128 unchanged and also decides the mode word of module 0.
// Only the value 1 gives 1; 0, 2 and -1 all give 0, so the step compares with 1 and does not test
// for non-zero.
TEST(KvrSteps, SixteenToSeventeenGivesShiftLightModuleZeroItsModeWord)
{
    for (const std::int16_t first : {std::int16_t(1), std::int16_t(0), std::int16_t(2), std::int16_t(-1)}) {
        CCfgConvert_KVR_16_to_17 step;
        std::vector<std::uint8_t> old = OldImage(step);
        Put16(old, 675272, first);
        const std::vector<std::uint8_t> image = RunStep(step, old);
        EXPECT_EQ(Get16(image, 701168), first == 1 ? 1 : 0) << first;
        EXPECT_EQ(Get16(image, 700128), first);
    }
}

namespace {

// The same id goes into the expander record and into the channel list of the document, so that the
// record refers to a channel that exists.
constexpr std::int16_t kExpanderChannel = 505;

CHANNEL_LIST_ENTRY Channel(std::int16_t id, std::int16_t dataType)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    entry.DataType = dataType;
    std::snprintf(entry.Name, sizeof(entry.Name), "Channel %d", id);
    return entry;
}

// Looks the pin up by name in the map that the pins manager fills. An unknown name gives null,
// which the caller has to check before using the pin.
IInputPin* PinNamed(IQuarnDevice* device, const std::string& name)
{
    std::map<std::string, IInputPin*> pins;
    InterfaceOf<IPinsManager>(device)->GetInputPinsByName(pins);
    const auto found = pins.find(name);
    return found == pins.end() ? nullptr : found->second;
}

} // namespace

TEST(KvrChain, HasItsStepsSizesAndTheImporterAsItsOnlyFollowUp)
{
    CCfgConvertRunner runner;
    AddKVRConverters(runner);
    // One more than AllSteps returns. Sizes exist for versions 100 to 170; 90 and 180 lie outside
    // the chain and give 0. Version 159 gives the size of version 15, so the tenths do not matter
    // here either.
    EXPECT_EQ(runner.GetStepCount(), 8u);
    EXPECT_EQ(runner.GetImageSize(100), 462500);
    EXPECT_EQ(runner.GetImageSize(159), 512072);
    EXPECT_EQ(runner.GetImageSize(160), 778480);
    EXPECT_EQ(runner.GetImageSize(170), 811352);
    EXPECT_EQ(runner.GetImageSize(90), 0);
    EXPECT_EQ(runner.GetImageSize(180), 0);
    EXPECT_EQ(runner.GetRS232SectionOffset(100), 18006);
    EXPECT_EQ(runner.GetCANSectionOffset(100), 50190);
    EXPECT_EQ(runner.GetCANSectionOffset(170), 52860);

    // Every older version must be able to enter the chain at its own step and leave it at 170 with
    // the final size. This also checks that the output size of each step fits the input of the
    // next.
    for (const std::int16_t version : {100, 110, 120, 130, 140, 150, 160}) {
        SCOPED_TRACE(version);
        std::vector<std::uint8_t> old = PatternImage(static_cast<std::size_t>(runner.GetImageSize(version)));
        Put16(old, 4, version);
        std::vector<std::uint8_t> image;
        std::int16_t reached = 0;
        ASSERT_TRUE(runner.Convert(old.data(), version, image, reached));
        EXPECT_EQ(reached, 170);
        ASSERT_EQ(image.size(), 811352u);
        EXPECT_TRUE(Moved(image, 0, old, 0, 4));
        // From 12 on the header is carried, version word and all.
        EXPECT_EQ(Get16(image, 4), version < 120 ? 120 : version);
        // The list holds one importer whatever the entry version, because every run ends with the
        // step from 16 to 17, which adds it.
        ASSERT_EQ(runner.GetFollowUpConversions().size(), 1u);
        EXPECT_NE(dynamic_cast<CGen2toGen3Importer*>(runner.GetFollowUpConversions()[0].get()), nullptr);
    }
    // An image that is not older is no conversion of this chain.
    std::vector<std::uint8_t> current(811352, 0);
    std::vector<std::uint8_t> image;
    std::int16_t reached = 0;
    // 170 is already the newest version. The call is refused and the output vector stays empty, so
    // a caller cannot take it for a converted image.
    EXPECT_FALSE(runner.Convert(current.data(), 170, image, reached));
    EXPECT_TRUE(image.empty());
}

// Follows one block through five steps. Only the input block holds pattern bytes, so whatever
// arrives in its new place must come from there.
TEST(KvrChain, TheInputBlockOfAVersion12ImageReachesVersion17)
{
    CCfgConvertRunner runner;
    AddKVRConverters(runner);
    const std::vector<std::uint8_t> pattern = PatternImage(473988);
    std::vector<std::uint8_t> old(473988, 0);
    std::copy_n(pattern.begin() + kInputs, 14632, old.begin() + kInputs);
    // Method word of the third switch record. The step to 13 turns 130 into 30, and the later
    // steps must carry the new value along when they move the block.
    const std::size_t switchMethod = kInputs + 5624 + 16 * 2 + 4;
    Put16(old, switchMethod, 130);
    std::vector<std::uint8_t> image;
    std::int16_t reached = 0;
    ASSERT_TRUE(runner.Convert(old.data(), 120, image, reached));
    ASSERT_EQ(reached, 170);
    // The main inputs at 3378: the analog records, room, the rest of the
    // block with the fixed switch method.
    EXPECT_TRUE(Moved(image, 3378, old, kInputs, 3696));
    EXPECT_TRUE(Zero(image, 3378 + 3696, 2640));
    // The carried data is split around the switch method. The comparison ends at 14436 of the
    // 14632 bytes because the last step carries 3696 + 10740 = 14436 of them.
    EXPECT_TRUE(Moved(image, 3378 + 6336, old, kInputs + 3696, switchMethod - kInputs - 3696));
    EXPECT_EQ(Get16(image, 3378 + 6336 + (switchMethod - kInputs - 3696)), 30);
    EXPECT_TRUE(Moved(image, 3378 + 6336 + (switchMethod + 2 - kInputs - 3696), old, switchMethod + 2,
                      kInputs + 14436 - switchMethod - 2));
}

// Covers the full path of an expander: bytes in a version 12 image, the converted image in a
// document, and the device with its pin that the follow-up conversion makes from them.
TEST(KvrChain, TheExpanderRecordsOfAVersion12ImageReachTheirDevice)
{
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    InstallCalibrationModel();
    CCfgConvertRunner runner;
    AddKVRConverters(runner);

    // A J444 expander with one voltage input, and the CAN section that holds
    // its output template at the primary expander's end address.
    std::vector<std::uint8_t> old(473988, 0);
    Put16(old, 4, 120);
    const std::size_t record = kInputs + 7376;
    Put16(old, kInputs + 14432, 0);
    Put16(old, record, kExpanderChannel);
    Put16(old, record + 4, 20);
    Put16(old, record + 8, 5000);
    Put16(old, record + 6 + 44, 500);
    Put16(old, record + 6 + 84, 2);
    std::memcpy(old.data() + record + 6 + 86, "Oil", 3);
    Put16(old, record + 166, 50);
    const std::size_t can = kCan + 8044 * 20;
    Put16(old, can, 13);
    Put16(old, can + 7888, 243);
    // The name has 16 characters, so no terminator is copied; the zero bytes of the image end it.
    // The same goes for the three characters of "Oil".
    std::memcpy(old.data() + can + 7894, "Expander Outputs", 16);

    std::vector<std::uint8_t> image;
    std::int16_t reached = 0;
    ASSERT_TRUE(runner.Convert(old.data(), 120, image, reached));
    CDeviceConfigT<Dev_WFT> document;
    // The order matters: the channel goes into the list first, then the image is set with the
    // version the chain reached, and only then can the follow-up work on the document.
    document.GetChannelListFiler()->GetChannelList()->AddChannel(Channel(kExpanderChannel, 16));
    ASSERT_TRUE(document.SetImage(image.data(), static_cast<std::int32_t>(image.size()), reached));
    {
        // The prompts object lives just for the follow-up run, so the checks after the block work
        // without it.
        kvrtest::ScriptedPrompts prompts;
        ASSERT_TRUE(runner.RunFollowUpConversions(&document));
    }
    const std::vector<IQuarnDevice*> slaves =
        InterfaceOf<ISlaveDevicesMgr>(document.GetRootDevice())->GetSlaves();
    // The asserts stop the test here and at the pin, since the lines after them use the first
    // slave and the pin pointer directly.
    ASSERT_EQ(slaves.size(), 1u);
    EXPECT_EQ(slaves[0]->GetHardwareType(), 4);
    // The section in the image holds address 243, the end address, while the device is expected to
    // report its base address 240.
    EXPECT_EQ(slaves[0]->GetBaseAddress(), 240u);
    IInputPin* pin = PinNamed(slaves[0], "AV 1");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetChannelId(), kExpanderChannel);
    EXPECT_EQ(pin->GetPullupResistance(), 100.0);
}

TEST(KvrChain, TheKvrFilerUpgradesOlderFilesAndRefusesBrokenOnesWithoutWriting)
{
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    InstallCalibrationModel();
    InstallConverterChains();
    // Seed and process id are part of the folder name, so test processes running at the same time
    // do not write into each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("kvr_steps_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Writes a file that is zero except for its version word and returns its path. The stream is a
    // temporary, so it is closed and the file complete before the path is handed to Load.
    const auto put = [&](const std::string& name, std::int16_t version, std::size_t size) {
        std::vector<std::uint8_t> bytes(size, 0);
        Put16(bytes, 4, version);
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    };
    // Turns the outcome of Load into text: the message of the exception, or "loaded" if none came.
    // An unwanted success thus fails the comparison with the expected message.
    const auto message = [](CDeviceConfigT<Dev_WFT>& document, const std::string& path) {
        try {
            document.GetFiler()->Load(path, nullptr, nullptr);
        } catch (const Exception& error) {
            return error.Message().toStdString();
        }
        return std::string("loaded");
    };

    CDeviceConfigT<Dev_WFT> document;
    bool converted = false;
    std::string newName;
    ASSERT_TRUE(document.GetFiler()->Load(put("car.K16", 160, 778480), &converted, &newName));
    EXPECT_TRUE(converted);
    // The filer suggests a name in the same folder with the extension of the new version. It only
    // reports the name: further down car.K17 must not exist.
    EXPECT_EQ(newName, (folder / "car.K17").string());
    EXPECT_EQ(document.GetImageVersion(), 170);

    // Cut short, or of a version no step makes: refused, the document as it
    // was, and no file written.
    document.WriteImage().SetByte(300000, 0x5A);
    // One byte short of the size for version 12. This gives the message about the format, while
    // version 90, which no step takes, gives the one about the version.
    const std::string cut = put("cut.K12", 120, 473988 - 1);
    EXPECT_EQ(message(document, cut), "File format not valid - " + cut);
    const std::string tooOld = put("old.K09", 90, 400000);
    EXPECT_EQ(message(document, tooOld), "File version incompatible - " + tooOld);
    // The marker byte was set after the good load, and a converted image of zeros would have
    // replaced it. That it is still there shows that both refused loads left the document alone.
    EXPECT_EQ(document.GetImage()[300000], 0x5A);
    EXPECT_EQ(std::filesystem::file_size(cut), 473988u - 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "cut.K17"));
    EXPECT_FALSE(std::filesystem::exists(folder / "car.K17"));

    // Clears the converter factory, which is process-wide, so that tests running later do not find
    // it set, and then removes the files.
    SetCfgConvertVectFactory(nullptr);
    std::filesystem::remove_all(folder);
}
