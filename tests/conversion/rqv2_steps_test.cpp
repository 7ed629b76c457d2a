/*
 * Feeds synthetic configuration images through the steps that lead from version 32 to version 45
 * and checks where byte ranges land. Most tests fill an old image with PatternImage, plant the few
 * words that steer a step with Put16, run it through RunStep, and compare the two images with
 * Moved, Zero and Get16. Offsets are written as block start plus record size times index plus
 * field, so old and new record sizes stand side by side. The last test uses the CCfgConvertRunner
 * chain instead, with a channel dictionary registered before it and unregistered after it.
 */
#include "conversion/rqv2_steps.h"

#include "channels/dictionary/channel_list.h"
#include "conversion/cfg_convert_runner.h"
#include "conversion/converter_chains.h"
#include "tests/conversion/step_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace steptest;

namespace {

// Block starts in bytes within an image. In version 32 the CAN sections begin 11918 - 10562 = 1356
// bytes after the RS232 section, and 1356 is also the distance from one CAN section to the next.
// The version 43 start serves for version 41 output as well.
constexpr std::size_t kRs232Of32 = 10562;
constexpr std::size_t kCanOf32 = 11918;
constexpr std::size_t kInputsOf32 = 862;
constexpr std::size_t kRs232Of40 = 18006;
constexpr std::size_t kCanOf40 = 25954;
constexpr std::size_t kCanOf43 = 26052;
constexpr std::size_t kCanOf44 = 26060;

} // namespace

TEST(Rqv2Steps, EachStepChecksItsVersionAndAllButTheLastStampTheNewOne)
{
    std::vector<std::unique_ptr<ICfgConvert>> steps;
    steps.push_back(std::make_unique<CCfgConvert_RQV_32_to_RQV2_40>());
    steps.push_back(std::make_unique<CCfgConvert_RQV2_40_to_41>());
    steps.push_back(std::make_unique<CCfgConvert_RQV2_41_to_42>());
    steps.push_back(std::make_unique<CCfgConvert_RQV2_42_to_43>());
    steps.push_back(std::make_unique<CCfgConvert_RQV2_43_to_44>());
    steps.push_back(std::make_unique<CCfgConvert_RQV2_44_to_45>());
    for (const auto& step : steps) {
        SCOPED_TRACE(step->GetToVersion());
        // The old size is read through CCfgConvertStep, so whatever is put in the list must derive
        // from it; the static_cast does not check this at run time.
        const auto oldSize = static_cast<std::size_t>(static_cast<CCfgConvertStep&>(*step).GetOldImageSize());
        std::vector<std::uint8_t> old = PatternImage(oldSize);
        // The last step leaves the version word alone, so a known 440 is planted to be recognised
        // after that step. The other steps overwrite it.
        Put16(old, 4, 440);
        // The 0xCC fill tells bytes a step wrote from bytes it never touched.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(step->GetImageSize()), 0xCC);
        const auto from = static_cast<std::int16_t>(step->GetFromVersion() * 10);
        // Convert takes the version times ten. The 40 to 41 step expects 400 and must refuse 390
        // here.
        EXPECT_FALSE(step->Convert(image.data(), static_cast<std::int16_t>(from - 10), old.data(), old.size()));
        EXPECT_FALSE(step->Convert(image.data(), from, old.data(), old.size() - 2));
        // Both refusals have to come before the first write, so the buffer must still be entirely
        // 0xCC.
        EXPECT_EQ(image, std::vector<std::uint8_t>(image.size(), 0xCC));
        ASSERT_TRUE(step->Convert(image.data(), from, old.data(), old.size()));
        // The 40 to 41 step leaves 410 at offset 4, while the step to 45 leaves the planted 440.
        EXPECT_EQ(Get16(image, 4), step->GetToVersion() == 45 ? 440 : step->GetToVersion() * 10);
        EXPECT_TRUE(Moved(image, 0, old, 0, 4));
        // A successful step has to fill the whole image. Up to one percent of 0xCC is tolerated
        // because carried data may contain that byte value itself.
        EXPECT_LT(std::count(image.begin(), image.end(), 0xCC), static_cast<std::ptrdiff_t>(image.size() / 100));
    }
}

