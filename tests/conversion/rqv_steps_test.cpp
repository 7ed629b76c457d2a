/*
 * Runs the configuration conversion steps over old images filled with an offset-dependent pattern
 * and checks that blocks of bytes arrive at literal offsets in the new image. The new image starts
 * out as 0xCC, so a byte that a step fails to write shows up in the comparisons. One loop checks
 * what the steps have in common (refusal, version stamp, coverage), and the later tests check the
 * layouts of single steps. The step from 15 to 16 also reads a channel list set through a shared
 * pointer, so a test that sets it clears it again while its local list still exists.
 */
#include "conversion/rqv_steps.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "tests/conversion/step_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace steptest;

namespace {

// Lists the steps in version order, each starting at the version where the one before it ends;
// after 21 the numbering goes on at 30. CCfgConvert_RQV_pre_12 is left out because its Convert
// refuses, which the first test checks separately.
std::vector<std::unique_ptr<ICfgConvert>> AllSteps()
{
    std::vector<std::unique_ptr<ICfgConvert>> steps;
    steps.push_back(std::make_unique<CCfgConvert_RQV_12_to_14>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_14_to_15>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_15_to_16>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_16_to_17>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_17_to_18>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_18_to_19>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_19_to_20>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_20_to_21>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_21_to_30>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_30_to_31>());
    steps.push_back(std::make_unique<CCfgConvert_RQV_31_to_32>());
    return steps;
}

// The 130-byte table of a version-12 image.
constexpr std::size_t kTable12 = 39042;
// Comms sections of versions 14 and 15.
constexpr std::size_t kRs232 = 8558;
constexpr std::size_t kCan14 = 9672;
// The part from kRs232 up to the CAN sections grows from 1114 to 1166 bytes, so the CAN sections
// start 52 bytes later in version 15.
constexpr std::size_t kCan15 = 9724;

} // namespace

TEST(RqvSteps, EachStepChecksItsVersionAndStampsTheNewOne)
{
    // Step 15 to 16 looks channels up in a dictionary of the test's own.
    ChannelList dictionary;
    // The steps use this list during Convert, so it has to stay alive until the pointer is cleared
    // after the loop.
    SetRqvStepChannelList(&dictionary);
    for (const auto& step : AllSteps()) {
        SCOPED_TRACE(step->GetToVersion());
        // GetOldImageSize is reached through CCfgConvertStep, so a step added to AllSteps must
        // derive from that class for this cast to be valid.
        const std::int32_t oldSize = static_cast<CCfgConvertStep&>(*step).GetOldImageSize();
        const std::vector<std::uint8_t> old = PatternImage(static_cast<std::size_t>(oldSize));
        // The pattern itself contains 0xCC once in each aligned block of 256 bytes, about 0.4
        // percent. The count at the end of the loop therefore allows one percent instead of
        // demanding zero.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(step->GetImageSize()), 0xCC);
        // The version word is the version times ten plus a last digit that the step ignores. For
        // version 12 the words 120 to 129 belong to the step, so from + 9 is accepted below and
        // from + 10 is refused.
        const auto from = static_cast<std::int16_t>(step->GetFromVersion() * 10);
        // Another version, or an old image shorter than the from-version's,
        // is refused without a byte written.
        EXPECT_FALSE(step->Convert(image.data(), static_cast<std::int16_t>(from + 10), old.data(), old.size()));
        // One byte short is the closest failing size. It comes before the successful run because
        // the next check needs the 0xCC fill still untouched.
        EXPECT_FALSE(step->Convert(image.data(), from, old.data(), old.size() - 1));
        EXPECT_EQ(image, std::vector<std::uint8_t>(image.size(), 0xCC));
        ASSERT_TRUE(step->Convert(image.data(), static_cast<std::int16_t>(from + 9), old.data(), old.size()));
        // The last digit is not carried over: a step from 12 to 14 that was given 129 stamps 140.
        EXPECT_EQ(Get16(image, 4), step->GetToVersion() * 10);
        EXPECT_TRUE(Moved(image, 0, old, 0, 4));
        // No byte is left as it was before the step.
        EXPECT_EQ(std::count(image.begin(), image.end(), 0xCC) < static_cast<std::ptrdiff_t>(image.size() / 100), true);
    }
    SetRqvStepChannelList(nullptr);
    // This class only describes the layout before the first step. It refuses even a version word
    // of 120 with a full-size buffer, but still reports the image size and the CAN offset.
    CCfgConvert_RQV_pre_12 descriptor;
    std::vector<std::uint8_t> image(55084, 0);
    EXPECT_FALSE(descriptor.Convert(image.data(), 120, image.data(), image.size()));
    EXPECT_EQ(descriptor.GetImageSize(), 55084);
    EXPECT_EQ(descriptor.GetCANSectionOffset(), 9672);
}

