/*
 * Sets channel ids at chosen image offsets, builds the tree and checks which calculation item
 * lists them, under which role and in which order. A record with no channel set gives no item, so
 * one written field yields a tree with a single item, and an untouched image yields no systems.
 * Nodes are shared by id across areas and point at the first record seen, so the document must
 * outlive the tree. The later tests call the area builders directly with cut-off areas and repeat
 * the item count for four device kinds.
 */
#include "tests/config/tree/tree_test_support.h"

#include "config/tree/calc_item_sections.h"
#include "config/tree/calc_sections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace treetest;
using namespace calc_sections;

namespace {

// One channel field of a calculation area: where it lies in the image, the
// system that lists it and how.
struct FieldCase {
    std::int64_t offset;
    // Path below "Calculations". An item's part is its record number and the name of its output,
    // so a case that sets just an input expects "Undefined - 0".
    std::string system;
    // Direction, role and id in the form DescribeChannels returns, compared character by
    // character.
    std::string listed;
};

// Not in the test dictionary, so an item with this output is named "Undefined - 500".
constexpr std::int16_t kId = 500;

// Offsets are absolute image offsets: area start + record + field.
const std::vector<FieldCase>& FieldCases()
{
    // Record n starts at record size * (n - 1): 918 * 15 is 3D table 16, and the 2D tables begin
    // at 918 * 16 = 14688. Conditions are 28 bytes apart with their inputs at 0 and 4, so the
    // second input of a timer's start condition 4 is at 4 + 28 * 3 + 4 = 92. A channel maths item
    // has two outputs but takes its name from the one at 126, so setting the one at 114 leaves
    // "Undefined - 0".
    static const std::vector<FieldCase> cases = {
        // Tables: 3D records of 918 bytes, then 2D records of 106 bytes.
        {kAuxTablesOffset + 0, "Tables|3D|1. Undefined - 500", "out:Output=500"},
        {kAuxTablesOffset + 4, "Tables|3D|1. Undefined - 0", "in:X axis input=500"},
        {kAuxTablesOffset + 56, "Tables|3D|1. Undefined - 0", "in:Y axis input=500"},
        {kAuxTablesOffset + 918 * 15 + 4, "Tables|3D|16. Undefined - 0", "in:X axis input=500"},
        {kAuxTablesOffset + 14688, "Tables|2D|1. Undefined - 500", "out:Output=500"},
        {kAuxTablesOffset + 14688 + 4, "Tables|2D|1. Undefined - 0", "in:Axis input=500"},
        {kAuxTablesOffset + 14688 + 106 * 15, "Tables|2D|16. Undefined - 500", "out:Output=500"},
        // Timers: records of 268 bytes, start conditions at 4, stop at 118.
        {kTimersOffset + 0, "Timers|1. Undefined - 500", "out:Count=500"},
        {kTimersOffset + 4, "Timers|1. Undefined - 0", "in:Start condition 1 first input=500"},
        {kTimersOffset + 8, "Timers|1. Undefined - 0", "in:Start condition 1 second input=500"},
        {kTimersOffset + 4 + 28 * 3 + 4, "Timers|1. Undefined - 0", "in:Start condition 4 second input=500"},
        {kTimersOffset + 118, "Timers|1. Undefined - 0", "in:Stop condition 1 first input=500"},
        {kTimersOffset + 118 + 28 * 3 + 4, "Timers|1. Undefined - 0", "in:Stop condition 4 second input=500"},
        {kTimersOffset + 268 * 19, "Timers|20. Undefined - 500", "out:Count=500"},
        // Min/max records of 132 bytes (mode 0: min), tell-tales of 136 from
        // 3,962, the speed channels on "Min/Max" itself.
        {kMinMaxOffset + 4, "Min/Max|1. Undefined - 500", "out:min=500"},
        {kMinMaxOffset + 0, "Min/Max|1. Undefined - 0", "in:input=500"},
        {kMinMaxOffset + 12, "Min/Max|1. Undefined - 0", "in:Condition 1 first input=500"},
        {kMinMaxOffset + 12 + 28 * 3 + 4, "Min/Max|1. Undefined - 0", "in:Condition 4 second input=500"},
        {kMinMaxOffset + 132 * 29 + 4, "Min/Max|30. Undefined - 500", "out:min=500"},
        {kMinMaxOffset + 3962 + 4, "Tell-tales|1. Undefined - 500", "out:min=500"},
        {kMinMaxOffset + 3962 + 16, "Tell-tales|1. Undefined - 0", "in:Condition 1 second input=500"},
        {kMinMaxOffset + 3962 + 136 * 39, "Tell-tales|40. Undefined - 0", "in:input=500"},
        {kMinMaxOffset + 9404, "Min/Max", "out:Minimum speed=500"},
        {kMinMaxOffset + 9408, "Min/Max", "out:Maimum speed=500"},
        {kMinMaxOffset + 9412, "Min/Max", "in:Input speed=500"},
        // User conditions: records of 234 bytes, six comparisons, output at 226.
        {kUserConditionsOffset + 226, "User Conditions|1. Undefined - 500", "out:Condition result=500"},
        {kUserConditionsOffset + 0, "User Conditions|1. Undefined - 0", "in:Condition 1 first input=500"},
        {kUserConditionsOffset + 4, "User Conditions|1. Undefined - 0", "in:Condition 1 second input=500"},
        {kUserConditionsOffset + 28 * 4, "User Conditions|1. Undefined - 0", "in:Condition 5 first input=500"},
        {kUserConditionsOffset + 28 * 5 + 4, "User Conditions|1. Undefined - 0",
         "in:Condition 6 second input=500"},
        {kUserConditionsOffset + 234 * 49 + 226, "User Conditions|50. Undefined - 500", "out:Condition result=500"},
        // Channel maths: records of 178 bytes.
        {kChannelMathsOffset + 126, "Channel Maths|1. Undefined - 500", "out:Output=500"},
        {kChannelMathsOffset + 114, "Channel Maths|1. Undefined - 0", "out:Condition result=500"},
        {kChannelMathsOffset + 118, "Channel Maths|1. Undefined - 0", "in:Input 1=500"},
        {kChannelMathsOffset + 122, "Channel Maths|1. Undefined - 0", "in:Input 2=500"},
        {kChannelMathsOffset + 0, "Channel Maths|1. Undefined - 0", "in:Condition 1 first input=500"},
        {kChannelMathsOffset + 28 * 3 + 4, "Channel Maths|1. Undefined - 0", "in:Condition 4 second input=500"},
        {kChannelMathsOffset + 178 * 49 + 126, "Channel Maths|50. Undefined - 500", "out:Output=500"},
    };
    return cases;
}

// The names of a group system's children.
std::vector<std::string> Children(Tree& tree, const std::string& path)
{
    // A missing system comes back as a readable placeholder, so the comparison fails with the path
    // in its message. A fatal gtest assertion is not possible here, because those need a function
    // returning void.
    const System* system = FindSystem(tree, path);
    return system != nullptr ? ChildNames(*system) : std::vector<std::string>{"<no " + path + ">"};
}

} // namespace

