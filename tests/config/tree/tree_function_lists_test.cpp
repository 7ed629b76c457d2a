/*
 * Checks the function blocks that are lists: both telemetry generations, engine and diagnostic
 * logs, preserved channels, bit combines and Panel Studio messages. Lists of fixed-size slots go
 * mostly through the CheckBlockCases tables, where the slot index in an offset is one less than
 * the number in the expected name. The two formats with entries of varying length are written by
 * AddTelemetryEntry and AddPanelEntry, which return the offset of the next entry so that calls can
 * be chained. The recurring questions are whether a stored count limits the list, whether numbers
 * follow the slot or only the set channels, and whether an empty list leaves a system behind.
 */
#include "tests/config/tree/function_block_cases.h"

#include "channels/references/image_sections.h"

#include <gtest/gtest.h>

using namespace treetest;
using namespace image_sections;

namespace {

constexpr std::int64_t kTelemetry1 = 567678;
constexpr std::int64_t kTelemetry2 = 569000;

// Offsets in the tests are relative to their block; these helpers add the start of the block in
// the image.
std::int64_t Tel1(std::int64_t at) { return kTelemetry1 + at; }
std::int64_t Tel2(std::int64_t at) { return kTelemetry2 + at; }
std::int64_t Engine(std::int64_t at) { return kEngineLogs + at; }
std::int64_t Diag(std::int64_t at) { return kDiagnosticLogs + at; }
std::int64_t Keep(std::int64_t at) { return kPreserved + at; }
std::int64_t Bits(std::int64_t at) { return kBitCombine + at; }
std::int64_t Panel(std::int64_t at) { return kPanelStudio + at; }

// A second-generation telemetry entry at offset of the block: its header
// with the record count, then the records' channels (0 leaves one unset).
std::int64_t AddTelemetryEntry(TreeDocument& doc, std::int64_t at, const std::vector<std::int16_t>& ids)
{
    // The count covers every record, including those with an id of 0 or below, because the reader
    // needs it to find the next header.
    doc.SetInt16(Tel2(at + 2), static_cast<std::int16_t>(ids.size()));
    at += 20;
    for (std::int16_t id : ids) {
        doc.SetChanx(Tel2(at), id);
        at += 8;
    }
    // The result is where the next header belongs: 20 bytes of header plus 8 per record. Three
    // records at 200 end at 200 + 20 + 24 = 244.
    return at;
}

// A Panel Studio message at offset of the block with items of (kind word, id).
std::int64_t AddPanelEntry(TreeDocument& doc, std::int64_t at,
                           const std::vector<std::pair<std::int16_t, std::int16_t>>& items)
{
    // A nonzero mark keeps the walk over the messages going; a zero here ends it.
    doc.SetInt16(Panel(at), 1);
    doc.SetInt16(Panel(at + 8), static_cast<std::int16_t>(items.size()));
    at += 16;
    for (const auto& [kind, id] : items) {
        doc.SetInt16(Panel(at), kind);
        doc.SetChanx(Panel(at + 4), id);
        at += 8;
    }
    // A message takes 16 bytes plus 8 per item, so one without items moves on by 16.
    return at;
}

// Looks among direct children only and gives nullptr when none matches. It is needed where two
// siblings have the same name and a path cannot tell them apart. The pointer belongs to the parent
// and is valid only as long as the tree.
const System* ChildOfType(const System* parent, std::int32_t type)
{
    for (const auto& child : parent->GetChildren())
        if (child->GetType() == type)
            return child.get();
    return nullptr;
}

} // namespace

// Slots are four bytes wide and the item number is the slot number, so gaps remain visible: offset
// 8 is item 3 and offset 24 is item 7. Each list has 128 slots, with the second starting at 514. A
// list without a positive id does not appear.
TEST(TelemetryBuilder, FirstGenerationSlotsAreItemNumbers)
{
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"real-time slots 3 and 7", {{Tel1(8), 500}, {Tel1(24), 501}}, {}, "Functions|Telemetry|Real Time",
         {"in:Item 3=500", "in:Item 7=501"}},
        {"end of lap only", {{Tel1(514 + 4 * 127), 500}}, {}, "Functions|Telemetry", {}, {"End Of Lap"}, true},
        {"end of lap slot 128", {{Tel1(514 + 4 * 127), 500}}, {}, "Functions|Telemetry|End Of Lap", {"in:Item 128=500"}},
        {"real time only", {{Tel1(4 * 127), 500}}, {}, "Functions|Telemetry", {}, {"Real Time"}, true},
        {"negative and zero ids", {{Tel1(0), -1}, {Tel1(514), 0}}, {}, nullptr, {}},
    });
}

