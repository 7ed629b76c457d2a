/*
 * Checks how systems and channels are linked, on a small tree put together by hand instead of read
 * from an image. The fixture creates four systems, and Node turns an id into a channel of the
 * tree; the tests then add outputs and inputs and look at sources, consumers, roles and messages.
 * Whether conflicts are collected must be set before the outputs are added, since a second writer
 * is handled as it is added. The last two tests feed raw condition records through an image view.
 */
#include "tests/config/tree/tree_test_support.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// A hand-built tree: "Calculations" > "Lap Time & Number" > "Laptimer 1",
// and "Timers" beside it, over records kept by the fixture.
class TreeLinking : public ::testing::Test {
protected:
    TreeLinking()
    {
        doc.AddDictionaryChannel(300, "Lap Time");
        // The null parent makes this a root; the other systems hang below it, directly or through
        // "Lap Time & Number".
        calculations = tree.CreateSystem("Calculations", 23, nullptr);
        lap = tree.CreateSystem("Lap Time & Number", 24, calculations);
        laptimer = tree.CreateNumberedSystem("Laptimer ", 25, 1, lap);
        timers = tree.CreateSystem("Timers", 42, calculations);
    }

    Channel* Node(std::int16_t id)
    {
        // Each record gets its own allocation, so its address stays the same when the vector
        // grows. The tree is given that address and not a copy.
        records.push_back(std::make_unique<CHANX>(CHANX{id, 0}));
        return tree.GetChannel(records.back().get());
    }

    // Declared before the tree because members are initialised in this order and the tree takes
    // the document.
    TreeDocument doc;
    Tree tree{doc, 0};
    std::vector<std::unique_ptr<CHANX>> records;
    System* calculations = nullptr;
    System* lap = nullptr;
    System* laptimer = nullptr;
    System* timers = nullptr;
};

} // namespace

TEST_F(TreeLinking, PathsLeaveOutTheRootName)
{
    // A root's own path is empty, and the names below it are joined by one blank.
    EXPECT_EQ(calculations->GetPath(), "");
    EXPECT_EQ(lap->GetPath(), "Lap Time & Number");
    EXPECT_EQ(laptimer->GetPath(), "Lap Time & Number Laptimer 1");
}

TEST_F(TreeLinking, SecondWriterWhileCollectingIsReportedInTheExactLines)
{
    tree.SetCollectConflicts(true);
    Channel* node = Node(300);
    lap->AddOutput(node, "Lap time");
    laptimer->AddOutput(node, "Count");
    // While conflicts are collected, the second writer is only reported: the first stays the
    // source and the second gets no output entry.
    EXPECT_EQ(node->GetSource(), lap);
    EXPECT_EQ(lap->GetOutputs().size(), 1u);
    EXPECT_TRUE(laptimer->GetOutputs().empty());
    // One conflict gives the channel's name, a "path:role" line for the writer already there, one
    // for the newcomer, and an empty line as the end mark.
    EXPECT_EQ(tree.GetMessages(), (std::vector<std::string>{"Lap Time", "\t- Lap Time & Number:Lap time",
                                                           "\t- Lap Time & Number Laptimer 1:Count", ""}));
}

TEST_F(TreeLinking, WithoutCollectingTheLastWriterBecomesTheSource)
{
    Channel* node = Node(300);
    lap->AddOutput(node, "Lap time");
    timers->AddOutput(node, "Count");
    // Both systems keep their output entry, so an entry alone does not tell which one is the
    // source.
    EXPECT_EQ(node->GetSource(), timers);
    EXPECT_EQ(lap->GetOutputs().count("Lap time"), 1u);
    EXPECT_EQ(timers->GetOutputs().count("Count"), 1u);
    EXPECT_FALSE(tree.HasMessages());
}

TEST_F(TreeLinking, RepeatingSystemListsItsOwnChannelAgainWithoutConflict)
{
    tree.SetCollectConflicts(true);
    // Flag 1 lets a system write the same channel again under another role.
    timers->SetFlags(1);
    Channel* node = Node(300);
    Channel* other = Node(301);
    timers->AddOutput(node, "A");
    timers->AddOutput(node, "B");
    // Outputs hold one entry per role, so "A" still leads to the first node. The source of the
    // other node is set all the same, which is the mismatch checked below.
    timers->AddOutput(other, "A"); // repeated role keeps the first entry
    EXPECT_FALSE(tree.HasMessages());
    ASSERT_EQ(timers->GetOutputs().size(), 2u);
    EXPECT_EQ(timers->GetOutputs().at("A"), node);
    EXPECT_EQ(timers->GetOutputs().at("B"), node);
    // The second node still names the system as its source, yet has no role.
    EXPECT_EQ(other->GetSource(), timers);
    // The role is looked up among the output entries, and none leads to this node. The node listed
    // under both "A" and "B" gives the first of them.
    EXPECT_EQ(timers->GetOutputRole(other), "Not generated");
    EXPECT_EQ(timers->GetOutputRole(node), "A");
}

TEST_F(TreeLinking, SystemWithoutRepeatFlagConflictsWithItself)
{
    tree.SetCollectConflicts(true);
    Channel* node = Node(300);
    timers->AddOutput(node, "Count");
    // The same calls as with flag 1, but now the system counts as a second writer and appears on
    // both lines.
    timers->AddOutput(node, "Again");
    EXPECT_EQ(tree.GetMessages(),
              (std::vector<std::string>{"Lap Time", "\t- Timers:Count", "\t- Timers:Again", ""}));
}

