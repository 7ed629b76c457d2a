/*
 * Exercises the steps from version 45 to 56, the complete converter chain and the document-level
 * fix that one step leaves for later. Step tests plant a few deciding words in an image of the
 * step's own size, convert it and compare ranges by absolute offset, including the zeroed gaps
 * between them. Some work cannot be done on raw bytes: steps add follow-up conversions to a list,
 * the runner gathers them in step order, and they are applied to a loaded document. The final test
 * builds such a document with real pins and calibrations to check the polarity follow-up.
 */
#include "conversion/rqv3_steps.h"

#include "calibration/calibration_model.h"
#include "calibration/measurement_methods.h"
#include "calibration/sensor_interfaces.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_filer.h"
#include "device/calibration_interfaces.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "device/dash_logger_traits.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "conversion/cfg_convert_runner.h"
#include "conversion/converter_chains.h"
#include "conversion/gen2_importer.h"
#include "conversion/rqv_steps.h"
#include "tests/conversion/step_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace steptest;

namespace {

// Returns the steps in version order and as CCfgConvertStep, because the tests need
// GetOldImageSize.
std::vector<std::unique_ptr<CCfgConvertStep>> AllSteps()
{
    std::vector<std::unique_ptr<CCfgConvertStep>> steps;
    steps.push_back(std::make_unique<CCfgConvert_RQV3_45_to_50>());
    steps.push_back(std::make_unique<CCfgConvert_RQV3_50_to_51>());
    steps.push_back(std::make_unique<CCfgConvert_RQV3_51_to_52>());
    steps.push_back(std::make_unique<CCfgConvert_RQV3_52_to_53>());
    steps.push_back(std::make_unique<CCfgConvert_RQV3_53_to_54>());
    steps.push_back(std::make_unique<CCfgConvert_RQV3_54_to_55>());
    steps.push_back(std::make_unique<CCfgConvert_RQV3_55_to_56>());
    return steps;
}

// Makes an image of exactly the size the step requires; one byte less is refused.
std::vector<std::uint8_t> OldImage(const CCfgConvertStep& step)
{
    return PatternImage(static_cast<std::size_t>(step.GetOldImageSize()));
}

} // namespace

TEST(Rqv3Steps, EachStepRefusesAnotherVersionOrAShortImageWithoutWriting)
{
    for (const auto& step : AllSteps()) {
        SCOPED_TRACE(step->GetToVersion());
        const std::vector<std::uint8_t> old = OldImage(*step);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(step->GetImageSize()), 0xCC);
        const auto from = static_cast<std::int16_t>(step->GetFromVersion() * 10);
        // The neighbouring version is ten away: the 45 to 50 step expects 450 and is offered 460
        // here.
        EXPECT_FALSE(step->Convert(image.data(), static_cast<std::int16_t>(from + 10), old.data(), old.size()));
        EXPECT_FALSE(step->Convert(image.data(), from, old.data(), old.size() - 1));
        // Both refusals must leave the 0xCC fill alone, so a caller's buffer is not half converted
        // after a failure.
        EXPECT_EQ(std::count(image.begin(), image.end(), 0xCC), static_cast<std::ptrdiff_t>(image.size()));
        // The header is carried, version word and all.
        image = RunStep(*step, old);
        EXPECT_TRUE(Moved(image, 0, old, 0, 2958));
    }
}

