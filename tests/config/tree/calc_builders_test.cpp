/*
 * Writes single settings into an otherwise empty device image, builds a tree from it and compares
 * the resulting systems, channel roles and flags with literal text. The tables give byte offsets
 * relative to a settings area, and small helpers add the start of that area. A tree reads the
 * image on its first query, so each test fills the document and sets the conflict options before
 * asking for anything. Later tests compare the device kinds with one another and feed in filled,
 * random and truncated images to check that reads stay within bounds.
 */
#include "tests/config/tree/tree_test_support.h"

#include "config/tree/calc_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace treetest;
using namespace calc_sections;

namespace {

// Must be positive, since the builders treat negative ids as no channel. The expected lines in the
// tables spell out 500, so changing this value means changing them too.
constexpr std::int16_t kId = 500;

// One channel field of a settings area: set alone (after the switches its
// system needs), it shows as exactly one line of the named system.
struct FieldCase {
    std::int64_t offset;            // from the image start
    const char* system;             // "|"-separated names from the root
    const char* line;               // as DescribeChannels gives it, id 500
    std::vector<std::int64_t> on{}; // int16 switches set to 1 first
};

// Builds a new document and tree for each row, so a channel or switch from one row can't keep a
// system alive in the next. The row's system and line go into the trace, because a failure inside
// this shared loop would otherwise not tell which offset was wrong.
void CheckFieldCases(const std::vector<FieldCase>& cases)
{
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.line);
        TreeDocument doc;
        // The switches go in before the tree is queried, as a calculation that is switched off
        // ignores its channels.
        for (std::int64_t at : c.on)
            doc.SetInt16(at, 1);
        doc.SetChanx(c.offset, kId);
        Tree tree(doc, 0);
        // This lookup is the first query and therefore runs the build.
        const System* system = FindSystem(tree, c.system);
        // A fatal assertion returns from this helper alone: the remaining rows are skipped, while
        // the calling test would carry on after the call.
        ASSERT_NE(system, nullptr);
        // Comparing the whole list, rather than searching it, also fails when the field shows up
        // under a second role in the same system.
        EXPECT_EQ(DescribeChannels(*system), std::vector<std::string>{c.line});
        // Nodes are shared by id, so this catches a channel with some other id read from the
        // image, not a second use of id 500.
        ASSERT_EQ(tree.GetChannels().size(), 1u);
    }
}

// Turns an offset within the area into one from the image start, which is what the document
// setters take. The four helpers below do the same for their own areas.
std::int64_t Lap(std::int64_t at)
{
    return kLapTimeNumberOffset + at;
}

std::int64_t Speed(std::int64_t at)
{
    return kSpeedDistanceOffset + at;
}

std::int64_t Gain(std::int64_t at)
{
    return kLapGainLossOffset + at;
}

std::int64_t Gear(std::int64_t at)
{
    return kGearDetectionOffset + at;
}

std::int64_t Fuel(std::int64_t at)
{
    return kFuelPredictionOffset + at;
}

// The lap timers are children of this system, so their rows add one more name to this path.
constexpr const char* kLapSystem = "Calculations|Lap Time & Number";

} // namespace

// Conditions lie 28 bytes apart, with the second input 4 bytes after the first. Lap(14 + 2 * 28 +
// 4) is offset 74, the second input of condition 3. A lap timer starts with its lap count record
// and its conditions follow 4 bytes later, so in Laptimer 2 condition 6 has its second input at
// 332 + 4 + 5 * 28 + 4 = 480. A "*2" at the end of a line is the channel's flag value; lines
// without it expect no flags.
TEST(LapTimeBuilder, EachFieldMapsToItsRoleAndFlag)
{
    CheckFieldCases({
        {Lap(8), kLapSystem, "out:Lap time=500*2"},
        {Lap(102), kLapSystem, "out:Running lap time=500*2"},
        {Lap(106), kLapSystem, "out:Split time=500*2"},
        {Lap(110), kLapSystem, "out:Lap speed=500"},
        {Lap(534), kLapSystem, "out:GPS beacon=500"},
        {Lap(538), kLapSystem, "in:GPS beacon point generator=500"},
        {Lap(14), kLapSystem, "in:Lap time reset condition 1 first input=500"},
        {Lap(14 + 2 * 28 + 4), kLapSystem, "in:Lap time reset condition 3 second input=500"},
        {Lap(134), "Calculations|Lap Time & Number|Laptimer 1", "out:Lap count=500"},
        {Lap(138), "Calculations|Lap Time & Number|Laptimer 1", "in:Preset condition 1 first input=500"},
        {Lap(332), "Calculations|Lap Time & Number|Laptimer 2", "out:Lap count=500"},
        {Lap(332 + 4 + 5 * 28 + 4), "Calculations|Lap Time & Number|Laptimer 2",
         "in:Preset condition 6 second input=500"},
    });
}

