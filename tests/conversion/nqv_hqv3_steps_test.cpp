/*
 * Checks the configuration conversion steps and step chains byte by byte. Patterned source images,
 * with chosen words overwritten, go through a step, and the result is compared either with what a
 * counterpart step writes from the same source or with explicit source and target offsets. Refusal
 * tests prefill the target with 0xCC and then count those bytes, so a write by a refused
 * conversion shows up. The last test runs whole chains and checks the final version, the image
 * size and the follow-up conversions collected on the way.
 */
#include "conversion/hqv3_steps.h"
#include "conversion/nqv_steps.h"

#include "conversion/cfg_convert_runner.h"
#include "conversion/converter_chains.h"
#include "conversion/gen2_importer.h"
#include "tests/conversion/step_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace steptest;

namespace {

// Move-only because of the two owning pointers, which is why the list is built with push_back from
// temporaries. StampsVersion tells whether the step writes its target version into the word at
// offset 4 or leaves the source's word there.
struct SameRulesCase {
    std::unique_ptr<CCfgConvertStep> Step;
    std::unique_ptr<CCfgConvertStep> Counterpart;
    CfgLayout Layout;
    bool StampsVersion;
};

std::vector<SameRulesCase> SameRulesCases()
{
    std::vector<SameRulesCase> cases;
    // The step arguments serve only to deduce their types: decltype of a by-value parameter is the
    // plain class, and a fresh default-constructed object of it goes on the heap.
    const auto add = [&](auto step, auto counterpart, CfgLayout layout, bool stamps) {
        cases.push_back({std::make_unique<decltype(step)>(), std::make_unique<decltype(counterpart)>(), layout, stamps});
    };
    // The last four layout numbers are RS232 size and offset, then CAN size and offset. The CAN
    // area starts where whole RS232 sections end: here 18006 + 8046 = 26052, and for the 22 to 23
    // step 3380 + 3 * 8052 = 27536.
    add(CCfgConvert_NQV_12_to_13 {}, CCfgConvert_RQV2_42_to_43 {}, {13, 12, 232008, 2484, 8046, 18006, 8042, 26052}, true);
    add(CCfgConvert_NQV_13_to_15 {}, CCfgConvert_RQV2_43_to_44 {}, {15, 13, 234316, 2484, 8052, 18008, 8044, 26060}, true);
    add(CCfgConvert_HQV3_21_to_22 {}, CCfgConvert_RQV3_51_to_52 {}, {22, 21, 465744, 2484, 8052, 3380, 8044, 11432}, false);
    add(CCfgConvert_HQV3_22_to_23 {}, CCfgConvert_RQV3_52_to_53 {}, {23, 22, 489668, 2484, 8052, 3380, 8044, 27536}, false);
    add(CCfgConvert_HQV3_23_to_24 {}, CCfgConvert_RQV3_53_to_54 {}, {24, 23, 492468, 2484, 8052, 3380, 8044, 27536}, false);
    add(CCfgConvert_HQV3_24_to_25 {}, CCfgConvert_RQV3_54_to_55 {}, {25, 24, 651696, 2484, 8052, 3380, 8044, 27536}, false);
    add(CCfgConvert_HQV3_25_to_26 {}, CCfgConvert_RQV3_55_to_56 {}, {26, 25, 811352, 2484, 8052, 20652, 8044, 52860}, false);
    // These three rows have the same counterparts and sizes as the HQV3 rows for 23 to 26; only
    // the version numbers are ten lower.
    add(CCfgConvert_NQV3_13_to_14 {}, CCfgConvert_RQV3_53_to_54 {}, {14, 13, 492468, 2484, 8052, 3380, 8044, 27536}, false);
    add(CCfgConvert_NQV3_14_to_15 {}, CCfgConvert_RQV3_54_to_55 {}, {15, 14, 651696, 2484, 8052, 3380, 8044, 27536}, false);
    add(CCfgConvert_NQV3_15_to_16 {}, CCfgConvert_RQV3_55_to_56 {}, {16, 15, 811352, 2484, 8052, 20652, 8044, 52860}, false);
    return cases;
}

void ExpectLayout(const ICfgConvert& step, const CfgLayout& layout)
{
    EXPECT_EQ(step.GetToVersion(), layout.ToVersion);
    EXPECT_EQ(step.GetFromVersion(), layout.FromVersion);
    EXPECT_EQ(step.GetImageSize(), layout.ImageSize);
    EXPECT_EQ(step.GetHeaderSize(), layout.HeaderSize);
    EXPECT_EQ(step.GetRS232SectionSize(), layout.RS232SectionSize);
    EXPECT_EQ(step.GetRS232SectionOffset(), layout.RS232SectionOffset);
    EXPECT_EQ(step.GetCANSectionSize(), layout.CANSectionSize);
    EXPECT_EQ(step.GetCANSectionOffset(), layout.CANSectionOffset);
}

std::vector<std::uint8_t> OldImage(const CCfgConvertStep& step)
{
    return PatternImage(static_cast<std::size_t>(step.GetOldImageSize()));
}

} // namespace