TEST(Rqv3Steps, From45TheSectionsAndBlocksMoveAndCanItemsAreNormalised)
{
    CCfgConvert_RQV3_45_to_50 step;
    std::vector<std::uint8_t> old = OldImage(step);
    constexpr std::size_t kOldCan = 26060;
    // Section 1 is of comms type 22 and is dropped; section 2 has mode 0,
    // section 3 mode 1, section 4 mode 2.
    Put16(old, kOldCan + 8044, 22);
    // Keeps section 2 from carrying the dropped type by chance of the pattern; its records are
    // checked further down.
    Put16(old, kOldCan + 8044 * 2, 5);
    Put16(old, kOldCan + 8044 * 2 + 7682, 0);
    Put16(old, kOldCan + 8044 * 3 + 7682, 1);
    Put16(old, kOldCan + 8044 * 4 + 7682, 2);
    // Gives the offset of a record from the start of the CAN area. It serves both images, because
    // the 8044-byte sections and 30-byte records keep their size.
    const auto record = [](std::size_t section, std::size_t r) { return 2 + 8044 * section + 30 * r; };
    // The word at 6 is the item type, and the section's mode decides which type is normalised: 4
    // in mode 0, 8 in mode 1. The other two records pair a mode with a type that must be left
    // alone.
    Put16(old, kOldCan + record(2, 7) + 6, 4);
    Put16(old, kOldCan + record(2, 8) + 6, 5);
    Put16(old, kOldCan + record(3, 9) + 6, 8);
    Put16(old, kOldCan + record(4, 7) + 6, 4);
    const auto image = RunStep(step, old);

    EXPECT_TRUE(Moved(image, 2958, old, 2958, 16));
    EXPECT_TRUE(Zero(image, 2974, 4));
    EXPECT_TRUE(Moved(image, 2978, old, 2974, 400));
    EXPECT_TRUE(Zero(image, 3378, 2));
    // The RS232 section now comes right after the head of the image, and the CAN area follows at
    // 3380 + 8052 = 11432.
    EXPECT_TRUE(Moved(image, 3380, old, 18008, 8052));
    constexpr std::size_t kNewCan = 11432;
    // Compares the section's first word and 26 bytes of record 0. The record's last four bytes are
    // rewritten by the step and would not match.
    EXPECT_TRUE(Moved(image, kNewCan, old, kOldCan, 2 + 26));
    EXPECT_TRUE(Zero(image, kNewCan + 8044, 8044));
    // The CAN area doubles to 32 sections. The upper 16 have no source, and the area ends at 11432
    // + 8044 * 32 = 268840, where the next block begins.
    EXPECT_TRUE(Zero(image, kNewCan + 8044 * 16, 8044 * 16));
    // Mode 0 type 4 and mode 1 type 8 become -1 at 8 and 26; the others
    // keep their word at 8 and get 0 at 26.
    EXPECT_EQ(Get16(image, kNewCan + record(2, 7) + 8), -1);
    EXPECT_EQ(Get16(image, kNewCan + record(2, 7) + 26), -1);
    EXPECT_EQ(Get16(image, kNewCan + record(3, 9) + 8), -1);
    EXPECT_EQ(Get16(image, kNewCan + record(3, 9) + 26), -1);
    for (std::size_t r : {record(2, 8), record(4, 7), record(0, 3)}) {
        EXPECT_TRUE(Moved(image, kNewCan + r + 8, old, kOldCan + r + 8, 2)) << r;
        EXPECT_TRUE(Zero(image, kNewCan + r + 26, 4)) << r;
    }
    EXPECT_TRUE(Moved(image, 7684 + kNewCan + 8044 * 4, old, kOldCan + 8044 * 4 + 7684, 360));

    EXPECT_TRUE(Moved(image, 268840, old, 154764, 1812));
    EXPECT_TRUE(Moved(image, 270676, old, 156576, 192));
    EXPECT_TRUE(Moved(image, 270868, old, 156776, 23998));
    // Block B: room for records 200 to 299 stays zero.
    EXPECT_TRUE(Moved(image, 294866, old, 180774, 3940));
    EXPECT_TRUE(Zero(image, 294866 + 3940, 1800));
    EXPECT_TRUE(Moved(image, 294866 + 5740, old, 180774 + 3940, 10));
    EXPECT_TRUE(Zero(image, 294866 + 5750, 2));
    EXPECT_TRUE(Moved(image, 294866 + 5752, old, 180774 + 3952, 1506));
    EXPECT_TRUE(Moved(image, 294866 + 7282, old, 180774 + 5458, 164));
    EXPECT_TRUE(Moved(image, 302312, old, 186420, 7432));
    // The ranges on either side are contiguous in the old image (186420 + 7432 = 193852), so this
    // gap is new space.
    EXPECT_TRUE(Zero(image, 309744, 312464 - 309744));
    EXPECT_TRUE(Moved(image, 312464, old, 193852, 2));
    EXPECT_TRUE(Moved(image, 312466, old, 193854, 40));
    EXPECT_TRUE(Moved(image, 312506, old, 193894, 216));
    EXPECT_TRUE(Zero(image, 312506 + 216, 92));
    EXPECT_TRUE(Moved(image, 312814, old, 194110, 198));
    EXPECT_TRUE(Moved(image, 313012, old, 194308, 18084));
    EXPECT_TRUE(Moved(image, 331096, old, 212392, 270));
    EXPECT_TRUE(Zero(image, 331096 + 270, 86));
    EXPECT_TRUE(Moved(image, 331452, old, 212662, 274));
    EXPECT_TRUE(Moved(image, 331726, old, 212936, 13992));
    EXPECT_TRUE(Zero(image, 345718, 6200));
    EXPECT_TRUE(Moved(image, 351918, old, 226928, 10616));
    EXPECT_TRUE(Zero(image, 362534, 2));
    EXPECT_TRUE(Moved(image, 362536, old, 237544, 1060));
    // Zeros run from the end of the last carried block, 362536 + 1060, to the end of the image.
    EXPECT_TRUE(Zero(image, 363596, 465744 - 363596));

    // The step cannot finish its work on bytes alone and hands the rest to a follow-up object.
    FollowUpConversions followUps;
    step.AddFollowUpConversions(followUps);
    // Stops the test when the list is empty, since the next line indexes it.
    ASSERT_EQ(followUps.size(), 1u);
    EXPECT_NE(dynamic_cast<CGen2toGen3Importer*>(followUps[0].get()), nullptr);
}