TEST(Rqv2Steps, GenerationStepCarriesCountedRecordsAndGroupRecords)
{
    std::vector<std::uint8_t> old = PatternImage(63524);
    // RS232 flat with 60 records counted; CAN 0 grouped with a group of 10;
    // CAN 1 flat with a negative count.
    Put16(old, kRs232Of32 + 1254, 0);
    // 60 exceeds the 48 records of 26 bytes that an old section holds (2 + 26 * 48 = 1250), so the
    // step must cap the count at 48 instead of reading on into the words behind the records.
    Put16(old, kRs232Of32 + 1256, 60);
    Put16(old, kCanOf32 + 1254, 1);
    // In grouped mode the 48 old records form six groups of eight, each with its own count word.
    // Group 2 claims 10 and is capped at 8; the others claim 3.
    for (std::size_t g = 0; g < 6; ++g)
        Put16(old, kCanOf32 + 1256 + 2 * g, g == 2 ? 10 : 3);
    Put16(old, kCanOf32 + 1356 + 1254, 0);
    Put16(old, kCanOf32 + 1356 + 1256, -2);
    CCfgConvert_RQV_32_to_RQV2_40 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);

    EXPECT_EQ(Get16(image, kRs232Of40 + 7688), 48);
    // Record 47 is the last one carried. Records grow from 26 to 30 bytes, with the added four
    // zero, and record 48 stays empty.
    EXPECT_TRUE(Moved(image, kRs232Of40 + 2 + 30 * 47, old, kRs232Of32 + 2 + 26 * 47, 26));
    EXPECT_TRUE(Zero(image, kRs232Of40 + 2 + 30 * 47 + 26, 4));
    EXPECT_TRUE(Zero(image, kRs232Of40 + 2 + 30 * 48, 30));
    // Group records grow from 6 to 10 bytes, and index 5 is the last one an old section has.
    EXPECT_TRUE(Moved(image, kRs232Of40 + 7720 + 10 * 5, old, kRs232Of32 + 1268 + 6 * 5, 6));
    EXPECT_TRUE(Moved(image, kRs232Of40 + 7884, old, kRs232Of32 + 1304, 6));
    EXPECT_TRUE(Moved(image, kRs232Of40 + 7894, old, kRs232Of32 + 1310, 46));

    EXPECT_EQ(Get16(image, kCanOf40 + 7688 + 4), 8);
    // New groups have room for 16 records, hence 480 = 30 * 16 against 208 = 26 * 8. Record 7 of
    // group 2 moves from old record 23 to new record 39.
    EXPECT_TRUE(Moved(image, kCanOf40 + 2 + 480 * 2 + 30 * 7, old, kCanOf32 + 2 + 208 * 2 + 26 * 7, 26));
    EXPECT_TRUE(Zero(image, kCanOf40 + 2 + 480 * 2 + 30 * 8, 30));
    // Group 1 counts three records, so its fourth place stays zero although the old section has
    // bytes there.
    EXPECT_TRUE(Zero(image, kCanOf40 + 2 + 480 * 1 + 30 * 3, 30));
    EXPECT_TRUE(Moved(image, kCanOf40 + 7884, old, kCanOf32 + 1304, 52));

    // A negative count is kept as it is but carries no records. The group records and the rest of
    // the section still move.
    EXPECT_EQ(Get16(image, kCanOf40 + 7944 + 7688), -2);
    EXPECT_TRUE(Zero(image, kCanOf40 + 7944 + 2, 30));
    EXPECT_TRUE(Moved(image, kCanOf40 + 7944 + 7720, old, kCanOf32 + 1356 + 1268, 6));
    // Version 32 supplies six CAN sections, so sections 6 to 15 of the new layout are empty.
    EXPECT_TRUE(Zero(image, kCanOf40 + 7944 * 6, 7944 * 10));
}