TEST(LapTimeBuilder, LapSpeedIs32BitOnlyWithMoreThanOneDecimalPlace)
{
    // The pairs hold decimal places and expected flags. One place gives 0 and two give 2, which
    // fixes the boundary; -3 gives 0, so the stored word has to be compared as a signed number.
    for (const auto& [places, flags] : {std::pair{1, 0}, std::pair{2, 2}, std::pair{-3, 0}, std::pair{5, 2}}) {
        TreeDocument doc;
        doc.SetChanx(Lap(110), 33);
        doc.SetInt16(Lap(114), static_cast<std::int16_t>(places));
        Tree tree(doc, 0);
        const Channel* speed = tree.FindChannelById(33);
        ASSERT_NE(speed, nullptr);
        EXPECT_EQ(speed->GetFlags(), flags) << places;
        // The role is the same for both widths; the decimal places change the flags alone.
        EXPECT_EQ(FindSystem(tree, kLapSystem)->GetOutputRole(speed), "Lap speed");
    }
}

TEST(LapTimeBuilder, OnlyTheSecondLapTimerRemainsWhenOnlyItIsSet)
{
    TreeDocument doc;
    // Offset 332 is the lap count of the second timer; nothing in the first timer's block is set.
    doc.SetChanx(Lap(332), 61);
    Tree tree(doc, 0);
    const System* lap = FindSystem(tree, kLapSystem);
    ASSERT_NE(lap, nullptr);
    // The empty first timer is dropped without renumbering the one that stays.
    EXPECT_EQ(ChildNames(*lap), std::vector<std::string>{"Laptimer 2"});
    // The parent has no channel of its own here and survives because of its child.
    EXPECT_TRUE(lap->GetOutputs().empty());
    EXPECT_EQ(lap->GetChildren().front()->GetType(), 25);
    EXPECT_EQ(lap->GetType(), 24);
    // The path joins the names with spaces and leaves out the root, unlike the "|"-separated path
    // used for the lookup, which starts at "Calculations".
    EXPECT_EQ(lap->GetChildren().front()->GetPath(), "Lap Time & Number Laptimer 2");
}

// Two areas name channel 70 as an output. Lap time is built before fuel prediction, so the lap
// system becomes the source, and the later writer is reported without replacing it.
TEST(LapTimeBuilder, ALapTimeWrittenAgainByALaterAreaStaysWithTheLapTimer)
{
    TreeDocument doc;
    doc.AddDictionaryChannel(70, "Lap Time");
    doc.SetChanx(Lap(8), 70);
    doc.SetChanx(Fuel(8), 70);
    Tree tree(doc, 0);
    // Has to come before the first query, because the build is where the two writers meet.
    tree.SetCollectConflicts(true);
    const Channel* node = tree.FindChannelById(70);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetSource()->GetName(), "Lap Time & Number");
    // A conflict takes one line for the channel name, one for each writer as system and role, and
    // an empty line to close the group.
    EXPECT_EQ(tree.GetMessages(), (std::vector<std::string>{"Lap Time", "\t- Lap Time & Number:Lap time",
                                                           "\t- Fuel Prediction:Fuel remaining", ""}));
}