TEST(Rqv3Steps, From50ThreeRangesClearAndFrom51TheImageIsCarriedWithThePolarityFix)
{
    CCfgConvert_RQV3_50_to_51 step50;
    // One pattern serves both steps, as versions 50 and 51 have the same image size.
    const std::vector<std::uint8_t> old = OldImage(step50);
    auto image = RunStep(step50, old);
    EXPECT_TRUE(Moved(image, 3380, old, 3380, 362534 - 3380));
    EXPECT_TRUE(Zero(image, 3378, 2));
    EXPECT_TRUE(Zero(image, 362534, 2));
    EXPECT_TRUE(Moved(image, 362536, old, 362536, 1060));
    EXPECT_TRUE(Zero(image, 363596, 102148));

    CCfgConvert_RQV3_51_to_52 step51;
    image = RunStep(step51, old);
    // The 51 to 52 step changes no byte; its correction is made by the follow-up on the loaded
    // document.
    EXPECT_EQ(image, old);
    FollowUpConversions followUps;
    step51.AddFollowUpConversions(followUps);
    ASSERT_EQ(followUps.size(), 1u);
    auto* fix = dynamic_cast<CDeviceConfigConversion_51to52*>(followUps[0].get());
    ASSERT_NE(fix, nullptr);
    // No document, no tree: nothing to do, and no crash.
    EXPECT_TRUE(fix->Convert(nullptr));
}

TEST(Rqv3Steps, From52TheCommsAreaGrowsAndShiftLightRecordZeroGetsItsMode)
{
    CCfgConvert_RQV3_52_to_53 step;
    struct Case {
        std::int16_t FirstWord;
        std::int16_t At526;
        std::int16_t At528;
    };
    // A first word of 0 gives 1 and 100 in the two new words, while a first word of 3 gives 2 and
    // 0.
    for (const Case& c : {Case {0, 1, 100}, Case {3, 2, 0}}) {
        SCOPED_TRACE(c.FirstWord);
        std::vector<std::uint8_t> old = OldImage(step);
        Put16(old, 362540, c.FirstWord);
        const auto image = RunStep(step, old);
        EXPECT_TRUE(Moved(image, 3380, old, 3380, 8052));
        // The 16104 zero bytes are room for two more comms sections of 8052, which pushes the CAN
        // area from 11432 to 27536.
        EXPECT_TRUE(Zero(image, 11432, 27536 - 11432));
        EXPECT_TRUE(Moved(image, 27536, old, 11432, 271788));
        EXPECT_TRUE(Moved(image, 299326, old, 283220, 62074));
        EXPECT_TRUE(Zero(image, 361400, 365612 - 361400));
        EXPECT_TRUE(Moved(image, 365612, old, 345294, 2));
        // These 200 bytes exist in the old image too, since 345294 + 2 + 200 = 345496, but their
        // content is not carried. The same happens in the block at 381136.
        EXPECT_TRUE(Zero(image, 365614, 200));
        EXPECT_TRUE(Moved(image, 365814, old, 345496, 11762));
        EXPECT_TRUE(Moved(image, 381136, old, 357258, 2));
        EXPECT_TRUE(Zero(image, 381138, 200));
        EXPECT_TRUE(Moved(image, 381338, old, 357460, 5074));
        EXPECT_TRUE(Moved(image, 386412, old, 362536, 4));
        EXPECT_TRUE(Moved(image, 386416, old, 362540, 526));
        // The two derived words sit directly behind the 526 copied bytes: 386416 + 526 = 386942.
        EXPECT_EQ(Get16(image, 386942), c.At526);
        EXPECT_EQ(Get16(image, 386944), c.At528);
        EXPECT_TRUE(Zero(image, 386946, 489668 - 386946));
    }
}