TEST_F(TreeLinking, ARootWriterHasAnEmptyPathInTheConflictLines)
{
    tree.SetCollectConflicts(true);
    // Has no dictionary entry, so the heading uses the id; the second minus sign belongs to the
    // number.
    Channel* node = Node(-5);
    calculations->AddOutput(node, "CAN Bus 1 Utilization");
    lap->AddOutput(node, "Lap time");
    EXPECT_EQ(tree.GetMessages(), (std::vector<std::string>{"Undefined - -5", "\t- :CAN Bus 1 Utilization",
                                                           "\t- Lap Time & Number:Lap time", ""}));
}

TEST_F(TreeLinking, InputsKeepEveryEntryAndConsumerInOrder)
{
    Channel* node = Node(300);
    Channel* other = Node(20);
    laptimer->AddInput(node, "b");
    laptimer->AddInput(other, "b");
    laptimer->AddInput(node, "b");
    laptimer->AddInput(node, "a");
    std::vector<std::pair<std::string, std::int16_t>> entries;
    for (const auto& [role, input] : laptimer->GetInputs())
        entries.emplace_back(role, input->GetChannelId());
    // Sorted by role, with equal roles in the order they were added: "b" gives 300, 20, 300.
    // Inputs thus differ from outputs, which keep one entry per role.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::int16_t>>{
                           {"a", 300}, {"b", 300}, {"b", 20}, {"b", 300}}));
    // One consumer entry per AddInput call, with no merging: this node was added twice as "b" and
    // once as "a".
    EXPECT_EQ(node->GetConsumers(), (std::vector<System*>{laptimer, laptimer, laptimer}));
    EXPECT_EQ(node->GetSource(), nullptr);
}

TEST_F(TreeLinking, RolesOrderByteWiseShorterPrefixFirst)
{
    Channel* node = Node(300);
    // The id is 400 plus the role's length, so 405 and 407 come up twice. No role is lost by that,
    // because conflicts are not collected here.
    for (const char* role : {"Input 2", "Input", "input", "Input 1"})
        laptimer->AddOutput(Node(static_cast<std::int16_t>(400 + std::string(role).size())), role);
    laptimer->AddInput(node, "Lap");
    std::vector<std::string> roles;
    for (const auto& entry : laptimer->GetOutputs())
        roles.push_back(entry.first);
    // Capital "I" (0x49) sorts before small "i" (0x69), so "input" comes last.
    EXPECT_EQ(roles, (std::vector<std::string>{"Input", "Input 1", "Input 2", "input"}));
}

TEST_F(TreeLinking, ChannelNamesComeFromTheDictionaryElseUndefined)
{
    doc.AddDictionaryChannel(7, "Oil Temp Corr");
    EXPECT_EQ(tree.GetChannelName(Node(7)), "Oil Temp Corr");
    EXPECT_EQ(tree.GetChannelName(Node(4000)), "Undefined - 4000");
    EXPECT_EQ(tree.GetChannelName(Node(-32768)), "Undefined - -32768");
    // Zero gets no special treatment when a name is made.
    EXPECT_EQ(tree.GetChannelName(Node(0)), "Undefined - 0");
}

TEST_F(TreeLinking, ConditionInputsAreLabelledByRecordNumber)
{
    // Record 1 empty, record 2 compares against a value, record 3 two channels.
    std::vector<std::uint8_t> conditions(3 * 28, 0);
    // Stores an id low byte first. Records are 28 bytes apart with the second channel 4 bytes
    // after the first, so 28 is the first input of record 2, while 56 and 60 are the two inputs of
    // record 3.
    auto set = [&](std::size_t at, std::int16_t id) {
        conditions[at] = static_cast<std::uint8_t>(id & 0xFF);
        conditions[at + 1] = static_cast<std::uint8_t>(id >> 8);
    };
    set(28, 11);
    set(56, 12);
    set(60, 13);
    set(8, 99); // the operator and value fields are not looked at
    const CTreeImageView area(conditions.data(), static_cast<std::int64_t>(conditions.size()));
    // Labels count records from 1 and skip empty ones without renumbering, so the first line says
    // 2. With a prefix, "Condition" becomes a lower-case "condition" after it.
    tree.AddConditionInputs(lap, area, 3, "");
    tree.AddConditionInputs(laptimer, area, 3, "Preset");
    EXPECT_EQ(DescribeChannels(*lap), (std::vector<std::string>{"in:Condition 2 first input=11",
                                                               "in:Condition 3 first input=12",
                                                               "in:Condition 3 second input=13"}));
    EXPECT_EQ(DescribeChannels(*laptimer), (std::vector<std::string>{"in:Preset condition 2 first input=11",
                                                                    "in:Preset condition 3 first input=12",
                                                                    "in:Preset condition 3 second input=13"}));
}

TEST_F(TreeLinking, ConditionCountsThatDoNotFitTheirAreaAddNothing)
{
    std::vector<std::uint8_t> conditions(2 * 28, 0);
    conditions[0] = 11;
    const CTreeImageView area(conditions.data(), static_cast<std::int64_t>(conditions.size()));
    // Three records need 84 bytes and the area has 56. The call is refused as a whole, so the set
    // channel of record 1 is not added either.
    tree.AddConditionInputs(lap, area, 3, "");
    tree.AddConditionInputs(lap, area, 0, "");
    tree.AddConditionInputs(lap, area, -1, "");
    // Times 28 this is 60129542116, far beyond 32 bits, so the size check must not be done in
    // 32-bit arithmetic.
    tree.AddConditionInputs(lap, area, 0x7FFFFFFF, "");
    tree.AddConditionInputs(lap, CTreeImageView(), 1, "");
    EXPECT_TRUE(lap->GetInputs().empty());
    // The same area with a fitting count does add its channel, which shows that the counts caused
    // the refusals above.
    tree.AddConditionInputs(lap, area, 2, "");
    EXPECT_EQ(DescribeChannels(*lap), std::vector<std::string>{"in:Condition 1 first input=11"});
}