TEST(Rqv2Steps, GenerationStepGivesSpeedRecordPairsTheirLevelTable)
{
    std::vector<std::uint8_t> old = PatternImage(63524);
    const std::size_t speed = kInputsOf32 + 5792;
    // The word at 156 is planted differently within a pair to show which record decides. Records 0
    // and 1 both end up with record 0's 0, so the 77 is dropped, and record 3 ends up with record
    // 2's 12.
    Put16(old, speed + 156, 0);
    Put16(old, speed + 164 + 156, 77);
    Put16(old, speed + 164 * 2 + 156, 12);
    CCfgConvert_RQV_32_to_RQV2_40 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    const std::size_t target = 3374 + 6400;
    for (std::size_t i : {0u, 1u}) {
        const std::size_t record = target + 244 * i;
        EXPECT_EQ(Get16(image, record + 164), 0) << i;
        // A pair whose word is 0 receives a table of two rows of 16 words, at 172 and 204, with
        // the length at 236. With length 6 the last entry of the first row is at 172 + 2 * 5 =
        // 182. The second row starts with 0 and takes its other five words from the 10 bytes
        // behind the four old speed records (5792 + 164 * 4 = 6448).
        EXPECT_EQ(Get16(image, record + 172), 200);
        EXPECT_EQ(Get16(image, record + 182), 4750);
        EXPECT_EQ(Get16(image, record + 204), 0);
        EXPECT_TRUE(Moved(image, record + 206, old, kInputsOf32 + 6448, 10));
        EXPECT_EQ(Get16(image, record + 236), 6);
    }
    EXPECT_EQ(Get16(image, target + 244 * 3 + 164), 12);
    // A pair with a nonzero word gets no table, so both rows stay zero.
    EXPECT_TRUE(Zero(image, target + 244 * 3 + 172, 64));
    EXPECT_TRUE(Moved(image, target + 244 * 3, old, speed + 164 * 3, 152));
    EXPECT_TRUE(Moved(image, target + 244 * 3 + 166, old, speed + 164 * 3 + 158, 6));
    // Inputs of the expanders.
    EXPECT_TRUE(Moved(image, 3374 + 7376 + 176 * 15 + 160, old, kInputsOf32 + 6492 + 160 * 15 + 152, 8));
    // The records grow by 16 bytes but their tail moves by only 8, from 152 to 160, so the other 8
    // bytes lie behind the tail.
    EXPECT_TRUE(Moved(image, 3374 + 13008 + 178 * 3 + 160, old, kInputsOf32 + 9052 + 162 * 3 + 152, 10));
}