TEST(CalcItemSystems, EachChannelFieldIsListedUnderItsRoleByItsItem)
{
    // Each case gets a fresh document, so whatever appears in the tree can come from this one
    // field alone.
    for (const FieldCase& c : FieldCases()) {
        SCOPED_TRACE(c.system + " at " + std::to_string(c.offset));
        TreeDocument doc;
        doc.SetChanx(c.offset, kId);
        Tree tree(doc, 0);
        const System* system = FindSystem(tree, "Calculations|" + c.system);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(DescribeChannels(*system), std::vector<std::string>{c.listed});
        // The item is the only one left of its area; the tree has one node.
        const System* calculations = FindSystem(tree, "Calculations");
        // The pointer cannot be null here, since a system below "Calculations" was found above.
        // The size checks are fatal because front() on an empty list would be undefined.
        ASSERT_EQ(calculations->GetChildren().size(), 1u);
        ASSERT_EQ(tree.GetChannels().size(), 1u);
        EXPECT_EQ(tree.GetChannels().front()->GetFlags(), 0);
        EXPECT_EQ(tree.GetChannels().front()->GetRecord(),
                  reinterpret_cast<const CHANX*>(doc.GetConstImage() + c.offset));
    }
}

TEST(CalcItemSystems, BytesTheSetupsOwnAreNotRead)
{
    // Most of these lie directly behind the last field read. A timer's four start conditions end
    // at 4 + 28 * 4 = 116, and its stop conditions at 118 + 112 = 230. Six user comparisons end at
    // 28 * 6 = 168. Thirty min/max records end at 132 * 30 = 3960, two bytes before the
    // tell-tales, which end at 3962 + 136 * 40 = 9402, two bytes before the speed channels.
    const std::vector<std::int64_t> offsets = {
        kAuxTablesOffset + 8,            kAuxTablesOffset + 14688 + 8,  kTimersOffset + 116,
        kTimersOffset + 230,             kMinMaxOffset + 124,           kMinMaxOffset + 3960,
        kMinMaxOffset + 9402,            kUserConditionsOffset + 168,   kUserConditionsOffset + 230,
        kChannelMathsOffset + 112,       kChannelMathsOffset + 130,
    };
    for (std::int64_t offset : offsets) {
        TreeDocument doc;
        doc.SetChanx(offset, kId);
        Tree tree(doc, 0);
        EXPECT_TRUE(tree.GetRootSystems().empty()) << offset;
    }
}

