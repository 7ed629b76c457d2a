/*
 * Exercises the tree itself: when it builds, how it names, keeps and discards systems, how it
 * shares one channel node between records with the same id, and how it reports channels with
 * several writers. Some tests configure an image and let the first query build the tree from it.
 * Others call the creation methods directly on an empty image, so that the result holds nothing
 * but what the test made. Nodes refer to their records rather than copying the id, and several
 * tests change a record afterwards to show what follows from that.
 */
#include "tests/config/tree/tree_test_support.h"
#include "tests/support/scripted_prompts.h"

#include "config/tree/calc_sections.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

// Short names for the area starts; the numbers added to them below are byte offsets within the
// area.
constexpr std::int64_t kLap = calc_sections::kLapTimeNumberOffset;
constexpr std::int64_t kGain = calc_sections::kLapGainLossOffset;
constexpr std::int64_t kGear = calc_sections::kGearDetectionOffset;

// Counts how often the tree runs its connection builder, i.e. builds.
class CountingTree : public Tree {
public:
    using Tree::Tree;
    // Counts and then forwards to the base, so the tree under test is still built in full. The
    // count equals the number of builds as long as a build calls this once.
    void BuildCommsSystems(System* connections) override
    {
        ++Builds;
        Tree::BuildCommsSystems(connections);
    }
    int Builds = 0;
};

} // namespace

TEST(DeviceConfigTree, NothingConfiguredGivesNoRootsAndNoChannels)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    // Constructing the tree reads nothing; the query on the next line triggers the build.
    EXPECT_FALSE(tree.IsBuilt());
    EXPECT_TRUE(tree.GetRootSystems().empty());
    // An empty result still counts as built, so an empty tree is not built again on each query.
    EXPECT_TRUE(tree.IsBuilt());
    // Ids that can't be channels, -1 and 0, must give null in the same way as ordinary ids that
    // are absent.
    for (std::int16_t id : {std::int16_t{-1}, std::int16_t{0}, std::int16_t{1}, std::int16_t{110}})
        EXPECT_EQ(tree.FindChannelById(id), nullptr) << id;
    EXPECT_TRUE(tree.GetChannels().empty());
}

TEST(DeviceConfigTree, BuiltOnceOnTheFirstQueryAndTheSameListComesBack)
{
    TreeDocument doc;
    doc.SetChanx(kLap + 8, 300);
    CountingTree tree(doc, 0);
    EXPECT_EQ(tree.Builds, 0);
    // A channel lookup starts the build just as a request for the root systems does.
    Channel* node = tree.FindChannelById(300);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tree.Builds, 1);

    const auto& first = tree.GetRootSystems();
    ASSERT_EQ(first.size(), 1u);
    const System* calculations = first.front().get();
    const auto& second = tree.GetRootSystems();
    // The addresses are compared, not the contents: callers may hold on to the list and its
    // systems between queries.
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.front().get(), calculations);
    EXPECT_EQ(tree.FindChannelById(300), node);
    EXPECT_EQ(tree.GetChannels().size(), 1u);
    EXPECT_EQ(tree.Builds, 1);
}

TEST(DeviceConfigTree, EachChannelIsFoundByTheIdItsRecordHolds)
{
    TreeDocument doc;
    doc.SetChanx(kGear + 8, 40);
    doc.SetChanx(kGain + 8, 41);
    doc.SetChanx(kLap + 534, 42);
    // Areas are built with lap time before gear detection, so this record is met first although it
    // is written last.
    doc.SetChanx(kLap + 8, 40); // a second record of channel 40: the same node
    Tree tree(doc, 0);
    ASSERT_EQ(tree.GetChannels().size(), 3u);
    for (const auto& node : tree.GetChannels())
        EXPECT_EQ(tree.FindChannelById(node->GetChannelId()), node.get()) << node->GetChannelId();
    EXPECT_EQ(tree.FindChannelById(43), nullptr);

    // Records are read afresh: an edited record's node goes by its new id.
    const Channel* gain = tree.FindChannelById(41);
    // The edit comes after the build and causes no new one. The node still points at this record,
    // so the lookup sees 44 there and no longer matches 41.
    doc.SetChanx(kGain + 8, 44);
    EXPECT_EQ(tree.FindChannelById(41), nullptr);
    EXPECT_EQ(tree.FindChannelById(44), gain);
}