TEST(RqvSteps, TwelveToFourteenSplitsTheRecordTableAndTheLargeRecordsWord)
{
    std::vector<std::uint8_t> old = PatternImage(55084);
    for (std::size_t i = 0; i < 30; ++i) {
        // Gives all 30 records a non-zero first word and a zero word at 4, so the two exceptions
        // set below are the only records treated differently.
        Put16(old, kTable12 + 130 * i, static_cast<std::int16_t>(i + 1));
        Put16(old, kTable12 + 130 * i + 4, 0);
    }
    // A record without a first word is counted nowhere; one with a word at 4
    // goes whole to X.
    Put16(old, kTable12 + 130 * 3, 0);
    Put16(old, kTable12 + 130 * 5 + 4, 9);
    // Large record 1 has a negative word at 60.
    Put16(old, 16382 + 3342 + 60, -4);
    Put16(old, 16382 + 60, 7);
    CCfgConvert_RQV_12_to_14 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);

    // Y holds 20 records of 130 bytes from 45046 and X holds 30 from 41144, each followed by its
    // count word. Of the 29 used records, record 5 goes to X; the other 28 fill the 20 places of
    // Y, and the 8 left over join record 5, which makes 9.
    EXPECT_EQ(Get16(image, 47646), 20);
    EXPECT_EQ(Get16(image, 45044), 9);
    // Y: records 0, 1, 2, 4, 6 ... ; X: record 5 and the last ones.
    EXPECT_EQ(Get16(image, 45046), 1);
    // The unused record 3 leaves no gap: place 3 of Y holds record 4, whose first word is 5.
    EXPECT_EQ(Get16(image, 45046 + 130 * 3), 5);
    EXPECT_TRUE(Moved(image, 45046 + 130 * 3 + 12, old, kTable12 + 130 * 4 + 12, 112));
    EXPECT_TRUE(Zero(image, 45046 + 130 * 3 + 4, 4));
    EXPECT_TRUE(Moved(image, 41144, old, kTable12 + 130 * 5, 130));
    // Y takes records 0, 1, 2, 4 and 6 to 21, so the first one left over is record 22 with the
    // word 23.
    EXPECT_EQ(Get16(image, 41144 + 130), 23);

    EXPECT_EQ(Get16(image, 17518 + 60), 7);
    // The sign of the old word at 60 becomes a word of its own at 74: 7 stays and gives 1, while
    // -4 is replaced by 0 and gives 2.
    EXPECT_EQ(Get16(image, 17518 + 74), 1);
    EXPECT_EQ(Get16(image, 17518 + 3352 + 60), 0);
    EXPECT_EQ(Get16(image, 17518 + 3352 + 74), 2);
    EXPECT_TRUE(Moved(image, 17518 + 3352 + 66, old, 16382 + 3342 + 66, 4));
    // Each large record grows from 3342 to 3352 bytes, so what began at 74 now begins at 84 and
    // runs to the end of the record.
    EXPECT_TRUE(Moved(image, 17518 + 84, old, 16382 + 74, 3268));

    // The old image has five CAN sections of 1136 bytes and the new one six, which pushes this
    // block from 15352 to 16488. The added section is the zeroed range checked below.
    EXPECT_TRUE(Moved(image, 16488, old, 15352, 774));
    EXPECT_TRUE(Moved(image, 54350, old, 49318, 5766));
    EXPECT_EQ(Get16(image, kRs232 + 1050), Get16(old, kRs232 + 1046));
    EXPECT_TRUE(Zero(image, 15352, 1136));
    EXPECT_TRUE(Zero(image, 17262, 200));
    EXPECT_TRUE(Zero(image, 27684, 476));
}