TEST(SpeedDistanceBuilder, EachFieldMapsToItsRoleAndFlag)
{
    // Ground speed, drive speed and slip each have their own int16 switch, and their channels are
    // ignored while it is 0. The lap, trip and odometer rows pass no switch, as a distance output
    // is enough to keep its system.
    const std::vector<std::int64_t> ground{Speed(12)};
    const std::vector<std::int64_t> drive{Speed(52)};
    const std::vector<std::int64_t> slip{Speed(408)};
    const std::int64_t lapOut = Speed(80);
    // The three beacon conditions fill 3 * 28 = 84 bytes from offset 270, which puts their switch
    // word right behind them at 354. The second input of condition 3 is at 270 + 56 + 4 = 330.
    CheckFieldCases({
        {Speed(8), "Calculations|Speed/Distance|Ground Speed", "out:Output=500", ground},
        {Speed(0), "Calculations|Speed/Distance|Ground Speed", "in:Input 1=500", ground},
        {Speed(4), "Calculations|Speed/Distance|Ground Speed", "in:Input 2=500", ground},
        {Speed(16), "Calculations|Speed/Distance|Ground Speed", "in:Input G correction=500", ground},
        {Speed(48), "Calculations|Speed/Distance|Drive Speed", "out:Output=500", drive},
        {Speed(40), "Calculations|Speed/Distance|Drive Speed", "in:Input 1=500", drive},
        {Speed(44), "Calculations|Speed/Distance|Drive Speed", "in:Input 2=500", drive},
        {lapOut, "Calculations|Speed/Distance|Lap Distance", "out:Lap distance=500*2"},
        {Speed(84), "Calculations|Speed/Distance|Trip Distance", "out:Trip distance=500*2"},
        {Speed(266), "Calculations|Speed/Distance|Odometer", "out:Odometer=500*2"},
        {Speed(404), "Calculations|Speed/Distance|Slip", "out:Output=500", slip},
        {Speed(396), "Calculations|Speed/Distance|Slip", "in:Ground speed=500", slip},
        {Speed(400), "Calculations|Speed/Distance|Slip", "in:Drive speed=500", slip},
        {Speed(270), "Calculations|Speed/Distance|Beacon", "in:Beacon condition 1 first input=500", {Speed(354)}},
        {Speed(270 + 2 * 28 + 4), "Calculations|Speed/Distance|Beacon", "in:Beacon condition 3 second input=500",
         {Speed(354)}},
    });
}

TEST(SpeedDistanceBuilder, DistancesShareTheirGroundSpeedAndReadAllThreeConditions)
{
    TreeDocument doc;
    doc.SetChanx(Speed(80), 81);
    doc.SetChanx(Speed(84), 82);
    doc.SetChanx(Speed(266), 83);
    // One ground speed record serves all three distances, so it is expected as an input in each of
    // them.
    doc.SetChanx(Speed(76), 76);
    doc.SetInt16(Speed(178), 2); // the stored count is the setup's, not the tree's
    // Offset 94 + 56 = 150 is condition 3, which lies beyond the stored count of 2 and must still
    // be read. Its second input is 0 and therefore yields no line.
    doc.SetComparison(Speed(94 + 2 * 28), 90, 0);
    doc.SetComparison(Speed(180), 91, 92);
    Tree tree(doc, 0);
    EXPECT_EQ(DescribeChannels(*FindSystem(tree, "Calculations|Speed/Distance|Lap Distance")),
              (std::vector<std::string>{"out:Lap distance=81*2", "in:Ground speed=76",
                                        "in:Lap condition 3 first input=90"}));
    EXPECT_EQ(DescribeChannels(*FindSystem(tree, "Calculations|Speed/Distance|Trip Distance")),
              (std::vector<std::string>{"out:Trip distance=82*2", "in:Ground speed=76",
                                        "in:Trip condition 1 first input=91", "in:Trip condition 1 second input=92"}));
    EXPECT_EQ(DescribeChannels(*FindSystem(tree, "Calculations|Speed/Distance|Odometer")),
              (std::vector<std::string>{"out:Odometer=83*2", "in:Ground speed=76"}));
    const Channel* ground = tree.FindChannelById(76);
    // One node with three consumers shows that the distances share the channel instead of each
    // making a node for it.
    ASSERT_EQ(ground->GetConsumers().size(), 3u);
    // Consumers are listed in build order, and the odometer is built after lap and trip distance.
    EXPECT_EQ(ground->GetConsumers()[2]->GetName(), "Odometer");
    EXPECT_EQ(ChildNames(*FindSystem(tree, "Calculations|Speed/Distance")),
              (std::vector<std::string>{"Lap Distance", "Trip Distance", "Odometer"}));
}