TEST(DeviceConfigTree, CalculationsRootHoldsItsAreasInBuildOrder)
{
    // The areas are filled in the reverse of their build order, so a tree that followed the order
    // of writing would fail the checks below.
    TreeDocument doc;
    doc.SetChanx(kGear + 8, 40);   // gear detection output
    doc.SetChanx(kGain + 8, 41);   // lap gain/loss running difference
    doc.SetChanx(kLap + 534, 42);  // GPS beacon
    Tree tree(doc, 7);
    EXPECT_EQ(tree.GetCreationValue(), 7);
    const auto& roots = tree.GetRootSystems();
    ASSERT_EQ(roots.size(), 1u);
    const System& calculations = *roots.front();
    EXPECT_EQ(calculations.GetName(), "Calculations");
    EXPECT_EQ(calculations.GetType(), 23);
    EXPECT_EQ(calculations.GetFlags(), 64);
    EXPECT_EQ(calculations.GetParent(), nullptr);
    EXPECT_EQ(ChildNames(calculations),
              (std::vector<std::string>{"Lap Time & Number", "Lap Gain/Loss", "Gear Detection"}));
    // Channel nodes come in the order the areas first mention them.
    const auto& channels = tree.GetChannels();
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0]->GetChannelId(), 42);
    EXPECT_EQ(channels[1]->GetChannelId(), 41);
    EXPECT_EQ(channels[2]->GetChannelId(), 40);
}

TEST(DeviceConfigTree, VirtualAnswersAreTheSameForEveryDeviceKind)
{
    TreeDocument doc;
    // Generic because each device kind is its own tree type. The document is expected to be null
    // even though the tree was given an image to read.
    auto check = [](auto& tree) {
        EXPECT_TRUE(tree.IsTreeAvailable());
        EXPECT_FALSE(tree.UseGenericMinMaxRoles());
        EXPECT_EQ(tree.GetShiftLightsName(), "Shift Lights");
        EXPECT_EQ(tree.GetUserConditionsName(), "User Conditions");
        EXPECT_EQ(tree.GetDocument(), nullptr);
    };
    CDeviceConfigTree<Dev_WFT> wft(doc, 0);
    CDeviceConfigTree<Dev_RQV3> rqv3(doc, 0);
    CDeviceConfigTree<Dev_NQV3> nqv3(doc, 0);
    CDeviceConfigTree<Dev_HQV3> hqv3(doc, 0);
    check(wft);
    check(rqv3);
    check(nqv3);
    check(hqv3);
}

TEST(DeviceConfigTree, CreateSystemCapitalisesWordStartsAndKeepsTheRest)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    struct Case {
        const char* given;
        const char* expected;
    };
    // A word starts at the beginning, after white space and after a slash. Other letters keep
    // their case, so "GPS" stays as it is, and a leading digit passes through unchanged.
    const Case cases[] = {
        {"lap time/number", "Lap Time/Number"},
        {"GPS beacon", "GPS Beacon"},
        {"lap gain/loss", "Lap Gain/Loss"},
        {"Lap Time & Number", "Lap Time & Number"},
        {"2. fuel trim", "2. Fuel Trim"},
        {"tab\tseparated", "Tab\tSeparated"},
        {"", ""},
    };
    for (const Case& c : cases) {
        System* system = tree.CreateSystem(c.given, 1, nullptr);
        EXPECT_EQ(system->GetName(), c.expected) << c.given;
        // Each system is finished before the next is made, so none is left among the roots for the
        // final check.
        tree.FinishSystem(system); // empty: discarded
    }
    EXPECT_TRUE(tree.GetRootSystems().empty());
}