TEST(CalcItemSystems, MinMaxOutputRoleIsTheStatisticInLowerCase)
{
    // Modes 0 to 2 have names; any other value here is shown as a signed number. The values 3 and
    // -1 sit just outside the named range on both sides, where an unchecked table lookup would go
    // wrong.
    const std::vector<std::pair<std::int16_t, std::string>> modes = {
        {0, "min"}, {1, "max"}, {2, "average"}, {3, "mode 3"}, {-1, "mode -1"}, {32767, "mode 32767"}};
    for (const auto& [mode, role] : modes) {
        TreeDocument doc;
        // The output is at 4 and the mode at 8 in both record types. Record index 2 gives item
        // number 3.
        doc.SetChanx(kMinMaxOffset + 132 * 2 + 4, 41);
        doc.SetInt16(kMinMaxOffset + 132 * 2 + 8, mode);
        doc.SetChanx(kMinMaxOffset + 3962 + 4, 42);
        doc.SetInt16(kMinMaxOffset + 3962 + 8, mode);
        Tree tree(doc, 0);
        const System* minMax = FindSystem(tree, "Calculations|Min/Max|3. Undefined - 41");
        const System* tellTale = FindSystem(tree, "Calculations|Tell-tales|1. Undefined - 42");
        ASSERT_NE(minMax, nullptr) << mode;
        ASSERT_NE(tellTale, nullptr) << mode;
        EXPECT_EQ(DescribeChannels(*minMax), std::vector<std::string>{"out:" + role + "=41"});
        EXPECT_EQ(DescribeChannels(*tellTale), std::vector<std::string>{"out:" + role + "=42"});
    }
}

// Dictionary names are capitalised word by word, and a slash also starts a new word: "Oil/water"
// becomes "Oil/Water". An id missing from the dictionary falls back to "Undefined - 4000".
TEST(CalcItemSystems, ItemsAreNamedAfterTheirOutputsDictionaryName)
{
    TreeDocument doc;
    doc.AddDictionaryChannel(31, "fuel trim");
    doc.AddDictionaryChannel(32, "lap timer");
    doc.AddDictionaryChannel(33, "Oil/water");
    // The third record keeps its number although the two before it are empty and unlisted: the
    // number is the place in the area, not in the list.
    doc.SetChanx(kAuxTablesOffset + 918 * 2, 31);
    doc.SetChanx(kTimersOffset + 268, 32);
    doc.SetChanx(kChannelMathsOffset + 126, 33);
    doc.SetChanx(kUserConditionsOffset + 226, 4000);
    Tree tree(doc, 0);
    EXPECT_EQ(Children(tree, "Calculations|Tables|3D"), std::vector<std::string>{"3. Fuel Trim"});
    EXPECT_EQ(Children(tree, "Calculations|Timers"), std::vector<std::string>{"2. Lap Timer"});
    EXPECT_EQ(Children(tree, "Calculations|Channel Maths"), std::vector<std::string>{"1. Oil/Water"});
    EXPECT_EQ(Children(tree, "Calculations|User Conditions"), std::vector<std::string>{"1. Undefined - 4000"});
    // "Tables" exists because of the 3D item, but a group without items is left out.
    EXPECT_EQ(FindSystem(tree, "Calculations|Tables|2D"), nullptr);
}