// A channel id has one node however many lists use it. The consumers are recorded in reading
// order, real time before end of lap, and the item number is counted separately in each list.
TEST(TelemetryBuilder, SameChannelInBothListsIsOneNodeOfTwoTelemetrySystems)
{
    TreeDocument doc;
    doc.SetChanx(Tel1(0), 500);
    doc.SetChanx(Tel1(514), 500);
    Tree tree(doc, 0);
    ASSERT_EQ(tree.GetChannels().size(), 1u);
    const Channel* node = tree.GetChannels().front().get();
    ASSERT_EQ(node->GetConsumers().size(), 2u);
    EXPECT_EQ(node->GetConsumers()[0]->GetName(), "Real Time");
    EXPECT_EQ(node->GetConsumers()[1]->GetName(), "End Of Lap");
    for (const System* user : node->GetConsumers()) {
        EXPECT_EQ(DescribeChannels(*user), std::vector<std::string>{"in:Item 1=500"});
        EXPECT_EQ(user->GetFlags(), tree_flags::kSystemTelemetry);
        EXPECT_EQ(user->GetParent()->GetFlags(), tree_flags::kSystemTelemetry);
    }
}

// Unlike the first generation, the numbers count only set channels and run on from one entry to
// the next. 501 and 503 become 1 and 2 because the 0 between them is skipped, and the second entry
// starts with 504 as channel 3.
TEST(TelemetryBuilder, SecondGenerationNumbersSetRecordsAcrossEntries)
{
    TreeDocument doc;
    // The word at 104 is the number of entries, and the entries themselves start at 200.
    doc.SetInt16(Tel2(104), 2);
    const std::int64_t next = AddTelemetryEntry(doc, 200, {501, 0, 503});
    AddTelemetryEntry(doc, next, {504, -2, 506, 507});
    doc.SetChanx(Tel1(0), 500); // both generations: two "Telemetry" systems
    Tree tree(doc, 0);
    const System* functions = FindSystem(tree, "Functions");
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(ChildNames(*functions), (std::vector<std::string>{"Telemetry", "Telemetry"}));
    // Type 89 picks the second-generation system, since both are called "Telemetry".
    const System* second = ChildOfType(functions, 89);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetChildren().size(), 1u);
    const System* realTime = second->GetChildren().front().get();
    EXPECT_EQ(realTime->GetType(), 90);
    EXPECT_EQ(DescribeChannels(*realTime),
              (std::vector<std::string>{"in:Channel 1=501", "in:Channel 2=503", "in:Channel 3=504",
                                        "in:Channel 4=506", "in:Channel 5=507"}));
    EXPECT_EQ(realTime->GetFlags(), tree_flags::kSystemTelemetry);
    EXPECT_EQ(second->GetFlags(), tree_flags::kSystemTelemetry);
}

TEST(TelemetryBuilder, SecondGenerationWithoutCountedChannelsLeavesNothing)
{
    // The entry is complete and holds a valid channel, so only the missing entry count can keep it
    // out of the tree.
    TreeDocument empty;
    AddTelemetryEntry(empty, 200, {501}); // entry count 0: never read
    Tree unread(empty, 0);
    EXPECT_EQ(FindSystem(unread, "Functions"), nullptr);

    // Here the entry is counted and read, but neither of its ids is positive, so no empty system
    // is left behind.
    TreeDocument unset;
    unset.SetInt16(Tel2(104), 1);
    AddTelemetryEntry(unset, 200, {0, -1});
    Tree none(unset, 0);
    EXPECT_EQ(FindSystem(none, "Functions"), nullptr);
}

// Engine logs keep their conditions in 174-byte records, six of 28 bytes each, while the RPM and
// hours channels sit in separate arrays from 698 and 714 in steps of four; 718 is therefore the
// hours channel of log 2. The conditions go into a child system, "Log 3" under "Engine Log 3".
// Diagnostic logs are 92 bytes each and hold their conditions directly. The hours channels are
// 32-bit, hence the "*2".
TEST(EngineLogBuilder, LogsWithTheirChannelsAndConditionSystems)
{
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"rpm of log 1, no conditions", {{Engine(698), 500}}, {}, "Functions|Engine Logs|Engine Log 1",
         {"in:Input RPM=500"}, {}, true},
        {"hours of log 2", {{Engine(718), 500}}, {}, "Functions|Engine Logs|Engine Log 2",
         {"out:Engine hours output channel=500*2"}},
        {"log 3 conditions only", {{Engine(174 * 2 + 28), 500}}, {}, "Functions|Engine Logs|Engine Log 3", {},
         {"Log 3"}, true},
        {"log 4 condition roles", {{Engine(174 * 3 + 5 * 28), 500}, {Engine(174 * 3 + 5 * 28 + 4), 501}}, {},
         "Functions|Engine Logs|Engine Log 4|Log 4",
         {"in:Condition 6 first input=500", "in:Condition 6 second input=501"}},
        {"diagnostic rpm and hours", {{Diag(1474), 500}, {Diag(1478), 501}}, {}, "Functions|Diagnostic Logs",
         {"out:Engine hours output channel=501*2", "in:Input RPM=500"}, {}, true},
        {"diagnostic slot 9", {{Diag(92 * 8 + 56 + 4), 500}}, {}, "Functions|Diagnostic Logs", {},
         {"Diagnostic Log 9"}, true},
        {"diagnostic slot 16 roles", {{Diag(92 * 15 + 56 + 4), 500}}, {}, "Functions|Diagnostic Logs|Diagnostic Log 16",
         {"in:Condition 3 second input=500"}},
        {"zero and negative ids", {{Engine(698), 0}, {Diag(1474), -4}}, {}, nullptr, {}},
    });
}