TEST(DeviceConfigTree, CreateNumberedSystemAppendsTheNumberToTheWordCasedBase)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    System* parent = tree.CreateSystem("Parent", 1, nullptr);
    // Unlike CreateSystem, this lowers the rest of each word: "ENGINE" becomes "Engine".
    EXPECT_EQ(tree.CreateNumberedSystem("ENGINE LOG ", 60, 3, parent)->GetName(), "Engine Log 3");
    EXPECT_EQ(tree.CreateNumberedSystem("Laptimer ", 25, 2, parent)->GetName(), "Laptimer 2");
    // No space is inserted before the number, so a caller that wants one has to end the base with
    // it.
    EXPECT_EQ(tree.CreateNumberedSystem("item", 25, 12, parent)->GetName(), "Item12");
    // Word casing only: "/" starts no word here, unlike CreateSystem.
    EXPECT_EQ(tree.CreateNumberedSystem("lap time/number ", 25, 1, parent)->GetName(), "Lap Time/number 1");
    EXPECT_EQ(ChildNames(*parent),
              (std::vector<std::string>{"Engine Log 3", "Laptimer 2", "Item12", "Lap Time/number 1"}));
    EXPECT_EQ(parent->GetChildren()[0]->GetParent(), parent);
    EXPECT_EQ(parent->GetChildren()[0]->GetType(), 60);
}

// Systems are finished from the leaves upwards. Leaf is empty and leaves branch, which makes
// branch empty in turn; finishing branch then removes it from root. Had branch been finished
// before leaf, it would still have held a child at that moment.
TEST(DeviceConfigTree, FinishSystemDiscardsEmptySystemsUpTheirParents)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    CHANX record{5, 0};
    System* root = tree.CreateSystem("root", 1, nullptr);
    System* kept = tree.CreateSystem("kept", 2, root);
    System* empty = tree.CreateSystem("empty", 3, root);
    System* branch = tree.CreateSystem("branch", 4, root);
    System* leaf = tree.CreateSystem("leaf", 5, branch);
    // One input is enough to make a system count as non-empty.
    kept->AddInput(tree.GetChannel(&record), "in");
    tree.FinishSystem(kept);
    tree.FinishSystem(empty);
    tree.FinishSystem(leaf);
    EXPECT_EQ(ChildNames(*branch), std::vector<std::string>{});
    tree.FinishSystem(branch); // its only content was discarded
    EXPECT_EQ(ChildNames(*root), std::vector<std::string>{"Kept"});
    // Root still holds "Kept", so finishing it changes nothing and the same object remains in the
    // root list.
    tree.FinishSystem(root);
    ASSERT_EQ(tree.GetRootSystems().size(), 1u);
    EXPECT_EQ(tree.GetRootSystems().front().get(), root);
}

TEST(DeviceConfigTree, RemoveChildTakesEveryOccurrenceAndClearsTheParent)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    System* parent = tree.CreateSystem("p", 1, nullptr);
    System* a = tree.CreateSystem("a", 1, parent);
    tree.CreateSystem("b", 1, parent);
    // Ownership passes to the returned pointer, which is why the removed system can still be
    // inspected below.
    std::unique_ptr<System> removed = parent->RemoveChild(a);
    ASSERT_EQ(removed.get(), a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(ChildNames(*parent), std::vector<std::string>{"B"});
    // Once removed, the system is no longer a child, and a second removal gives null rather than
    // failing.
    EXPECT_EQ(parent->RemoveChild(a), nullptr);
}

TEST(DeviceConfigTree, ChannelNodesAreSharedByIdAndLendTheirXWordToLaterRecords)
{
    TreeDocument doc;
    // Lap gain/loss: lap distance source (X word 0x1234), then the same
    // channel as lap time reset source with X word 0, and once with its own.
    doc.SetChanx(kGain + 0, 77, 0x1234);
    // An X word of 0 counts as not filled in, so this record is to receive the one the node
    // already has.
    doc.SetChanx(kGain + 34, 77, 0);
    doc.SetChanx(kGear + 0, 77, 0x0042);
    Tree tree(doc, 0);
    Channel* node = tree.FindChannelById(77);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(tree.GetChannels().size(), 1u);
    // The node keeps the address of the first record met, inside the document's image.
    EXPECT_EQ(node->GetRecord(), reinterpret_cast<const CHANX*>(doc.GetConstImage() + kGain));
    EXPECT_EQ(node->GetChanxX(), 0x1234);
    // Building the tree thus writes to the document image, not just reads it.
    EXPECT_EQ(doc.ChanxX(kGain + 34), 0x1234); // filled in from the node
    EXPECT_EQ(doc.ChanxX(kGear + 0), 0x0042);  // its own X word is kept
    ASSERT_EQ(node->GetConsumers().size(), 3u);
    // Lap Gain/Loss appears twice because it uses the channel in two roles; the consumer list is
    // not reduced to distinct systems.
    EXPECT_EQ(node->GetConsumers()[0], node->GetConsumers()[1]);
    EXPECT_EQ(node->GetConsumers()[0]->GetName(), "Lap Gain/Loss");
    EXPECT_EQ(node->GetConsumers()[2]->GetName(), "Gear Detection");
    EXPECT_EQ(node->GetDeviceConfig(), nullptr);
}