TEST(Rqv3Steps, From53PreservedChannelsGrowAndTheModuleWordIsSetOnlyFromZero)
{
    CCfgConvert_RQV3_53_to_54 step;
    struct Case {
        std::int16_t Word;
        std::int16_t First;
        std::int16_t Expected;
    };
    // Old offsets: new 389,740 and 389,212 come from old 386,940 and 386,412.
    for (const Case& c : {Case {0, 1, 1}, Case {0, 2, 0}, Case {5, 1, 5}}) {
        SCOPED_TRACE(c.Word * 10 + c.First);
        std::vector<std::uint8_t> old = OldImage(step);
        Put16(old, 386940, c.Word);
        Put16(old, 386412, c.First);
        const auto image = RunStep(step, old);
        EXPECT_EQ(Get16(image, 389740), c.Expected);
        EXPECT_TRUE(Moved(image, 3380, old, 3380, 381476));
        // The inserted 2800 bytes are the whole shift of what follows, for example from 386940 to
        // 389740.
        EXPECT_TRUE(Zero(image, 384856, 387656 - 384856));
        EXPECT_TRUE(Moved(image, 387656, old, 384856, 2));
        EXPECT_TRUE(Zero(image, 387658, 200));
        // The copy is compared up to 389740 and no further, because the step may change the word
        // there.
        EXPECT_TRUE(Moved(image, 387858, old, 385058, 389740 - 387858));
    }
}