TEST(NqvHqv3Steps, StepsSharingRulesWriteTheirCounterpartsBytesUnderTheirOwnVersions)
{
    for (const SameRulesCase& c : SameRulesCases()) {
        // Puts both versions in one number, so a failure in the 12 to 13 step is traced as 1312.
        SCOPED_TRACE(c.Layout.ToVersion * 100 + c.Layout.FromVersion);
        ExpectLayout(*c.Step, c.Layout);
        std::vector<std::uint8_t> old = OldImage(*c.Step);
        // One source buffer feeds both steps, so their source sizes must agree before any bytes
        // can be compared.
        ASSERT_EQ(old.size(), static_cast<std::size_t>(c.Counterpart->GetOldImageSize()));
        // Stored versions are ten times the layout's number, so 12 becomes 120. Writing it into
        // the source gives the later check of the version word a known starting value.
        const auto from = static_cast<std::int16_t>(c.Layout.FromVersion * 10);
        Put16(old, 4, from);

        // The counterpart's own version is refused, so is a short image;
        // neither writes.
        std::vector<std::uint8_t> image(static_cast<std::size_t>(c.Layout.ImageSize), 0xCC);
        const auto counterpartFrom = static_cast<std::int16_t>(c.Counterpart->GetFromVersion() * 10);
        EXPECT_FALSE(c.Step->Convert(image.data(), counterpartFrom, old.data(), old.size()));
        EXPECT_FALSE(c.Step->Convert(image.data(), from, old.data(), old.size() - 1));
        EXPECT_EQ(std::count(image.begin(), image.end(), 0xCC), static_cast<std::ptrdiff_t>(image.size()));

        image = RunStep(*c.Step, old);
        std::vector<std::uint8_t> expected(image.size(), 0xCC);
        // The version argument decides acceptance, not the word in the buffer: the source still
        // holds 120, say, while the counterpart is given 420 and must succeed.
        ASSERT_TRUE(c.Counterpart->Convert(expected.data(), counterpartFrom, old.data(), old.size()));
        // The 12 to 13 step must leave 130 here, while the HQV3 21 to 22 step must keep 210.
        EXPECT_EQ(Get16(image, 4), c.StampsVersion ? c.Layout.ToVersion * 10 : from);
        // The version word has just been checked and is the one permitted difference, so it is
        // copied over before the full comparison.
        Put16(expected, 4, Get16(image, 4));
        EXPECT_TRUE(image == expected);
    }
}

TEST(NqvHqv3Steps, DescriptorsDescribeTheirVersionAndRefuseEveryImage)
{
    CCfgConvert_NQV_pre_11 nqv;
    ExpectLayout(nqv, {11, 11, 230656, 2484, 8046, 18006, 8042, 26052});
    CCfgConvert_NQV3_13 nqv3;
    ExpectLayout(nqv3, {13, 0, 489668, 2484, 8052, 3380, 8044, 27536});
    // As long as the larger of the two layouts, so the target has room for either image if a
    // descriptor wrongly wrote one.
    std::vector<std::uint8_t> old = PatternImage(489668);
    std::vector<std::uint8_t> image(489668, 0xCC);
    for (std::int16_t version : {0, 110, 120, 130}) {
        EXPECT_FALSE(nqv.Convert(image.data(), version, old.data(), old.size())) << version;
        EXPECT_FALSE(nqv3.Convert(image.data(), version, old.data(), old.size())) << version;
    }
    EXPECT_EQ(std::count(image.begin(), image.end(), 0xCC), static_cast<std::ptrdiff_t>(image.size()));
}