TEST(Rqv2Steps, GenerationStepClosesUpBlockKAndEvensBlockFsWord)
{
    for (std::int16_t word : {std::int16_t(7), std::int16_t(8), std::int16_t(-3)}) {
        std::vector<std::uint8_t> old = PatternImage(63524);
        constexpr std::size_t kK = 47316;
        // Old block K holds 4 records of 906 bytes, 12 of 98 and 8 of 234. A first word of 0 or -1
        // marks a 98-byte record as unused, which leaves records 0, 3, 6 and 9.
        for (std::size_t i = 0; i < 12; ++i)
            Put16(old, kK + 3624 + 98 * i, i % 3 == 0 ? 5 : (i % 3 == 1 ? 0 : -1));
        for (std::size_t i = 0; i < 4; ++i)
            Put16(old, kK + 906 * i, i == 2 ? 0 : 9);
        for (std::size_t i = 0; i < 8; ++i)
            Put16(old, kK + 4800 + 234 * i, i < 2 ? 4 : 0);
        Put16(old, 37468 + 2852 + 6, word);
        CCfgConvert_RQV_32_to_RQV2_40 step;
        const std::vector<std::uint8_t> image = RunStep(step, old);
        constexpr std::size_t kNewK = 192658;
        // New block K has 16 places of 918 bytes, then 16 of 106, then two counts. Four 98-byte
        // records are in use, and the three 906-byte and two 234-byte records share the other
        // list, giving 5.
        EXPECT_EQ(Get16(image, kNewK + 16386), 4);
        EXPECT_EQ(Get16(image, kNewK + 16384), 5);
        // Unused records are squeezed out, so old record 3 becomes new record 1. Four bytes are
        // inserted after its first 52.
        EXPECT_TRUE(Moved(image, kNewK + 14688 + 106, old, kK + 3624 + 98 * 3, 52));
        EXPECT_TRUE(Moved(image, kNewK + 14688 + 106 + 56, old, kK + 3624 + 98 * 3 + 52, 46));
        EXPECT_TRUE(Moved(image, kNewK + 918 * 2 + 108, old, kK + 906 * 3 + 100, 806));
        // The 234-byte records follow the three used 906-byte ones, so old record 1 lands at index
        // 3 + 1 = 4. Its eight 16-byte rows are spread to a spacing of 40.
        const std::size_t from234 = kNewK + 918 * 4;
        EXPECT_TRUE(Moved(image, from234 + 56, old, kK + 4800 + 234 + 52, 48));
        EXPECT_TRUE(Moved(image, from234 + 108 + 40 * 7, old, kK + 4800 + 234 + 100 + 16 * 7, 16));
        EXPECT_TRUE(Moved(image, from234 + 908, old, kK + 4800 + 234 + 228, 6));
        EXPECT_TRUE(Zero(image, kNewK + 918 * 5, 918));
        // An odd word is raised by one: 7 becomes 8 and -3 becomes -2, while 8 stays.
        EXPECT_EQ(Get16(image, 179068 + 4858), word % 2 == 0 ? word : word + 1) << word;
    }
}

TEST(Rqv2Steps, FortyToFortyOneWidensTexts)
{
    std::vector<std::uint8_t> old = PatternImage(228988);
    const std::size_t name = kCanOf40 + 7944 * 3 + 7894;
    // This text fills its 30-byte field exactly, 29 characters and the terminator, and must arrive
    // whole in the 128-byte field.
    std::memset(old.data() + name, 'n', 29);
    old[name + 29] = 0;
    // Here the field has no terminator. The step must stop after 29 characters and end the text
    // itself, not run on into the bytes behind the field.
    std::memset(old.data() + kRs232Of40 + 7902, 'r', 30);
    CCfgConvert_RQV2_40_to_41 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    const std::size_t newName = kCanOf43 + 8042 * 3 + 7894;
    EXPECT_TRUE(Moved(image, newName, old, name, 29));
    EXPECT_TRUE(Zero(image, newName + 29, 128 - 29));
    EXPECT_TRUE(Zero(image, kRs232Of40 + 7902 + 29, 128 - 29));
    EXPECT_EQ(image[kRs232Of40 + 7902 + 28], 'r');
    // The 12 bytes behind the text follow it, from +30 to +128.
    EXPECT_TRUE(Moved(image, newName + 128, old, name + 30, 12));
    EXPECT_EQ(Get16(image, 2284), 0);
    EXPECT_EQ(Get16(image, 186180), 1);
    EXPECT_TRUE(Zero(image, 156170, 566));
    // This block moves by 156736 - 155070 = 1666 bytes, which is the 98 bytes gained by each of 17
    // sections, one RS232 and 16 CAN.
    EXPECT_TRUE(Moved(image, 156736, old, 155070, 186180 - 156736));
}