TEST(SpeedDistanceBuilder, SwitchedOffOrEmptyCalculationsLeaveNoTrace)
{
    struct Case {
        const char* what;
        // Kept apart from the channel list because these are plain int16 words, such as switches
        // and counts, while the other list is written as channel records.
        std::vector<std::pair<std::int64_t, std::int16_t>> words; // int16 words
        std::vector<std::pair<std::int64_t, std::int16_t>> channels;
    };
    // Each row lacks one thing its calculation needs. The ids reach down to -32768, the lowest
    // int16 value. The last row sets just the ground speed input of the distances: without a
    // distance output that input is not read, so it can't keep a distance system alive.
    const std::vector<Case> cases = {
        {"method on, no channels", {{Speed(12), 3}, {Speed(52), 1}, {Speed(408), 2}}, {}},
        {"method off, channels", {}, {{Speed(0), 5}, {Speed(4), 6}, {Speed(8), 7}, {Speed(396), 8}}},
        {"beacon count, no channel", {{Speed(354), 2}}, {}},
        {"negative ids", {{Speed(12), 1}}, {{Speed(8), -1}, {Speed(80), -2}, {Speed(266), -32768}}},
        {"ground speed without a distance", {}, {{Speed(76), 9}}},
    };
    for (const Case& c : cases) {
        TreeDocument doc;
        for (const auto& [at, value] : c.words)
            doc.SetInt16(at, value);
        for (const auto& [at, id] : c.channels)
            doc.SetChanx(at, id);
        Tree tree(doc, 0);
        // Checking roots and channels separately matters: a system could be discarded as empty
        // while a node made on its behalf stayed in the channel list.
        EXPECT_TRUE(tree.GetRootSystems().empty()) << c.what;
        EXPECT_TRUE(tree.GetChannels().empty()) << c.what;
    }
}

TEST(SpeedDistanceBuilder, AnyNonZeroMethodSwitchesOn)
{
    TreeDocument doc;
    // A method of 9 counts as on just as 2 does in the table above, so the builder must test for
    // non-zero rather than for a list of known methods.
    doc.SetInt16(Speed(408), 9);
    doc.SetChanx(Speed(404), 44);
    doc.SetChanx(Speed(8), 45); // the ground speed output is not the slip's input
    Tree tree(doc, 0);
    EXPECT_EQ(DescribeChannels(*FindSystem(tree, "Calculations|Speed/Distance|Slip")),
              std::vector<std::string>{"out:Output=44"});
    // The ground speed switch at offset 12 is still 0, so its output record is skipped and no node
    // is made for id 45.
    EXPECT_EQ(tree.FindChannelById(45), nullptr);
}

// None of these rows needs a switch: one channel, input or output, is enough to keep either
// system.
TEST(LapGainLossAndGearBuilders, EachFieldMapsToItsRoleAndFlag)
{
    CheckFieldCases({
        {Gain(8), "Calculations|Lap Gain/Loss", "out:Running difference=500"},
        {Gain(12), "Calculations|Lap Gain/Loss", "out:Final difference=500"},
        {Gain(18), "Calculations|Lap Gain/Loss", "out:Estimated lap time=500*2"},
        {Gain(22), "Calculations|Lap Gain/Loss", "out:Estimated lap speed=500*2"},
        {Gain(30), "Calculations|Lap Gain/Loss", "out:Reference lap time=500*2"},
        {Gain(0), "Calculations|Lap Gain/Loss", "in:Lap distance=500"},
        {Gain(4), "Calculations|Lap Gain/Loss", "in:Running lap time=500"},
        {Gain(34), "Calculations|Lap Gain/Loss", "in:Running lap time reset=500"},
        {Gear(0), "Calculations|Gear Detection", "in:Input=500"},
        {Gear(4), "Calculations|Gear Detection", "in:Input RPM=500"},
        {Gear(8), "Calculations|Gear Detection", "out:Output=500"},
    });
}

// The word at offset 88 decides nothing about the contents. With 0 and no channels there is no
// gear system; with 77 and one output the system exists and holds just that output.
TEST(LapGainLossAndGearBuilders, GearContentsFollowTheChannelsNotTheMethod)
{
    TreeDocument doc;
    doc.SetInt16(Gear(88), 0); // "Sensor"
    Tree empty(doc, 0);
    EXPECT_TRUE(empty.GetRootSystems().empty());

    TreeDocument set;
    set.SetInt16(Gear(88), 77);
    set.SetChanx(Gear(8), 12);
    Tree tree(set, 0);
    const System* gear = FindSystem(tree, "Calculations|Gear Detection");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->GetType(), 35);
    EXPECT_EQ(DescribeChannels(*gear), std::vector<std::string>{"out:Output=12"});
}