// The areas are written roughly back to front, so the expected order can only come from the build
// and not from the order of the writes.
TEST(CalcItemSystems, AreasComeInTheirOrderAndAWholeItemListsInItsOrder)
{
    TreeDocument doc;
    doc.SetChanx(kChannelMathsOffset + 114, 60);
    doc.SetChanx(kChannelMathsOffset + 126, 61);
    doc.SetChanx(kChannelMathsOffset + 118, 62);
    doc.SetChanx(kChannelMathsOffset + 122, 63);
    doc.SetComparison(kChannelMathsOffset + 0, 64, 65);
    doc.SetChanx(kUserConditionsOffset + 226, 62); // read by the channel maths item
    doc.SetChanx(kMinMaxOffset + 9412, 66);
    doc.SetChanx(kTimersOffset + 4, 67);
    doc.SetChanx(kAuxTablesOffset + 4, 68);
    Tree tree(doc, 0);
    EXPECT_EQ(Children(tree, "Calculations"),
              (std::vector<std::string>{"Tables", "Timers", "Min/Max", "User Conditions", "Channel Maths"}));
    // Channel nodes in the order the areas and the item's fields are added.
    std::vector<std::int16_t> ids;
    for (const auto& node : tree.GetChannels())
        ids.push_back(node->GetChannelId());
    // Within the channel maths item the nodes are made for the conditions first (64, 65), then the
    // outputs (60, 61), then the inputs. Channel 62 already has a node from the user condition, so
    // just 63 is added at the end.
    EXPECT_EQ(ids, (std::vector<std::int16_t>{68, 67, 66, 62, 64, 65, 60, 61, 63}));

    const System* item = FindSystem(tree, "Calculations|Channel Maths|1. Undefined - 61");
    ASSERT_NE(item, nullptr);
    // This listing differs from the order of node creation: outputs come before inputs, so 60 and
    // 61 lead although 64 and 65 were added earlier.
    EXPECT_EQ(DescribeChannels(*item),
              (std::vector<std::string>{"out:Condition result=60", "out:Output=61",
                                        "in:Condition 1 first input=64", "in:Condition 1 second input=65",
                                        "in:Input 1=62", "in:Input 2=63"}));
    // The user condition's result and the item's first input are one node.
    Channel* shared = tree.FindChannelById(62);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetSource(), FindSystem(tree, "Calculations|User Conditions|1. Undefined - 62"));
    // The consumer list holds non-const pointers, so the cast is needed for the comparison;
    // nothing is changed through it.
    EXPECT_EQ(shared->GetConsumers(), std::vector<System*>{const_cast<System*>(item)});
}

// The three ids cover a channel shared between 3D and 2D tables (70), between two timers (71) and
// between min/max and tell-tales (72). Nothing writes them, so they have no source.
TEST(CalcItemSystems, OneChannelReadByTwoItemsIsOneNodeWithBothConsumers)
{
    TreeDocument doc;
    doc.SetChanx(kAuxTablesOffset + 4, 70);          // 3D X axis
    doc.SetChanx(kAuxTablesOffset + 14688 + 4, 70, 9); // 2D axis, later, with an X word
    doc.SetChanx(kTimersOffset + 4, 71);
    doc.SetChanx(kTimersOffset + 268 * 3 + 4, 71);
    doc.SetChanx(kMinMaxOffset + 0, 72, 5);
    doc.SetChanx(kMinMaxOffset + 3962 + 0, 72);
    Tree tree(doc, 0);
    for (std::int16_t id : {70, 71, 72}) {
        Channel* node = tree.FindChannelById(id);
        ASSERT_NE(node, nullptr) << id;
        EXPECT_EQ(node->GetConsumers().size(), 2u) << id;
        EXPECT_EQ(node->GetSource(), nullptr) << id;
    }
    EXPECT_EQ(tree.GetChannels().size(), 3u);
    // The first record seen is the node's; a later one with X word 0 takes its X word.
    EXPECT_EQ(doc.ChanxX(kAuxTablesOffset + 4), 0u);
    // Here the first record has index 5 and the later tell-tale record has 0, so the build writes
    // 5 into the image.
    EXPECT_EQ(doc.ChanxX(kMinMaxOffset + 3962), 5u);
}