TEST(Rqv3Steps, From54DisplayGroupsSpreadOutAndTheTelemetryFlagFollowsTwoWords)
{
    CCfgConvert_RQV3_54_to_55 step;
    struct Case {
        std::int16_t A;
        std::int16_t B;
        std::int16_t Expected;
    };
    // The flag is 1 as soon as either word is nonzero, and a negative value counts as well. Its
    // place, 430860, is right behind the 1124 copied bytes that start at 429736.
    for (const Case& c : {Case {0, 0, 0}, Case {3, 0, 1}, Case {0, -1, 1}}) {
        std::vector<std::uint8_t> old = OldImage(step);
        Put16(old, 285458, c.A);
        Put16(old, 285972, c.B);
        EXPECT_EQ(Get16(RunStep(step, old), 430860), c.Expected) << c.A << " " << c.B;
    }
    const std::vector<std::uint8_t> old = OldImage(step);
    const auto image = RunStep(step, old);
    EXPECT_TRUE(Moved(image, 3380, old, 3380, 281564));
    // The gap of 144792 bytes is 18 sections of 8044, which raises the CAN area from 32 sections
    // to 50.
    EXPECT_TRUE(Zero(image, 284944, 429736 - 284944));
    EXPECT_TRUE(Moved(image, 429736, old, 284944, 1124));
    EXPECT_TRUE(Moved(image, 438780, old, 286268, 760));
    // Each group grows from 3836 to 5700 bytes because its texts widen. Indexes are taken at the
    // end of each array, where an error in a record size adds up most.
    for (std::size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        const std::size_t o = 287028 + 3836 * g;
        const std::size_t n = 439540 + 5700 * g;
        EXPECT_TRUE(Moved(image, n, old, o, 34));
        EXPECT_TRUE(Zero(image, n + 34, 22));
        EXPECT_TRUE(Moved(image, n + 56, old, o + 34, 56));
        // Twenty records of three texts each: a text grows from 42 to 62 bytes, so a record of
        // three texts plus 6 bytes goes from 132 to 192.
        EXPECT_TRUE(Moved(image, n + 134 + 192 * 19 + 62 * 2, old, o + 90 + 132 * 19 + 42 * 2, 42));
        EXPECT_TRUE(Zero(image, n + 134 + 42, 20));
        EXPECT_TRUE(Moved(image, n + 320 + 192 * 19, old, o + 216 + 132 * 19, 2));
        EXPECT_TRUE(Moved(image, n + 3974, old, o + 2730, 4));
        // Four records follow, again with three texts of 42 bytes widened to 62. The 8 bytes
        // behind the texts move from 2734 + 126 + 6 = 2866 to 4170.
        EXPECT_TRUE(Moved(image, n + 3978 + 204 * 3 + 62 * 2, old, o + 2734 + 144 * 3 + 42 * 2, 42));
        EXPECT_TRUE(Moved(image, n + 4170 + 204 * 3, old, o + 2866 + 144 * 3, 8));
        EXPECT_TRUE(Moved(image, n + 4794, old, o + 3310, 2));
        // Three records with texts of 44 bytes widened to 66. The word behind the texts moves from
        // 3320 + 132 to 4804 + 198.
        EXPECT_TRUE(Moved(image, n + 4804 + 204 * 2 + 66 * 2, old, o + 3320 + 138 * 2 + 44 * 2, 44));
        EXPECT_TRUE(Moved(image, n + 5002 + 204 * 2, old, o + 3452 + 138 * 2, 2));
        EXPECT_TRUE(Moved(image, n + 5416, old, o + 3734, 2));
        // The fields end at 5418, and the rest of the group is spare space that must not hold old
        // bytes.
        EXPECT_TRUE(Zero(image, n + 5418, 5700 - 5418));
    }
    EXPECT_TRUE(Moved(image, 456640, old, 298536, 698));
    EXPECT_TRUE(Moved(image, 457434, old, 299326, 90994));
    EXPECT_TRUE(Zero(image, 548428, 651696 - 548428));
}