TEST(Rqv2Steps, FortyThreeToFortyFourStoresRatesAsBitsPerSecond)
{
    struct Case {
        std::int16_t firstWord;
        std::int16_t rate;
        std::int16_t second;
        std::int16_t frame;
        std::int16_t can;
        // Rates need 32 bits in the new layout, since 115200 does not fit in a 16-bit word.
        std::int32_t wantRate;
        std::int32_t wantSecond;
        std::uint16_t wantFrame;
        std::int32_t wantCan;
    };
    // A rate is an index into a list: 0 gives 1200, 3 gives 9600, 4 gives 19200 and 7 gives
    // 115200. For the second rate and the CAN rate, 0 and negative values give 0 instead, as does
    // an index beyond the list. With first word 1 both RS232 rates become 0, but the frame word is
    // still translated. Frame values 9 and -2 share one fallback.
    const Case cases[] = {
        {0, 3, 7, 2, 4, 9600, 115200, 0x0C28, 19200},
        {0, -6, 0, 9, 12, 124999, 0, 0x0928, 0},
        {1, 12, 5, 5, 0, 0, 0, 0x0A24, 0},
        {0, 0, -1, -2, -3, 1200, 0, 0x0928, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> old = PatternImage(232008);
        Put16(old, kRs232Of40, c.firstWord);
        Put16(old, kRs232Of40 + 7884, c.rate);
        Put16(old, kRs232Of40 + 7888, c.second);
        Put16(old, kRs232Of40 + 7886, c.frame);
        // Section 15 is the last CAN section, so a wrong section size would show here at its
        // largest.
        Put16(old, kCanOf43 + 8042 * 15 + 8024, c.can);
        CCfgConvert_RQV2_43_to_44 step;
        const std::vector<std::uint8_t> image = RunStep(step, old);
        EXPECT_EQ(Get32HighFirst(image, 18008 + 7884), c.wantRate) << c.rate;
        EXPECT_EQ(Get32HighFirst(image, 18008 + 7888), c.wantSecond) << c.second;
        EXPECT_EQ(static_cast<std::uint16_t>(Get16(image, 18008 + 7892)), c.wantFrame) << c.frame;
        EXPECT_EQ(Get16(image, 18008 + 7894), 0);
        EXPECT_EQ(Get32HighFirst(image, kCanOf44 + 8044 * 15 + 8036), c.wantCan) << c.can;
        EXPECT_EQ(Get16(image, kCanOf44 + 8044 * 15 + 8024), 0);
    }
    // 9600 is the word 0 followed by the word 9600.
    std::vector<std::uint8_t> old = PatternImage(232008);
    Put16(old, kRs232Of40 + 7884, 3);
    CCfgConvert_RQV2_43_to_44 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_EQ(Get16(image, 18008 + 7884), 0);
    EXPECT_EQ(Get16(image, 18008 + 7886), 9600);
    EXPECT_TRUE(Moved(image, 18008 + 7900, old, kRs232Of40 + 7894, 144));
    EXPECT_TRUE(Moved(image, kCanOf44 + 8044 * 15 + 8026, old, kCanOf43 + 8042 * 15 + 8026, 10));
    EXPECT_TRUE(Zero(image, 18006, 2));
    EXPECT_TRUE(Zero(image, 154764, 2));
    EXPECT_TRUE(Zero(image, 156576, 200));
    // The shift of 40 is the 8 bytes gained ahead of the CAN sections plus 2 in each of the 16.
    EXPECT_TRUE(Moved(image, 156776, old, 156736, 37352));
    EXPECT_TRUE(Zero(image, 233224, 1092));
}

TEST(Rqv2Steps, FortyThreeToFortyFourClosesUpTheTimerSlots)
{
    struct Case {
        std::int16_t count;
        std::vector<std::size_t> used;
        std::int16_t wantCount;
    };
    // A count above 8 is cut to the eight old slots. A negative count still finds slots 1 and 7,
    // but a count of 0 carries nothing even though two slots are filled.
    const Case cases[] = {
        {5, {0, 2, 4}, 3},
        {9, {0, 1, 2, 3, 4, 5, 6, 7}, 8},
        {-1, {1, 7}, 2},
        {0, {0, 1}, 0},
    };
    constexpr std::size_t kOldP = 213474;
    constexpr std::size_t kNewP = 213618;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> old = PatternImage(232008);
        // Slots are cleared first because the pattern may leave nonzero first words, which would
        // count as used. The used ones then get distinct values, such as 104 for slot 4.
        for (std::size_t slot = 0; slot < 8; ++slot)
            Put16(old, kOldP + 268 * slot, 0);
        for (std::size_t slot : c.used)
            Put16(old, kOldP + 268 * slot, static_cast<std::int16_t>(100 + slot));
        Put16(old, kOldP + 2144, c.count);
        CCfgConvert_RQV2_43_to_44 step;
        const std::vector<std::uint8_t> image = RunStep(step, old);
        EXPECT_EQ(Get16(image, kNewP + 3216), c.wantCount) << c.count;
        for (std::size_t i = 0; i < static_cast<std::size_t>(c.wantCount); ++i)
            EXPECT_TRUE(Moved(image, kNewP + 268 * i, old, kOldP + 268 * c.used[i], 268)) << c.count << " " << i;
        // The new block has 12 slots, with its count at 268 * 12 = 3216; those past the count must
        // be zero.
        EXPECT_TRUE(Zero(image, kNewP + 268 * static_cast<std::size_t>(c.wantCount),
                         268 * (12 - static_cast<std::size_t>(c.wantCount))))
            << c.count;
    }
    std::vector<std::uint8_t> old = PatternImage(232008);
    CCfgConvert_RQV2_43_to_44 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_EQ(Get16(image, 218836 + 178 * 31 + 174), 0);
    EXPECT_TRUE(Moved(image, 218836 + 178 * 31 + 176, old, 217620 + 178 * 31 + 176, 2));
    // Entries widen from 8 to 16 bytes, with the old bytes first and zeros behind them.
    EXPECT_TRUE(Moved(image, 194128 + 52 + 16 * 9, old, 194088 + 36 + 8 * 9, 8));
    EXPECT_TRUE(Zero(image, 194128 + 52 + 16 * 9 + 8, 8));
    EXPECT_TRUE(Moved(image, 194128 + 248, old, 194088 + 144, 52));
}