// All four logs have an RPM channel, so a shorter list comes from the device kind alone.
TEST(EngineLogBuilder, SingleEngineLogKindsListOnlyTheFirst)
{
    TreeDocument doc;
    for (int n = 0; n < 4; ++n)
        doc.SetChanx(Engine(698 + 4 * n), static_cast<std::int16_t>(500 + n));
    // The parameter is generic because each device kind gives a tree of a different type.
    const auto logNames = [](auto& tree) {
        std::vector<std::string> names;
        for (const auto& root : tree.GetRootSystems())
            for (const auto& block : root->GetChildren())
                if (block->GetName() == "Engine Logs")
                    for (const auto& log : block->GetChildren())
                        names.push_back(log->GetName());
        return names;
    };
    CDeviceConfigTree<Dev_NQV3> nqv(doc, 0);
    CDeviceConfigTree<Dev_HQV3> hqv(doc, 0);
    CDeviceConfigTree<Dev_RQV3> rqv(doc, 0);
    Tree wft(doc, 0);
    EXPECT_EQ(logNames(nqv), std::vector<std::string>{"Engine Log 1"});
    EXPECT_EQ(logNames(hqv), std::vector<std::string>{"Engine Log 1"});
    const std::vector<std::string> four = {"Engine Log 1", "Engine Log 2", "Engine Log 3", "Engine Log 4"};
    EXPECT_EQ(logNames(rqv), four);
    EXPECT_EQ(logNames(wft), four);
}

// Two logs write their hours to the same channel. The first keeps it; the second has no other
// content, so it is not listed at all. The messages hold the channel name, one line for each of
// the two generators and an empty closing line.
TEST(EngineLogBuilder, EngineHoursOfTwoLogsIsAConflictWhileCollecting)
{
    TreeDocument doc;
    doc.SetChanx(Engine(714), 500);
    doc.SetChanx(Engine(718), 500);
    Tree tree(doc, 0);
    // Set before the first lookup, so that the conflict is gathered as a message while the systems
    // are built.
    tree.SetCollectConflicts(true);
    ASSERT_NE(FindSystem(tree, "Functions|Engine Logs|Engine Log 1"), nullptr);
    EXPECT_EQ(FindSystem(tree, "Functions|Engine Logs|Engine Log 2"), nullptr);
    EXPECT_EQ(tree.GetMessages(),
              (std::vector<std::string>{"Undefined - 500",
                                        "\t- Engine Logs Engine Log 1:Engine hours output channel",
                                        "\t- Engine Logs Engine Log 2:Engine hours output channel", ""}));
    EXPECT_EQ(tree.FindChannelById(500)->GetFlags(), tree_flags::kChannel32Bit);
}

// Slots are 100 bytes with up to three conditions from 0 and the preserved channel at 86. Either
// part is enough to list the slot: slot 36 has conditions only. The count word at 3600 follows the
// last slot, and a value of 0 there hides nothing.
TEST(PreserveBuilder, SlotsWithTheirChannelAndConditions)
{
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"slot 30", {{Keep(100 * 29 + 86), 500}}, {}, "Functions|Preserve Channels", {}, {"Preserve 30"}, true},
        {"slot 30 channel", {{Keep(100 * 29 + 86), 500}}, {}, "Functions|Preserve Channels|Preserve 30",
         {"in:Preserve channel=500"}},
        {"conditions only", {{Keep(100 * 35 + 56), 500}, {Keep(100 * 35), 501}, {Keep(100 * 35 + 4), 502}}, {},
         "Functions|Preserve Channels|Preserve 36",
         {"in:Condition 1 first input=501", "in:Condition 1 second input=502", "in:Condition 3 first input=500"}},
        // The slot count for the setup window is not the tree's.
        {"slot count ignored", {{Keep(86), 500}}, {{Keep(3600), 0}}, "Functions|Preserve Channels|Preserve 1",
         {"in:Preserve channel=500"}},
    });
}