TEST(DeviceConfigTree, GetChannelWritesRecordsOutsideTheImageAsTheirOwner)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    // These records live on the stack, so GetChannel has to fill in the X word through the pointer
    // it is given, without needing an image offset.
    CHANX first{9, 0x0101};
    CHANX later{9, 0};
    CHANX other{10, 0};
    Channel* node = tree.GetChannel(&first);
    EXPECT_EQ(tree.GetChannel(&later), node);
    // X is a signed word; the cast compares its bit pattern.
    EXPECT_EQ(static_cast<std::uint16_t>(later.X), 0x0101);
    EXPECT_NE(tree.GetChannel(&other), node);
    EXPECT_EQ(tree.GetChannel(nullptr), nullptr);
}

TEST(DeviceConfigTree, EveryIdKeepsItsOwnNodeAcrossTheWholeIdRange)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    // Includes 0, negative ids and both ends of the int16 range. GetChannel accepts them all;
    // leaving out ids that are not channels is up to the builders.
    const std::vector<std::int16_t> ids = {1, 32767, 300, 2, 0, -1, -32768, 299};
    std::vector<std::unique_ptr<CHANX>> records;
    std::vector<Channel*> nodes;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Each record is allocated on its own because nodes keep its address, which would change
        // if the vector held the records directly and grew. The X words run from 0x100 to 0x107,
        // so a wrong node would also lend a wrong word.
        records.push_back(std::make_unique<CHANX>(CHANX{ids[i], static_cast<std::int16_t>(0x100 + i)}));
        nodes.push_back(tree.GetChannel(records.back().get()));
        ASSERT_NE(nodes.back(), nullptr) << ids[i];
    }
    EXPECT_EQ(tree.GetChannels().size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CHANX later{ids[i], 0};
        EXPECT_EQ(tree.GetChannel(&later), nodes[i]) << ids[i];
        EXPECT_EQ(static_cast<std::uint16_t>(later.X), 0x100 + i) << ids[i];
        EXPECT_EQ(tree.FindChannelById(ids[i]), nodes[i]) << ids[i];
    }
    EXPECT_EQ(tree.GetChannels().size(), ids.size());
    EXPECT_EQ(tree.FindChannelById(3), nullptr);
    EXPECT_EQ(tree.FindChannelById(-2), nullptr);
}

// For the pair 5 and 6, a node is made for 5 and its record is then changed to 6. Asking for 6
// gives a second node and asking for 5 a third.
TEST(DeviceConfigTree, ARecordGivenAnotherIdLeavesItsOldIdToANewNode)
{
    // Table: the id a node is made for, the id its record is then given.
    const std::vector<std::pair<std::int16_t, std::int16_t>> cases = {{5, 6}, {6, 5}, {-3, -4}, {0, 7}, {7, 0}};
    for (const auto& [made, given] : cases) {
        TreeDocument doc;
        Tree tree(doc, 0);
        CHANX record{made, 0x11};
        Channel* node = tree.GetChannel(&record);
        record.ID = given;
        // The index never knew the new id: a fresh node, no walk.
        CHANX byNewId{given, 0};
        Channel* fresh = tree.GetChannel(&byNewId);
        EXPECT_NE(fresh, node) << made << " " << given;
        // The old id's node no longer holds it: another fresh node.
        CHANX byOldId{made, 0};
        Channel* again = tree.GetChannel(&byOldId);
        EXPECT_NE(again, node) << made << " " << given;
        EXPECT_NE(again, fresh) << made << " " << given;
        // The first node stays in the list: a changed record drops out of the lookup by id but is
        // not removed from the tree.
        EXPECT_EQ(tree.GetChannels().size(), 3u);
        EXPECT_EQ(tree.FindChannelById(made), again) << made << " " << given;
        // The first node's record holds this id too by now, yet the lookup must return the node
        // that was made for it.
        EXPECT_EQ(tree.FindChannelById(given), fresh) << made << " " << given;
    }
}