TEST(Rqv2Steps, FortyFourToFortyFiveFixesSwitchMethodsGroupRecordsAndTables)
{
    std::vector<std::uint8_t> old = PatternImage(234316);
    Put16(old, 4, 440);
    // 130 becomes 30 while the neighbouring 131 stays, so the correction must not touch other
    // values.
    Put16(old, 3374 + 5624 + 4, 130);
    Put16(old, 3374 + 5624 + 16 + 4, 131);
    const std::size_t swapped = kCanOf44 + 8044 * 4;
    // The byte swap of group record words needs both first word 18 and a 1 at 7684. The next
    // section differs in the latter and must keep 0x1234.
    Put16(old, swapped, 18);
    Put16(old, swapped + 7684, 1);
    Put16(old, swapped + 7720 + 10 * 15 + 2, 0x1234);
    const std::size_t kept = kCanOf44 + 8044 * 5;
    Put16(old, kept, 18);
    Put16(old, kept + 7684, 0);
    Put16(old, kept + 7720 + 2, 0x1234);
    Put16(old, 191072 + 10, 1);
    Put16(old, 191072 + 130 + 10, 0);
    CCfgConvert_RQV2_44_to_45 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);

    EXPECT_EQ(Get16(image, 4), 440);
    EXPECT_EQ(Get16(image, 3374 + 5624 + 4), 30);
    EXPECT_EQ(Get16(image, 3374 + 5624 + 16 + 4), 131);
    EXPECT_EQ(Get16(image, swapped + 7720 + 10 * 15 + 2), 0x3412);
    EXPECT_EQ(Get16(image, kept + 7720 + 2), 0x1234);
    // The word at 10 decides the new word at 126: 1 gives 3 and 0 gives 0.
    EXPECT_EQ(Get16(image, 191132 + 126), 3);
    EXPECT_EQ(Get16(image, 191132 + 136 + 126), 0);
    EXPECT_TRUE(Moved(image, 191132 + 136 + 134, old, 191072 + 130 + 126, 2));
    EXPECT_TRUE(Moved(image, 187170 + 132 * 29 + 128, old, 187170 + 130 * 29 + 126, 4));
    EXPECT_TRUE(Zero(image, 18006, 2));
    // Blocks O, Q, S, T and Y3 widen.
    EXPECT_TRUE(Moved(image, 213066 + 134 + 198 + 180, old, 212886 + 134 + 198 + 178, 18));
    EXPECT_TRUE(Moved(image, 213066 + 544, old, 212886 + 532, 188));
    // 56 zero bytes are inserted at 168, which takes the record from 178 to 234 bytes and its last
    // ten bytes to 224.
    EXPECT_TRUE(Moved(image, 219016 + 234 * 31 + 224, old, 218836 + 178 * 31 + 168, 10));
    EXPECT_TRUE(Zero(image, 219016 + 234 * 31 + 168, 56));
    EXPECT_TRUE(Zero(image, 226928 + 178 * 19 + 138, 40));
    EXPECT_TRUE(Zero(image, 232470 + 192, 168));
    EXPECT_TRUE(Moved(image, 237544 + 4 + 528 + 520, old, 233224 + 4 + 272 + 264, 8));
    EXPECT_TRUE(Moved(image, 233030, old, 228710, 4514));
}