TEST(NqvHqv3Steps, Nqv15to16SetsTableAWordsFixesSwitchesSwapsGroupWordsAndCarriesTheHeader)
{
    CCfgConvert_NQV_15_to_16 step;
    ExpectLayout(step, {16, 15, 238604, 2484, 8052, 18008, 8044, 26060});
    std::vector<std::uint8_t> old = OldImage(step);
    ASSERT_EQ(old.size(), 234316u);
    Put16(old, 4, 150);
    constexpr std::size_t kSwitches = 8998;
    // Three 16-byte records get 130 and its two neighbours in the word at offset 4. Only the 130
    // may change, to 30; 129 and 131 catch a range test used in place of an exact match.
    Put16(old, kSwitches + 4, 130);
    Put16(old, kSwitches + 16 + 4, 129);
    Put16(old, kSwitches + 32 + 4, 131);
    constexpr std::size_t kCan = 26060;
    // Section 3 has 18 in its first word and 1 at offset 7684, and its word must come out
    // byte-swapped. Section 6 differs in the second condition, with 2 at 7684, and must keep its
    // word.
    const std::size_t swapped = kCan + 8044 * 3;
    Put16(old, swapped, 18);
    Put16(old, swapped + 7684, 1);
    Put16(old, swapped + 7720 + 10 * 15 + 4, 0x1234);
    const std::size_t notSwapped = kCan + 8044 * 6;
    Put16(old, notSwapped, 18);
    Put16(old, notSwapped + 7684, 2);
    Put16(old, notSwapped + 7720 + 2, 0x1234);
    // The first and last of the 20 records get 7 and 0 at offset 10, which must give 3 and 0 in
    // the new word at offset 126.
    Put16(old, 191072 + 10, 7);
    Put16(old, 191072 + 130 * 19 + 10, 0);
    // Table A all zero in the source: the word at 126 is still 1.
    std::fill_n(old.begin() + 187170, 130 * 30, 0);
    const auto image = RunStep(step, old);

    EXPECT_TRUE(Moved(image, 0, old, 0, 3374));
    // The step leaves the source's version word alone, so 150 stays although the layout's target
    // version is 16.
    EXPECT_EQ(Get16(image, 4), 150);
    EXPECT_EQ(Get16(image, kSwitches + 4), 30);
    EXPECT_EQ(Get16(image, kSwitches + 16 + 4), 129);
    EXPECT_EQ(Get16(image, kSwitches + 32 + 4), 131);
    EXPECT_TRUE(Moved(image, kSwitches, old, kSwitches, 4));
    EXPECT_TRUE(Moved(image, kSwitches + 6, old, kSwitches + 6, 10));
    EXPECT_TRUE(Moved(image, 3374, old, 3374, kSwitches - 3374));
    EXPECT_TRUE(Moved(image, kSwitches + 64, old, kSwitches + 64, 18006 - kSwitches - 64));

    EXPECT_EQ(Get16(image, swapped + 7720 + 10 * 15 + 4), 0x3412);
    EXPECT_EQ(Get16(image, notSwapped + 7720 + 2), 0x1234);
    EXPECT_TRUE(Moved(image, 18008, old, 18008, 8052));
    EXPECT_TRUE(Moved(image, swapped + 7884, old, swapped + 7884, 160));
    // The last of the 16 CAN sections, which end at 26060 + 16 * 8044 = 154764, where the next
    // check starts.
    EXPECT_TRUE(Moved(image, kCan + 8044 * 15, old, kCan + 8044 * 15, 8044));
    EXPECT_TRUE(Moved(image, 154764, old, 154764, 156776 - 154764));

    // Each of the 30 records grows from 130 to 132 bytes: a word of 1 goes in at offset 126 and
    // the old last four bytes move up by two. That shifts what follows by 60, from 191070 to
    // 191130.
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(Get16(image, 187170 + 132 * i + 126), 1) << i;
        EXPECT_TRUE(Moved(image, 187170 + 132 * i + 128, old, 187170 + 130 * i + 126, 4)) << i;
    }
    EXPECT_TRUE(Moved(image, 191130, old, 191070, 2));
    // These 20 records grow from 130 to 136 bytes, adding 120 to the earlier shift of 60. Data
    // after them therefore sits 180 bytes higher, as with 193714 moving to 193894.
    EXPECT_EQ(Get16(image, 191132 + 126), 3);
    EXPECT_EQ(Get16(image, 191132 + 136 * 19 + 126), 0);
    EXPECT_TRUE(Zero(image, 191132 + 128, 6));
    EXPECT_TRUE(Moved(image, 191132 + 136 * 19 + 134, old, 191072 + 130 * 19 + 126, 2));
    EXPECT_TRUE(Moved(image, 193852, old, 193672, 2));
    EXPECT_TRUE(Moved(image, 193854, old, 193674, 40));

    // Rule 3's moves, the 732-byte block among them unchanged.
    EXPECT_TRUE(Moved(image, 193894, old, 193714, 414));
    EXPECT_TRUE(Moved(image, 194308, old, 194128, 340));
    EXPECT_TRUE(Moved(image, 194648, old, 194468, 16584));
    EXPECT_TRUE(Moved(image, 211232, old, 211052, 1160));
    EXPECT_TRUE(Moved(image, 212392, old, 212212, 544));
    EXPECT_TRUE(Moved(image, 212936, old, 212756, 130));
    EXPECT_TRUE(Moved(image, 213066, old, 212886, 732));
    EXPECT_TRUE(Moved(image, 213798, old, 213618, 5218));
    EXPECT_TRUE(Moved(image, 226706, old, 224734, 222));
    EXPECT_TRUE(Moved(image, 233030, old, 228710, 4514));
    EXPECT_TRUE(Moved(image, 156776, old, 156776, 187170 - 156776));

    EXPECT_TRUE(Moved(image, 226504, old, 224532, 202));
    // The last of 32 records that grow from 178 to 234 bytes: 168 bytes stay in front, 56 zero
    // bytes follow, then the old last 10. The shift after them is 180 + 32 * 56 = 1972.
    EXPECT_TRUE(Moved(image, 219016 + 234 * 31, old, 218836 + 178 * 31, 168));
    EXPECT_TRUE(Moved(image, 219016 + 234 * 31 + 224, old, 218836 + 178 * 31 + 168, 10));
    EXPECT_TRUE(Moved(image, 232268, old, 228116, 202));
    EXPECT_TRUE(Moved(image, 226928 + 178 * 19, old, 224956 + 158 * 19, 138));
    EXPECT_TRUE(Moved(image, 232830, old, 228510, 200));
    EXPECT_TRUE(Moved(image, 232470, old, 228318, 192));
    EXPECT_TRUE(Moved(image, 237544, old, 233224, 4));
    // The second of two records that grow from 272 to 528 bytes, with 256 zero bytes between the
    // first 264 and the last 8. They end at 237548 + 2 * 528 = 238604, the image size.
    EXPECT_TRUE(Moved(image, 237548 + 528, old, 233228 + 272, 264));
    EXPECT_TRUE(Moved(image, 237548 + 528 + 520, old, 233228 + 272 + 264, 8));

    // What no rule writes.
    EXPECT_TRUE(Zero(image, 18006, 2));
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_TRUE(Zero(image, 219184 + 234 * i, 56)) << i;
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_TRUE(Zero(image, 226928 + 178 * i + 138, 40)) << i;
    // The gap is 1780 bytes, room for ten more 178-byte records after the 20 converted ones.
    EXPECT_TRUE(Zero(image, 230488, 232268 - 230488));
    EXPECT_TRUE(Zero(image, 232662, 232830 - 232662));
    EXPECT_TRUE(Zero(image, 237812, 256));
    EXPECT_TRUE(Zero(image, 238340, 256));
}