// Three condition lists start at offsets 24, 220 and 308 and share the 28-byte spacing. Condition
// 6 of the first list is at 24 + 5 * 28 = 164, and the second input of condition 3 in the last
// list is at 308 + 56 + 4 = 368.
TEST(FuelPredictionBuilder, EachFieldMapsToItsRoleAndFlag)
{
    const char* fuel = "Calculations|Fuel Prediction";
    CheckFieldCases({
        {Fuel(0), fuel, "in:Raw fuel used=500"},
        {Fuel(4), fuel, "in:Fuel level=500"},
        {Fuel(8), fuel, "out:Fuel remaining=500"},
        {Fuel(12), fuel, "out:Laps remaining=500"},
        {Fuel(16), fuel, "out:Fuel used=500*2"},
        {Fuel(20), fuel, "out:Fuel usage=500"},
        {Fuel(204), fuel, "out:Fuel used per lap=500"},
        {Fuel(208), fuel, "out:Laps remaining calc=500"},
        {Fuel(216), fuel, "out:Total Fuel Used=500"},
        {Fuel(24), fuel, "in:Reset condition 1 first input=500"},
        {Fuel(24 + 5 * 28), fuel, "in:Reset condition 6 first input=500"},
        {Fuel(220 + 28), fuel, "in:Total Reset condition 2 first input=500"},
        {Fuel(308 + 2 * 28 + 4), fuel, "in:Save Fuel Used condition 3 second input=500"},
    });
}

TEST(FuelPredictionBuilder, OneChannelInTwoConditionListsIsOneNodeUnderTwoRoles)
{
    TreeDocument doc;
    doc.SetInt16(Fuel(192), 1); // stored counts are not consulted
    // Offset 24 + 3 * 28 = 108 is the fourth reset condition, read although the stored count is 1.
    doc.SetComparison(Fuel(24 + 3 * 28), 15, 0);
    doc.SetComparison(Fuel(220), 15, 16);
    Tree tree(doc, 0);
    EXPECT_EQ(DescribeChannels(*FindSystem(tree, "Calculations|Fuel Prediction")),
              (std::vector<std::string>{"in:Reset condition 4 first input=15",
                                        "in:Total Reset condition 1 first input=15",
                                        "in:Total Reset condition 1 second input=16"}));
    EXPECT_EQ(tree.GetChannels().size(), 2u);
    // The node gains one consumer entry for each role, so the same system is counted twice for
    // channel 15.
    EXPECT_EQ(tree.FindChannelById(15)->GetConsumers().size(), 2u);
}

TEST(CalculationBuilders, SameBlocksGiveTheSameTreeForEveryDeviceKind)
{
    TreeDocument doc;
    doc.SetChanx(Lap(8), 1);
    doc.SetInt16(Speed(12), 4);
    doc.SetChanx(Speed(8), 2);
    doc.SetChanx(Gain(30), 3);
    doc.SetChanx(Gear(4), 4);
    doc.SetChanx(Fuel(16), 5);
    // Generic, since each device kind gives a different tree type. It flattens a tree to lines so
    // that trees of unrelated types can be compared as string lists.
    auto describe = [](auto& tree) {
        std::vector<std::string> lines;
        // The lambda receives itself as an argument because it can't name itself inside its own
        // body, and the explicit void return type is what allows the recursive call to compile.
        auto walk = [&lines](const auto& self, const auto& system) -> void {
            lines.push_back(system.GetPath() + "#" + std::to_string(system.GetType()));
            for (const auto& [role, node] : system.GetOutputs())
                lines.push_back("out:" + role + "=" + std::to_string(node->GetChannelId()) + "*" +
                                std::to_string(node->GetFlags()));
            for (const auto& [role, node] : system.GetInputs())
                lines.push_back("in:" + role + "=" + std::to_string(node->GetChannelId()));
            for (const auto& child : system.GetChildren())
                self(self, *child);
        };
        for (const auto& root : tree.GetRootSystems())
            walk(walk, *root);
        return lines;
    };
    CDeviceConfigTree<Dev_WFT> wft(doc, 0);
    CDeviceConfigTree<Dev_RQV3> rqv3(doc, 0);
    CDeviceConfigTree<Dev_NQV3> nqv3(doc, 0);
    CDeviceConfigTree<Dev_HQV3> hqv3(doc, 0);
    const auto expected = describe(wft);
    // Keeps four equally empty trees from passing. The lines are 1 for the root, 2 for lap time, 3
    // for speed with its Ground Speed child, and 2 each for gain/loss, gear and fuel: 12 in total.
    EXPECT_EQ(expected.size(), 12u);
    EXPECT_EQ(describe(rqv3), expected);
    EXPECT_EQ(describe(nqv3), expected);
    EXPECT_EQ(describe(hqv3), expected);
}