// Two systems write channel 80. The lap timer is seen first and stays the source; the timer's
// claim is reported instead of replacing it.
TEST(CalcItemSystems, ATimerOutputAlsoWrittenByTheLapTimerIsAConflictNamingTheLapTimer)
{
    TreeDocument doc;
    doc.SetChanx(calc_sections::kLapTimeNumberOffset + 8, 80);
    doc.SetChanx(kTimersOffset, 80);
    Tree tree(doc, 0);
    tree.SetCollectConflicts(true);
    const Channel* node = tree.FindChannelById(80);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetSource()->GetName(), "Lap Time & Number");
    // One conflict is a block of lines: the channel's name, one indented line for each writer with
    // its role, and an empty line to close it. A nested item is shown with its group in front, as
    // in "Timers 1. Undefined - 80".
    EXPECT_EQ(tree.GetMessages(),
              (std::vector<std::string>{"Undefined - 80", "\t- Lap Time & Number:Lap time",
                                        "\t- Timers 1. Undefined - 80:Count", ""}));
}

// Builders called on their own: no area builds nothing; a short area gives
// only the records that lie wholly inside it.
TEST(CalcItemSystems, BuildersReadOnlyInsideTheAreaTheyAreGiven)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    System* parent = tree.CreateSystem("Calculations", 23, nullptr);
    // This is a view of the document's live bytes, not a copy, so the builders called below see
    // ids written after it was taken.
    const CTreeImageView image = tree.GetImageView();
    tree.BuildTableSystems(parent, {});
    tree.BuildTimerSystems(parent, {});
    tree.BuildMinMaxSystems(parent, {});
    tree.BuildUserConditionSystems(parent, {});
    tree.BuildChannelMathsSystems(parent, {});
    tree.BuildAdvancedMathsSystem(parent, {});
    // With empty areas the builders do not even leave empty group systems under the parent.
    EXPECT_TRUE(parent->GetChildren().empty());

    // Timer 1 whole, timer 2 cut off after its output and first start condition.
    doc.SetChanx(kTimersOffset + 0, 90);
    doc.SetChanx(kTimersOffset + 268 + 0, 91);
    doc.SetChanx(kTimersOffset + 268 + 4, 92);
    // Timer 2 starts at 268 and the area ends at 308, so channels 91 (bytes 268 to 271) and 92
    // (272 to 275) are inside it. They must still not be listed, because the 268-byte record is
    // incomplete.
    tree.BuildTimerSystems(parent, image.Area(kTimersOffset, 268 + 40));
    // Tell-tale 40 cut off; the speed fields lie past the area.
    doc.SetChanx(kMinMaxOffset + 3962 + 136 * 39 + 4, 93);
    doc.SetChanx(kMinMaxOffset + 9412, 94);
    // Tell-tale 40 starts at 3962 + 136 * 39 = 9266 and needs 136 bytes, but the area ends at
    // 9366. Its output at 9270 is inside and is still ignored, while the speed input at 9412 is
    // outside.
    tree.BuildMinMaxSystems(parent, image.Area(kMinMaxOffset, 3962 + 136 * 39 + 100));
    // The min/max call found no complete record with a channel set, so it added neither "Min/Max"
    // nor "Tell-tales".
    ASSERT_EQ(ChildNames(*parent), (std::vector<std::string>{"Timers"}));
    const System& timers = *parent->GetChildren().front();
    ASSERT_EQ(ChildNames(timers), std::vector<std::string>{"1. Undefined - 90"});
    EXPECT_EQ(DescribeChannels(*timers.GetChildren().front()), std::vector<std::string>{"out:Count=90"});
}

namespace {

template <class Kind>
class CalcItemCountTest : public ::testing::Test {};

// Numbers of items that depend on the device kind; tables applies to the 3D and the 2D list alike.
// The values below are filled in by position, so {16, 12, 50, 50} means 12 timers, and reordering
// the fields would change their meaning. Min/max and tell-tale counts are the same for the four
// kinds and are checked as constants.
struct KindCounts {
    std::size_t tables, timers, conditions, maths;
};

// Declared without a body on purpose of the check: a kind added to Kinds without its own
// specialisation fails to build instead of running with made-up counts.
template <class Kind>
KindCounts ExpectedCounts();
template <>
KindCounts ExpectedCounts<Dev_RQV3>() { return {16, 12, 50, 50}; }
template <>
KindCounts ExpectedCounts<Dev_NQV3>() { return {4, 8, 20, 30}; }
template <>
KindCounts ExpectedCounts<Dev_HQV3>() { return {4, 8, 20, 30}; }
template <>
KindCounts ExpectedCounts<Dev_WFT>() { return {16, 20, 50, 50}; }

// Returns the first child with the name. Null input gives null back, so lookups can be chained and
// a missing group does not crash the one below it.
template <class Kind>
const RQVSystem<Kind>* Child(const RQVSystem<Kind>* system, const std::string& name)
{
    if (system == nullptr)
        return nullptr;
    for (const auto& child : system->GetChildren())
        if (child->GetName() == name)
            return child.get();
    return nullptr;
}

// A missing group counts as 0 items and so shows up as a wrong count.
template <class Kind>
std::size_t ChildCount(const RQVSystem<Kind>* system)
{
    return system != nullptr ? system->GetChildren().size() : 0;
}

using Kinds = ::testing::Types<Dev_RQV3, Dev_NQV3, Dev_HQV3, Dev_WFT>;
TYPED_TEST_SUITE(CalcItemCountTest, Kinds);

} // namespace