TEST(RqvSteps, FourteenToFifteenTurnsBitNumbersIntoMasks)
{
    struct Case {
        std::uint16_t bit;
        std::int16_t mode;
        // The test ORs 0x0042 into this word, so the low byte is never zero and only the high byte
        // can change the outcome.
        std::uint16_t word18;
        std::uint16_t want;
    };
    // A bit number from 1 to 16 becomes the mask 1 << (bit - 1), so 3 gives 4 and 16 gives 32768.
    // The numbers 0 and 17 are outside that range and give all ones. In modes 2 and 4, or with a
    // high byte in the word at 18, the number is kept as it is.
    const Case cases[] = {
        {3, 0, 0, 4},      {16, 0, 0, 32768},   {0, 0, 0, 65535},     {17, 0, 0, 65535},
        {5, 2, 0, 5},      {5, 4, 0, 5},        {5, 0, 0x0100, 5},    {1, 1, 0x00FF, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> old = PatternImage(61500);
        // CAN section 2, record 7.
        const std::size_t section = kCan14 + 1136 * 2;
        Put16(old, section + 2, c.mode);
        Put16(old, section + 4 + 26 * 7 + 8, static_cast<std::int16_t>(c.bit));
        Put16(old, section + 4 + 26 * 7 + 18, static_cast<std::int16_t>(c.word18 | 0x0042));
        CCfgConvert_RQV_14_to_15 step;
        const std::vector<std::uint8_t> image = RunStep(step, old);
        // The records start at 2 instead of 4 because the mode word in front of them moves behind
        // the 40 records, to 2 + 40 * 26 = 1042.
        const std::size_t target = kCan15 + 1160 * 2 + 2 + 26 * 7;
        EXPECT_EQ(static_cast<std::uint16_t>(Get16(image, target + 8)), c.want) << c.bit << " mode " << c.mode;
        EXPECT_EQ(Get16(image, target + 18), (c.word18 | 0x0042) & 0xFF);
        EXPECT_TRUE(Moved(image, target, old, section + 4 + 26 * 7, 8));
        EXPECT_TRUE(Moved(image, target + 20, old, section + 4 + 26 * 7 + 20, 6));
        EXPECT_EQ(Get16(image, kCan15 + 1160 * 2 + 1042), c.mode);
        // The next step reads this word as grouped or flat, so a converted section starts out
        // flat.
        EXPECT_EQ(Get16(image, kCan15 + 1160 * 2 + 1046), 0);
    }
    const std::vector<std::uint8_t> old = PatternImage(61500);
    CCfgConvert_RQV_14_to_15 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_TRUE(Moved(image, kCan15 + 1106, old, kCan14 + 1066, 30));
    EXPECT_TRUE(Moved(image, kCan15 + 1098, old, kCan14 + 1096, 2));
    EXPECT_TRUE(Moved(image, kRs232 + 1048, old, kRs232 + 1058, 2));
    EXPECT_TRUE(Moved(image, kRs232 + 1116, old, kRs232 + 1064, 30));
    // The shift of 196 is 52 bytes before the CAN sections plus 24 for each of the six. The gap
    // after this block shrinks from 200 to 100 bytes, so the data behind it moves by only 96.
    EXPECT_TRUE(Moved(image, 16684, old, 16488, 774));
    EXPECT_TRUE(Moved(image, 17558, old, 17462, 44036));
    EXPECT_TRUE(Zero(image, 17458, 100));
    EXPECT_TRUE(Zero(image, 61594, 61792 - 61594));
}

TEST(RqvSteps, FifteenToSixteenReLaysGroupsAndLearnsTheChannelsDecimals)
{
    std::vector<std::uint8_t> old = PatternImage(61792);
    // RS232 grouped, CAN section 0 flat.
    Put16(old, kRs232 + 1046, 1);
    Put16(old, kRs232 + 1048, 10);
    Put16(old, kCan15 + 1046, 0);
    // The decimals block's channel (at 49380 in the new image).
    Put16(old, 49380 - 1596 + 16, 900);
    ChannelList list;
    CHANNEL_LIST_ENTRY entry;
    entry.Id = 900;
    entry.DataType = 16;
    entry.Units = 1;
    entry.DecimalExponent = -2;
    list.AddChannel(entry);
    SetRqvStepChannelList(&list);
    CCfgConvert_RQV_15_to_16 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    // The expected value comes from the list itself, so the test checks that the step asks the
    // list and does not repeat its rules for decimals.
    const std::int16_t decimals = list.GetDisplayUnits(900).GetDisplayDecimals();
    EXPECT_EQ(Get16(image, 49592), decimals);
    Put16(old, 49380 - 1596 + 16, 901);
    // Channel 901 is not in the list, and an unknown channel gives 0 decimals.
    EXPECT_EQ(Get16(RunStep(step, old), 49592), 0);
    SetRqvStepChannelList(nullptr);

    for (std::size_t g = 0; g < 4; ++g) {
        // The old layout has 4 groups of 10 records (260 bytes) and the new one 6 groups of 8 (208
        // bytes). Each group keeps its first 8 records, and the two added groups stay zero.
        EXPECT_TRUE(Moved(image, kRs232 + 2 + 208 * g, old, kRs232 + 2 + 260 * g, 8 * 26)) << g;
        EXPECT_TRUE(Moved(image, kRs232 + 1268 + 8 * g, old, kRs232 + 1056 + 8 * g, 8));
    }
    EXPECT_EQ(Get16(image, kRs232 + 1256), 10);
    EXPECT_TRUE(Zero(image, kRs232 + 2 + 208 * 4, 2 * 208));
    // A flat section is not regrouped: its 40 records stay in one run, and the 8 new places after
    // them are zero.
    EXPECT_TRUE(Moved(image, 9952 + 2, old, kCan15 + 2, 1040));
    EXPECT_TRUE(Zero(image, 9952 + 1042, 8 * 26));
    EXPECT_TRUE(Zero(image, 9952 + 1268, 48));
    EXPECT_TRUE(Zero(image, 9952 + 1264, 4));
    EXPECT_TRUE(Moved(image, 9952 + 1388 * 5 + 1324, old, kCan15 + 1160 * 5 + 1096, 44));
    EXPECT_TRUE(Moved(image, 18280, old, 16684, 774));
    EXPECT_TRUE(Zero(image, 19054, 100));
}

TEST(RqvSteps, SixteenToSeventeenClearsTheRecordsHighBytesAndMakesRoom)
{
    const std::vector<std::uint8_t> old = PatternImage(63388);
    CCfgConvert_RQV_16_to_17 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    // Record 47 is the last of the 48, so a loop that ends early is noticed. Its word at 18 loses
    // the high byte and keeps the low one.
    for (std::size_t start : {kRs232, std::size_t(9952 + 1388 * 5)}) {
        EXPECT_EQ(image[start + 2 + 26 * 47 + 19], 0);
        EXPECT_EQ(image[start + 2 + 26 * 47 + 18], old[start + 2 + 26 * 47 + 18]);
    }
    EXPECT_TRUE(Moved(image, 19490, old, 19154, 21628));
    EXPECT_TRUE(Moved(image, 43182, old, 42118, 21268));
    EXPECT_TRUE(Zero(image, 19054, 436));
    EXPECT_TRUE(Zero(image, 41118, 728));
    EXPECT_TRUE(Zero(image, 43146, 36));
}

TEST(RqvSteps, EighteenToThirtyGrowTheTrailerTableAndSetTheNewDefaults)
{
    // The same pattern image feeds all three steps, because each of them accepts an old image of
    // 64896 bytes.
    const std::vector<std::uint8_t> old = PatternImage(64896);
    CCfgConvert_RQV_18_to_19 grow;
    const std::vector<std::uint8_t> grown = RunStep(grow, old);
    EXPECT_TRUE(Moved(grown, 18682, old, 18522, 336));
    // The 160 new bytes go in front of the table, and the 336 old ones move up behind them. The
    // zeroed gaps absorb this, so everything from 19490 on stays in place.
    EXPECT_TRUE(Zero(grown, 18522, 160));
    EXPECT_TRUE(Zero(grown, 19018, 36));
    EXPECT_TRUE(Zero(grown, 19390, 100));
    EXPECT_TRUE(Moved(grown, 19490, old, 19490, 45404));

    CCfgConvert_RQV_20_to_21 step21;
    const std::vector<std::uint8_t> at21 = RunStep(step21, old);
    EXPECT_EQ(Get16(at21, 9936), 0);
    EXPECT_TRUE(Moved(at21, 9938, old, 9938, 64896 - 9938));

    CCfgConvert_RQV_21_to_30 step30;
    const std::vector<std::uint8_t> at30 = RunStep(step30, old);
    EXPECT_EQ(Get16(at30, 9938), 2200);
    EXPECT_EQ(Get16(at30, 9952 + 1388 * 5 + 1372), 2200);
    EXPECT_EQ(Get16(at30, 9952 + 1388 * 5 + 1374), 5);
    EXPECT_EQ(Get16(at30, 43146), 120);
}

TEST(RqvSteps, ThirtyToThirtyOneRepacksEveryBlock)
{
    const std::vector<std::uint8_t> old = PatternImage(64896);
    CCfgConvert_RQV_30_to_31 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    // Header, input records (an analog record keeps its last four words).
    EXPECT_TRUE(Moved(image, 6, old, 6, 766));
    // A record shrinks from 176 to 160 bytes, so the block kept from 160 now ends the record at
    // 152 + 8. Checking record 29 also proves the stride, since a wrong one would add up over 29
    // records.
    EXPECT_TRUE(Moved(image, 862 + 160 * 29 + 152, old, 1354 + 176 * 29 + 160, 8));
    EXPECT_TRUE(Moved(image, 862 + 5792 + 164 * 3 + 152, old, 1354 + 6384 + 180 * 3 + 160, 12));
    EXPECT_TRUE(Zero(image, 862 + 9700 - 3208, 3208));
    // Comms sections, trailer and the output pin block.
    EXPECT_TRUE(Moved(image, 10562 + 1310, old, kRs232 + 1336, 46));
    // Both kinds of comms section are now 1356 bytes long, so the six CAN sections end at 11918 +
    // 6 * 1356 = 20054, where the next block starts.
    EXPECT_TRUE(Moved(image, 11918 + 1356 * 5 + 1304, old, 9952 + 1388 * 5 + 1324, 52));
    EXPECT_TRUE(Moved(image, 20054, old, 18280, 738));
    EXPECT_TRUE(Moved(image, 53982 + 32 * 7, old, 55802 + 40 * 7, 32));
    // The sub-blocks of the block at 19490 and their set words.
    EXPECT_TRUE(Moved(image, 21122 + 16 + 2612 * 2 + 70 + 92 * 19 + 90, old, 19490 + 56 + 3352 * 2 + 84 + 120 * 19 + 114, 2));
    EXPECT_TRUE(Zero(image, 21122 + 16 + 20, 2));
    EXPECT_EQ(Get16(image, 21122 + 16 + 2612 * 2 + 2610), 1);
    EXPECT_EQ(Get16(image, 21122 + 7858), 1);
    // The 136-byte records end with a word 1; the last block.
    EXPECT_EQ(Get16(image, 59970 + 122 * 9 + 120), 1);
    EXPECT_TRUE(Moved(image, 61320 + 82 * 3 + 70, old, 64450 + 110 * 3 + 82, 12));
    EXPECT_TRUE(Moved(image, 41460 + 5502, old, 43900 + 6502, 2));
}

TEST(RqvSteps, ThirtyOneToThirtyTwoInsertsSixBytes)
{
    const std::vector<std::uint8_t> old = PatternImage(63516);
    CCfgConvert_RQV_31_to_32 step;
    const std::vector<std::uint8_t> image = RunStep(step, old);
    EXPECT_TRUE(Moved(image, 6, old, 6, 40836));
    EXPECT_EQ(Get16(image, 40842), 1);
    EXPECT_TRUE(Zero(image, 40844, 4));
    // Everything from 40842 on moves up by six bytes and ends at 63522; two zero bytes then
    // complete the image.
    EXPECT_TRUE(Moved(image, 40848, old, 40842, 63516 - 40842));
    EXPECT_TRUE(Zero(image, 63522, 2));
}