TEST(DeviceConfigTree, StandaloneNodeNamesAChannelWithoutJoiningTheTree)
{
    TreeDocument doc;
    doc.AddDictionaryChannel(12, "oil temp");
    Tree tree(doc, 0);
    CHANX record{12, 0};
    // Made by its constructor instead of GetChannel, so it can use the tree to look up a name
    // without being listed among the tree's channels.
    Channel standalone(&tree, &record);
    EXPECT_EQ(tree.GetChannelName(&standalone), "oil temp");
    EXPECT_TRUE(tree.GetChannels().empty());
}

TEST(DeviceConfigTree, ReportConflictsAlsoCollectsThemAndStaysCollecting)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    EXPECT_FALSE(tree.GetReportConflicts());
    EXPECT_FALSE(tree.GetCollectConflicts());
    tree.SetReportConflicts(true);
    EXPECT_TRUE(tree.GetCollectConflicts());
    // Switching reporting off leaves collecting on, so a caller that wants neither has to switch
    // off both.
    tree.SetReportConflicts(false);
    EXPECT_FALSE(tree.GetReportConflicts());
    EXPECT_TRUE(tree.GetCollectConflicts());
}

namespace {

// The lap time output and the lap gain/loss running difference on one channel.
void ConfigureDoubleWriter(TreeDocument& doc)
{
    // The dictionary name is what heads the conflict message.
    doc.AddDictionaryChannel(300, "Lap Time");
    doc.SetChanx(kLap + 8, 300);
    doc.SetChanx(kGain + 8, 300);
}

} // namespace

TEST(DeviceConfigTree, ReportedConflictsAreShownOnceDuringTheBuildThenCleared)
{
    TreeDocument doc;
    ConfigureDoubleWriter(doc);
    Tree tree(doc, 0);
    tree.SetReportConflicts(true);
    kvrtest::ScriptedPrompts prompts;
    // The answer has to be queued before the query, as the prompt appears while that query is
    // running.
    prompts.Then(IDOK);
    tree.GetRootSystems();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    const PromptRequest& shown = prompts.Last();
    EXPECT_EQ(shown.Caption, "Incorrectly Configured Channels");
    EXPECT_EQ(shown.Text,
              "These channels are incorrectly configured to retrieve their values from multiple inputs:\n"
              "Lap Time\n\t- Lap Time & Number:Lap time\n\t- Lap Gain/Loss:Running difference\n\n"
              "Please ensure all channels have only one valid input.");
    // Messages are cleared after being shown by the build, so a caller can't collect them here
    // afterwards.
    EXPECT_FALSE(tree.HasMessages());
    tree.GetRootSystems();
    EXPECT_EQ(prompts.Asked().size(), 1u);
}

TEST(DeviceConfigTree, CollectedConflictsStayForTheCallerWithoutReporting)
{
    TreeDocument doc;
    ConfigureDoubleWriter(doc);
    Tree tree(doc, 0);
    tree.SetCollectConflicts(true);
    tree.GetRootSystems(); // a prompt here would fail the test
    EXPECT_TRUE(tree.HasMessages());
    // One channel name, two writers and the empty closing line.
    EXPECT_EQ(tree.GetMessages().size(), 4u);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // Returns true when there were conflicts to show, and it shows them even though reporting is
    // off.
    EXPECT_TRUE(tree.CheckMultipleInputs());
    EXPECT_TRUE(tree.HasMessages()); // showing does not clear
    tree.ClearMessages();
    EXPECT_FALSE(tree.CheckMultipleInputs());
    // With the messages cleared, the second check had nothing to show and raised no further
    // prompt.
    EXPECT_EQ(prompts.Asked().size(), 1u);
}