// Every record the layout has room for is set; each kind examines its own count.
TYPED_TEST(CalcItemCountTest, EachKindExaminesItsOwnNumberOfItems)
{
    TreeDocument doc;
    // Ids start at 1 because 0 means no channel, and they go up with each record so that no two
    // items write the same channel.
    std::int16_t id = 1;
    for (std::int64_t i = 0; i < kAuxTableRoom; ++i) {
        doc.SetChanx(kAuxTablesOffset + kTable3DBytes * i, id++);
        doc.SetChanx(kAuxTablesOffset + kTables2DOffset + kTable2DBytes * i, id++);
    }
    for (std::int64_t i = 0; i < kTimerRoom; ++i)
        doc.SetChanx(kTimersOffset + kTimerBytes * i, id++);
    // Here, and for the three areas after it, the added 4, 226 or 126 is the place of the output
    // field; tables and timers have theirs at the start of the record.
    for (std::int64_t i = 0; i < kMinMaxRoom; ++i)
        doc.SetChanx(kMinMaxOffset + kMinMaxRecordBytes * i + 4, id++);
    for (std::int64_t i = 0; i < kTellTaleRoom; ++i)
        doc.SetChanx(kMinMaxOffset + kTellTalesOffset + kTellTaleRecordBytes * i + 4, id++);
    for (std::int64_t i = 0; i < kUserConditionRoom; ++i)
        doc.SetChanx(kUserConditionsOffset + kUserConditionBytes * i + 226, id++);
    for (std::int64_t i = 0; i < kChannelMathsRoom; ++i)
        doc.SetChanx(kChannelMathsOffset + kChannelMathsItemBytes * i + 126, id++);

    // The image is filled the same way for each kind, so differences in the counts come from the
    // type parameter alone. Dev_NQV3, for example, must stop after 8 timers although the records
    // behind them are set too.
    CDeviceConfigTree<TypeParam> tree(doc, 0);
    // Fatal, because the next line takes the front element. Nothing outside the calculation areas
    // is set, so one root is expected.
    ASSERT_EQ(tree.GetRootSystems().size(), 1u);
    const RQVSystem<TypeParam>* calculations = tree.GetRootSystems().front().get();
    const KindCounts expected = ExpectedCounts<TypeParam>();
    const auto* tables = Child(calculations, "Tables");
    EXPECT_EQ(ChildCount(Child(tables, "3D")), expected.tables);
    EXPECT_EQ(ChildCount(Child(tables, "2D")), expected.tables);
    EXPECT_EQ(ChildCount(Child(calculations, "Timers")), expected.timers);
    EXPECT_EQ(ChildCount(Child(calculations, "Min/Max")), 30u);
    EXPECT_EQ(ChildCount(Child(calculations, "Tell-tales")), 40u);
    EXPECT_EQ(ChildCount(Child(calculations, "User Conditions")), expected.conditions);
    EXPECT_EQ(ChildCount(Child(calculations, "Channel Maths")), expected.maths);
    // The last examined item of each list carries its number.
    const auto* timers = Child(calculations, "Timers");
    ASSERT_NE(timers, nullptr);
    // A rfind from position 0 that returns 0 means "starts with": for Dev_RQV3 the last timer's
    // name must begin with "12. ". This shows that the first records were examined, not just the
    // right number of them.
    EXPECT_EQ(timers->GetChildren().back()->GetName().rfind(std::to_string(expected.timers) + ". ", 0), 0u);
}