TEST(Rqv3Steps, From55TablesJoinBlockBWidensAndModulesTakeTheNewStride)
{
    CCfgConvert_RQV3_55_to_56 step;
    std::vector<std::uint8_t> old = OldImage(step);
    // A negative value shows that the word is moved alone: the word after its new place stays 0
    // instead of taking the sign.
    Put16(old, 469080 + 5742, -1);
    const auto image = RunStep(step, old);
    EXPECT_EQ(Get16(image, 625364), -1);
    EXPECT_EQ(Get16(image, 625366), 0);
    EXPECT_TRUE(Zero(image, 3378, 20652 - 3378));
    // The 24156 bytes are three comms sections of 8052. A fourth, empty one follows, and the CAN
    // area starts behind it at 52860.
    EXPECT_TRUE(Moved(image, 20652, old, 3380, 24156));
    EXPECT_TRUE(Zero(image, 20652 + 24156, 8052));
    EXPECT_TRUE(Moved(image, 52860, old, 27536, 402200));
    // Fourteen empty sections follow the 50 carried ones (402200 = 8044 * 50), so the area now
    // holds 64.
    EXPECT_TRUE(Zero(image, 52860 + 402200, 8044 * 14));
    EXPECT_TRUE(Moved(image, 567676, old, 429736, 9532));
    // Two separate arrays, one with 8-byte and one with 16-byte entries, are joined into records
    // of 24 bytes. Entry 1 has its 8 bytes at 577232 and its 16 bytes at 577240.
    for (std::size_t t = 0; t < 3; ++t) {
        EXPECT_TRUE(Moved(image, 577208 + 24 * t, old, 439268 + 8 * t, 8)) << t;
        EXPECT_TRUE(Moved(image, 577216 + 24 * t, old, 439308 + 16 * t, 16)) << t;
    }
    EXPECT_TRUE(Moved(image, 577280, old, 439292, 16));
    EXPECT_TRUE(Moved(image, 577424, old, 439484, 29596));
    EXPECT_TRUE(Moved(image, 607020, old, 469080, 5740));
    // The gap of 12600 bytes is 700 more records of 18 bytes, taking block B from 300 records to
    // 1000.
    EXPECT_TRUE(Zero(image, 607020 + 5740, 18340 - 5740));
    EXPECT_TRUE(Moved(image, 607020 + 18340, old, 469080 + 5740, 2));
    EXPECT_TRUE(Moved(image, 607020 + 18348, old, 469080 + 5744, 1538));
    EXPECT_TRUE(Zero(image, 607020 + 19886, 20048 - 19886));
    EXPECT_TRUE(Moved(image, 627068, old, 476526, 30276));
    EXPECT_TRUE(Moved(image, 657344, old, 506802, 3216));
    // The 3216 carried bytes are 12 timer slots of 268. Room for 8 more follows, so the count
    // moves to 268 * 20 = 5360.
    EXPECT_TRUE(Zero(image, 657344 + 3216, 5360 - 3216));
    EXPECT_TRUE(Moved(image, 657344 + 5360, old, 506802 + 3216, 2));
    EXPECT_TRUE(Moved(image, 664706, old, 512020, 27426));
    EXPECT_TRUE(Moved(image, 692132, old, 539446, 360));
    EXPECT_TRUE(Zero(image, 692132 + 360, 320));
    EXPECT_TRUE(Moved(image, 692812, old, 540006, 7314));
    EXPECT_TRUE(Moved(image, 700128, old, 547320, 4));
    // A module record grows from 552 to 1068 bytes. Its first 520 bytes stay in front, while the
    // field behind them moves to 1032.
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_TRUE(Moved(image, 700132 + 1068 * r, old, 547324 + 552 * r, 520)) << r;
        EXPECT_TRUE(Zero(image, 700132 + 1068 * r + 520, 12)) << r;
        EXPECT_TRUE(Moved(image, 701164 + 1068 * r, old, 547844 + 552 * r, 14)) << r;
    }
    // The old image supplies two records; the next two places in the new layout are empty.
    EXPECT_TRUE(Zero(image, 700128 + 4 + 1068 * 2, 1068 * 2));
}