TEST(NqvHqv3Steps, Nqv16to21MovesTwentyFourBytesOfTheRqv3BlockAndLeavesAnImporter)
{
    CCfgConvert_NQV_16_to_21 step;
    CCfgConvert_RQV3_45_to_50 counterpart;
    ExpectLayout(step, {21, 16, 465744, 2484, 8052, 3380, 8044, 11432});
    const std::vector<std::uint8_t> old = OldImage(step);
    ASSERT_EQ(old.size(), 238604u);
    const auto image = RunStep(step, old);
    // The 40-byte source block at 193854 gives only its first 24 bytes, placed behind 16 zero
    // bytes. The target block thus still fills 40 bytes, from 312466 up to 312506, where the next
    // move starts.
    EXPECT_TRUE(Moved(image, 312482, old, 193854, 24));
    EXPECT_TRUE(Zero(image, 312466, 16));
    EXPECT_TRUE(Moved(image, 312464, old, 193852, 2));
    EXPECT_TRUE(Moved(image, 312506, old, 193894, 216));

    std::vector<std::uint8_t> expected(image.size(), 0xCC);
    ASSERT_TRUE(counterpart.Convert(expected.data(), 450, old.data(), old.size()));
    // Only this block, checked above, may differ from the counterpart's output. Everything else
    // must match, the version word included.
    std::copy_n(image.begin() + 312466, 40, expected.begin() + 312466);
    EXPECT_TRUE(image == expected);

    FollowUpConversions followUps;
    step.AddFollowUpConversions(followUps);
    ASSERT_EQ(followUps.size(), 1u);
    EXPECT_NE(dynamic_cast<CGen2toGen3Importer*>(followUps[0].get()), nullptr);
}