TEST(Rqv2Steps, ACanSectionOfVersion44RidesTheChainToTheNewestLayout)
{
    // Step 15 to 16 looks channels up in a dictionary of the test's own.
    ChannelList dictionary;
    // Registered before the runner is used, because a step in the chain reads the dictionary
    // through this pointer.
    SetRqvStepChannelList(&dictionary);
    CCfgConvertRunner runner;
    AddRQVConverters(runner);

    EXPECT_EQ(runner.GetImageSize(440), 234316);
    EXPECT_EQ(runner.GetCANSectionOffset(440), 26060);
    std::vector<std::uint8_t> section = PatternImage(8044);
    // Mode word 2: no comms item is normalised on the way into version 50.
    Put16(section, 7682, 2);
    std::vector<std::uint8_t> out(8044, 0xCC);
    ASSERT_TRUE(runner.ConvertCANSection(section.data(), 440, out.data()));
    std::vector<std::uint8_t> expected = section;
    // The last four bytes of each 30-byte record are cleared on the way; otherwise the section
    // arrives unchanged.
    for (std::size_t r = 0; r < 256; ++r)
        std::fill_n(expected.begin() + 2 + 30 * r + 26, 4, 0);
    EXPECT_EQ(out, expected);

    // A section of first word 18 whose word at 7684 is 1 has its group
    // records' words swapped on the way.
    Put16(section, 0, 18);
    Put16(section, 7684, 1);
    Put16(section, 7720 + 2, 0x0102);
    // Version 445 still enters at the step from 44, as the swap done by that step shows.
    ASSERT_TRUE(runner.ConvertCANSection(section.data(), 445, out.data()));
    EXPECT_EQ(Get16(out, 7720 + 2), 0x0201);

    // A version-12 image runs every step; the RS232 section of version 12
    // lands in the newest layout's first RS232 section place (zeros here).
    std::vector<std::uint8_t> old = PatternImage(55084);
    std::vector<std::uint8_t> image;
    std::int16_t version = 0;
    ASSERT_TRUE(runner.Convert(old.data(), 120, image, version));
    EXPECT_EQ(version, 560);
    EXPECT_EQ(image.size(), 811352u);
    // The dictionary is a local object, so the registered pointer must be dropped before it is
    // destroyed.
    SetRqvStepChannelList(nullptr);
}