// A combine is 72 bytes: sixteen inputs of four bytes, then the output at 64. Inputs keep the
// number of their field, so 72 + 16 is input 5 of combine 2 even with inputs 3 and 4 unset. The
// count at 1152 limits the list, and a negative one gives no combines.
TEST(BitCombineBuilder, ConfiguredCombinesOnlyWithNumberedInputs)
{
    CheckBlockCases({
        {"count 0", {{Bits(64), 500}}, {}, nullptr, {}},
        {"inputs keep their field numbers", {{Bits(72 + 4), 500}, {Bits(72 + 16), 501}}, {{Bits(1152), 2}},
         "Functions|Bit Combines|Bit Combine 2", {"in:Input Channel 2=500", "in:Input Channel 5=501"}},
        {"output", {{Bits(64), 500}, {Bits(60), 501}}, {{Bits(1152), 1}}, "Functions|Bit Combines|Bit Combine 1",
         {"out:Output Channel=500", "in:Input Channel 16=501"}},
        {"records beyond the count", {{Bits(72 * 2), 500}, {Bits(72 * 2 + 64), 501}}, {{Bits(1152), 2}}, nullptr, {}},
        {"negative count", {{Bits(64), 500}}, {{Bits(1152), -1}}, nullptr, {}},
    });
}

// The block has room for sixteen combines, 72 * 16 = 1152 bytes, and the count word comes right
// after them. A seventeenth record would begin on the count itself, so larger counts must still
// list sixteen.
TEST(BitCombineBuilder, CountsAtAndAboveTheRoomListSixteenFullCombines)
{
    for (std::int16_t count : {std::int16_t{16}, std::int16_t{17}, std::int16_t{32767}}) {
        SCOPED_TRACE(count);
        TreeDocument doc;
        doc.SetInt16(Bits(1152), count);
        // Every four-byte field gets its own id, 1000 to 1287, so no two combines share an output.
        // The loop stops short of the count word. Each record receives 18 ids, of which the one at
        // 68 is neither input nor output.
        for (std::int64_t at = 0; at < 72 * 16; at += 4)
            doc.SetChanx(Bits(at), static_cast<std::int16_t>(1000 + at / 4));
        Tree tree(doc, 0);
        const System* group = FindSystem(tree, "Functions|Bit Combines");
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetChildren().size(), 16u);
        EXPECT_EQ(group->GetChildren().back()->GetName(), "Bit Combine 16");
        for (const auto& combine : group->GetChildren()) {
            EXPECT_EQ(combine->GetOutputs().size(), 1u);
            EXPECT_EQ(combine->GetInputs().size(), 16u);
        }
    }
}

// Only the low bits of the kind word decide: 0x0015 and 0x7FF3 end in 5 and 3 and are listed,
// while kind 7 is not. Skipped items, including those with ids 0 and -2, use up no number, so the
// item in the third message becomes channel 3 although channel 500 is already listed as channel 1.
TEST(PanelStudioBuilder, ChannelItemsNumberedAcrossMessages)
{
    TreeDocument doc;
    std::int64_t at = AddPanelEntry(doc, 0, {{3, 500}, {7, 501}, {0x0015, 502}, {5, 0}, {3, -2}});
    at = AddPanelEntry(doc, at, {}); // no items: the next header follows at once
    AddPanelEntry(doc, at, {{0x7FF3, 500}});
    Tree tree(doc, 0);
    const System* channels = FindSystem(tree, "Functions|Panel Studio|Channels");
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(DescribeChannels(*channels),
              (std::vector<std::string>{"in:Channel 1=500", "in:Channel 2=502", "in:Channel 3=500"}));
    EXPECT_EQ(channels->GetType(), 92);
    EXPECT_EQ(channels->GetParent()->GetType(), 91);
}

TEST(PanelStudioBuilder, WalkEndsAtAZeroMarkOrAfterTwoHundredMessages)
{
    // The item count, kind and channel are all filled in and only the mark at 0 is missing, so it
    // alone ends the walk.
    TreeDocument zero;
    zero.SetInt16(Panel(8), 1);
    zero.SetInt16(Panel(16), 3);
    zero.SetChanx(Panel(20), 500);
    Tree none(zero, 0);
    EXPECT_EQ(FindSystem(none, "Functions"), nullptr);

    // Messages without items still count towards the limit. After 199 of them the real message is
    // the 200th and is read; after 200 it is the 201st and is not.
    for (int empties : {199, 200}) {
        SCOPED_TRACE(empties);
        TreeDocument doc;
        std::int64_t at = 0;
        for (int i = 0; i < empties; ++i)
            at = AddPanelEntry(doc, at, {});
        AddPanelEntry(doc, at, {{3, 500}});
        Tree tree(doc, 0);
        const bool listed = FindSystem(tree, "Functions|Panel Studio|Channels") != nullptr;
        EXPECT_EQ(listed, empties < 200);
    }
}