TEST(NqvHqv3Chains, ReadTheirVersionsAndCollectTheirFollowUps)
{
    CCfgConvertRunner nqv3;
    AddNQV3Converters(nqv3);
    EXPECT_EQ(nqv3.GetStepCount(), 4u);
    CCfgConvertRunner hqv3;
    AddHQV3Converters(hqv3);
    EXPECT_EQ(hqv3.GetStepCount(), 10u);

    struct Case {
        CCfgConvertRunner* Runner;
        std::int16_t Version;
        bool Readable;
        std::size_t FollowUps;
    };
    // Follow-ups depend on where the chain is entered: up to version 16 it passes the 16 to 21
    // step and collects the importer as well, from 21 only the later conversion remains, and from
    // 22 there is none.
    const std::vector<Case> cases {
        {&nqv3, 12, false, 0}, {&nqv3, 13, true, 0},  {&nqv3, 14, true, 0},  {&nqv3, 15, true, 0},
        {&hqv3, 10, false, 0}, {&hqv3, 11, false, 0}, {&hqv3, 12, false, 0}, {&hqv3, 13, true, 2},
        {&hqv3, 14, false, 0}, {&hqv3, 15, true, 2},  {&hqv3, 16, true, 2},  {&hqv3, 21, true, 1},
        {&hqv3, 22, true, 0},  {&hqv3, 25, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.Runner == &nqv3 ? 1000 : 2000) + c.Version);
        const auto stored = static_cast<std::int16_t>(c.Version * 10);
        const std::int32_t size = c.Runner->GetImageSize(stored);
        // Version 11 has a size but no step starts there.
        EXPECT_EQ(size > 0, c.Readable || (c.Runner == &hqv3 && c.Version == 11));
        // The runner's Convert takes no source length, so the buffer must match the size it
        // reports for that version. Versions without a size get a small non-empty buffer, so the
        // refusal is tested with a valid pointer.
        const std::vector<std::uint8_t> old = PatternImage(size > 0 ? static_cast<std::size_t>(size) : 2484);
        std::vector<std::uint8_t> image;
        std::int16_t version = 0;
        ASSERT_EQ(c.Runner->Convert(old.data(), stored, image, version), c.Readable);
        if (!c.Readable)
            continue;
        EXPECT_EQ(version, c.Runner == &nqv3 ? 160 : 260);
        EXPECT_EQ(image.size(), 811352u);
        // The runner is reused across cases, so the list must belong to the latest conversion
        // alone: for HQV3 the expected count falls from 2 to 1 to 0.
        const auto& followUps = c.Runner->GetFollowUpConversions();
        ASSERT_EQ(followUps.size(), c.FollowUps);
        // Order matters: with two follow-ups the importer comes first and the 51 to 52 conversion
        // last.
        if (c.FollowUps == 2) {
            EXPECT_NE(dynamic_cast<CGen2toGen3Importer*>(followUps[0].get()), nullptr);
        }
        if (c.FollowUps > 0) {
            EXPECT_NE(dynamic_cast<CDeviceConfigConversion_51to52*>(followUps.back().get()), nullptr);
        }
    }
}