TEST(RqvChain, HasItsStepsSizesAndTheFollowUpsOfAnRqv2Import)
{
    ChannelList dictionary;
    // The runner's steps look channels up through this pointer, so it is set before any
    // conversion.
    SetRqvStepChannelList(&dictionary);
    CCfgConvertRunner runner;
    AddRQVConverters(runner);
    EXPECT_EQ(runner.GetStepCount(), 25u);
    EXPECT_EQ(runner.GetImageSize(120), 55084);
    // A size of 0 tells that the chain has no layout for that version.
    EXPECT_EQ(runner.GetImageSize(130), 0);
    EXPECT_EQ(runner.GetImageSize(560), 811352);

    std::vector<std::uint8_t> old = PatternImage(238604);
    // Marks one section with the type that the 45 to 50 step drops, to show that it stays empty
    // through the later steps.
    Put16(old, 26060 + 8044 * 2, 22);
    std::vector<std::uint8_t> image;
    std::int16_t version = 0;
    ASSERT_TRUE(runner.Convert(old.data(), 450, image, version));
    EXPECT_EQ(version, 560);
    ASSERT_EQ(image.size(), 811352u);
    // The section travels from 18008 to 3380 and then to 20652, which proves that each step reads
    // where the one before it wrote.
    EXPECT_TRUE(Moved(image, 20652, old, 18008, 8052));
    // 28 bytes cover the first word and 26 bytes of record 0; the rest of that record is rewritten
    // on the way from 45 to 50.
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 2)
            EXPECT_TRUE(Zero(image, 52860 + 8044 * 2, 8044));
        else
            EXPECT_TRUE(Moved(image, 52860 + 8044 * i, old, 26060 + 8044 * i, 28)) << i;
    }
    // The telemetry lists, but for the word 54 -> 55 derives at 1,124.
    EXPECT_TRUE(Moved(image, 567678, old, 154766, 1122));
    EXPECT_TRUE(Moved(image, 567678 + 1124, old, 154766 + 1124, 198));
    // The order follows the steps: the importer comes from 45 to 50, the polarity fix from 51 to
    // 52.
    const auto& followUps = runner.GetFollowUpConversions();
    ASSERT_EQ(followUps.size(), 2u);
    EXPECT_NE(dynamic_cast<CGen2toGen3Importer*>(followUps[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CDeviceConfigConversion_51to52*>(followUps[1].get()), nullptr);

    // Drops the pointer before the local dictionary goes out of scope.
    SetRqvStepChannelList(nullptr);
}

TEST(Rqv3Steps, The51to52FixInvertsOnlyDigitalOnOffSpeedPinsOnce)
{
    // Answers the quiet-mode question with true and swallows message text, so no prompt can hold
    // up the test.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    InstallCalibrationModel();
    CDeviceConfigT<Dev_RQV3> document;
    constexpr std::int16_t kOffOn = 601;
    constexpr std::int16_t kRotational = 602;
    ChannelList& list = *document.GetChannelListFiler()->GetChannelList();
    // Two channels that differ in data type, 19 for on/off and 9 for rotational speed. The pins
    // assigned below get their calibration according to the channel they carry.
    for (const auto& [id, type] : {std::pair {kOffOn, 19}, std::pair {kRotational, 9}}) {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = id;
        entry.DataType = static_cast<std::int16_t>(type);
        std::snprintf(entry.Name, sizeof(entry.Name), "Channel %d", id);
        list.AddChannel(entry);
    }
    std::vector<IInputPin*> pins;
    ASSERT_TRUE(InterfaceOf<IPinsManager>(document.GetRootDevice())->GetInputPins(pins));
    // Speed pins alternate between an on/off and a rotational speed channel;
    // a switch pin with an on/off calibration is a control.
    std::vector<std::pair<IDigBoolCalibration*, bool>> inverted;
    // Both lists hold a calibration pointer with its polarity before the fix. They are read again
    // afterwards, so the fix has to change the calibrations in place.
    std::vector<std::pair<IDigBoolCalibration*, bool>> kept;
    // Counts speed pins whose calibration has no polarity. They cannot be compared, but they keep
    // the alternation going.
    std::size_t otherSpeed = 0;
    for (IInputPin* pin : pins) {
        const bool speed = pin->IsSpeed();
        if (!speed && !pin->IsSwitch())
            continue;
        // The number of speed pins sorted so far picks the channel: 0 gives on/off, 1 gives
        // rotational, 2 gives on/off again. A switch pin gets the on/off channel regardless.
        pin->SetChannelId(speed && (inverted.size() + otherSpeed) % 2 == 1 ? kRotational : kOffOn);
        // A pin for which no default calibration can be created enters no list and does not
        // advance the alternation.
        if (!CreateDefaultCalibrationForPin(*pin))
            continue;
        auto* polarity = InterfaceOf<IDigBoolCalibration>(pin->GetCalibration());
        // A calibration without this interface has no polarity to invert. For a switch pin that
        // means it is simply left out.
        if (!polarity) {
            otherSpeed += speed ? 1 : 0;
            continue;
        }
        (speed ? inverted : kept).emplace_back(polarity, polarity->IsActiveHigh());
    }
    // Without these three guards the loops below could run over empty lists and pass without
    // checking anything.
    ASSERT_FALSE(inverted.empty());
    ASSERT_FALSE(kept.empty());
    ASSERT_GT(otherSpeed, 0u);

    CDeviceConfigConversion_51to52 fix;
    EXPECT_TRUE(fix.Convert(&document));
    // Comparing with the earlier polarity also catches a double inversion, which would bring the
    // old value back.
    for (const auto& [polarity, before] : inverted)
        EXPECT_NE(polarity->IsActiveHigh(), before);
    // Switch pins carry the same on/off channel as the inverted ones, so the fix must look at the
    // kind of pin and not just at the data type.
    for (const auto& [polarity, before] : kept)
        EXPECT_EQ(polarity->IsActiveHigh(), before);
}