// Images nobody's setup wrote: every word at its most, random bytes, and
// images too short for the areas. The build must stay inside the image.
TEST(CalculationBuilders, HostileImagesBuildInsideTheImage)
{
    {
        TreeDocument doc;
        doc.WriteImage().Edit([](std::span<std::uint8_t> image) { std::ranges::fill(image, std::uint8_t{0x7F}); });
        Tree tree(doc, 0);
        tree.SetCollectConflicts(true);
        ASSERT_FALSE(tree.GetRootSystems().empty());
        // Every field names channel 0x7F7F: one node, written by the first
        // system built (the first serial port under "Connections").
        ASSERT_EQ(tree.GetChannels().size(), 1u);
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for a prefix.
        EXPECT_EQ(tree.GetChannels().front()->GetSource()->GetPath().rfind("Communications RS232 TX/RX", 0), 0u);
        EXPECT_TRUE(tree.HasMessages());
    }
    {
        // Every switch on, every id -1: nothing is a channel, nothing remains.
        TreeDocument doc;
        doc.WriteImage().Edit([](std::span<std::uint8_t> image) { std::ranges::fill(image, std::uint8_t{0xFF}); });
        Tree tree(doc, 0);
        EXPECT_TRUE(tree.GetRootSystems().empty());
        EXPECT_TRUE(tree.GetChannels().empty());
    }
    // A fixed seed gives the same four images on each run, so a failing round can be repeated.
    std::mt19937 random(13);
    for (int round = 0; round < 4; ++round) {
        TreeDocument doc;
        {
            doc.WriteImage().Edit([&](std::span<std::uint8_t> image) {
                for (std::uint8_t& byte : image)
                    byte = static_cast<std::uint8_t>(random());
            });
        }
        Tree tree(doc, 0);
        tree.SetCollectConflicts(true);
        // Random bytes produce zero and negative ids as well, and none of those may end up as a
        // node.
        for (const auto& node : tree.GetChannels())
            EXPECT_GT(node->GetChannelId(), 0);
    }
    // Cut just inside each of the areas, and no image at all.
    for (std::int64_t size : {std::int64_t{0}, kFuelPredictionOffset + 10, kSpeedDistanceOffset + 429,
                              kLapTimeNumberOffset + 731, kLapGainLossOffset + 221}) {
        // With a size of kFuelPredictionOffset + 10 the image ends two bytes into the 4-byte
        // record at offset 8 of that area, so that record must be skipped as a whole.
        ShortImageDocument doc(static_cast<std::int32_t>(size));
        // Read as an int16, this fill gives 0x1111, which is positive and non-zero: switches are
        // on and a record inside the image names a channel.
        std::fill(doc.Bytes().begin(), doc.Bytes().end(), std::uint8_t{0x11});
        Tree tree(doc, 0);
        const auto& roots = tree.GetRootSystems();
        // Nodes keep a pointer to their record, so its full 4 bytes must lie within the shortened
        // image, not just its first byte.
        for (const auto& node : tree.GetChannels())
            EXPECT_TRUE(CTreeImageView(doc.Bytes().data(), size).Contains(node->GetRecord(), 4)) << size;
        if (size == 0) {
            EXPECT_TRUE(roots.empty());
        }
    }
}

// The offsets are written as numbers instead of the named constants, so a changed constant can't
// shift the expectation along with it.
TEST(CalculationBuilders, SettingsGettersPointAtTheirAreas)
{
    ExpectSettingsGetters({
        {&GetLapTimeNumberSettings, 656612},
        {&GetCalculatedSpeedsConfig, 655852},
        {&GetGearDetectionSettings, 656482},
        {&GetFuelPredictionSettings, 637262},
        {&GetAuxTablesSettings, 638108},
        {&GetTimerSettings, 657344},
        {&GetMinMaxSettings, 627818},
        {&GetUserConditionSettings, 664706},
        {&GetAdvancedMathsSettings, 676830},
    });
}
