#include "config/memo_message_seam.h"
#include "config/tree/channel_source_test.h"
#include "config/tree/function_sections.h"
#include "tests/config/tree/tree_test_support.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace treetest;

namespace {

constexpr std::int64_t kConstants = 692132;
constexpr std::int64_t kCanRx = 577208;
constexpr std::int64_t kCanTx = 577232;
constexpr std::int64_t kCanUse = 577256;

// Records the memo messages shown while it is installed.
class RecordedMemos : public IMemoMessageSeam {
public:
    RecordedMemos() : m_previous(SetMemoMessageSeam(this)) {}
    ~RecordedMemos() override { SetMemoMessageSeam(m_previous); }
    void ShowMemoMessage(const MemoMessage& message) override { Shown.push_back(message); }
    std::vector<MemoMessage> Shown;

private:
    IMemoMessageSeam* m_previous;
};

} // namespace

TEST(ConnectionsGroup, CanBusStatisticsAreOutputsOfTheGroup)
{
    {
        TreeDocument doc;
        doc.SetChanx(kCanUse + 4 * 2, 70);
        Tree tree(doc, 0);
        const System* connections = FindSystem(tree, "Connections");
        ASSERT_NE(connections, nullptr);
        EXPECT_EQ(connections->GetFlags(), 8);
        EXPECT_EQ(DescribeChannels(*connections), std::vector<std::string>{"out:CAN Bus 2 Utilization=70"});
    }
    {
        TreeDocument doc;
        for (int bus = 0; bus < 6; ++bus) {
            doc.SetChanx(kCanRx + 4 * bus, static_cast<std::int16_t>(80 + bus));
            doc.SetChanx(kCanTx + 4 * bus, static_cast<std::int16_t>(90 + bus));
            doc.SetChanx(kCanUse + 4 * bus, static_cast<std::int16_t>(100 + bus));
        }
        Tree tree(doc, 0);
        const auto lines = DescribeChannels(*FindSystem(tree, "Connections"));
        ASSERT_EQ(lines.size(), 18u);
        EXPECT_EQ(lines.front(), "out:CAN Bus 0 RX Error Count=80");
        EXPECT_EQ(lines.back(), "out:CAN Bus 5 Utilization=105");
        EXPECT_NE(std::find(lines.begin(), lines.end(), "out:CAN Bus 3 TX Error Count=93"), lines.end());
    }
    // One channel as the receive error count of buses 0 and 1.
    for (const bool collect : {true, false}) {
        TreeDocument doc;
        doc.SetChanx(kCanRx, 75);
        doc.SetChanx(kCanRx + 4, 75);
        Tree tree(doc, 0);
        tree.SetCollectConflicts(collect);
        const auto lines = DescribeChannels(*FindSystem(tree, "Connections"));
        if (collect) {
            EXPECT_EQ(lines, std::vector<std::string>{"out:CAN Bus 0 RX Error Count=75"});
            EXPECT_EQ(tree.GetMessages(), (std::vector<std::string>{"Undefined - 75", "\t- :CAN Bus 0 RX Error Count",
                                                                    "\t- :CAN Bus 1 RX Error Count", ""}));
        } else {
            EXPECT_EQ(lines, (std::vector<std::string>{"out:CAN Bus 0 RX Error Count=75",
                                                       "out:CAN Bus 1 RX Error Count=75"}));
            EXPECT_FALSE(tree.HasMessages());
        }
    }
}

TEST(ConstantsSystem, OneOutputPerConstantChannel)
{
    struct Case {
        std::vector<int> Entries;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {{}, {}},
        {{29}, {"out:Constant 30=129"}},
        {{0, 39}, {"out:Constant 1=100", "out:Constant 40=139"}},
    };
    for (const Case& c : cases) {
        TreeDocument doc;
        for (int entry : c.Entries)
            doc.SetChanx(kConstants + 12 * entry, static_cast<std::int16_t>(100 + entry), 1);
        doc.SetChanx(kConstants + 12 * 40, 200); // past the block
        Tree tree(doc, 0);
        const System* constants = FindSystem(tree, "Calculations|Constants");
        if (c.Lines.empty()) {
            EXPECT_EQ(constants, nullptr);
            continue;
        }
        ASSERT_NE(constants, nullptr);
        EXPECT_EQ(constants->GetFlags(), 40);
        EXPECT_EQ(constants->GetType(), 53);
        EXPECT_EQ(DescribeChannels(*constants), c.Lines);
        // The last of the calculations.
        EXPECT_EQ(FindSystem(tree, "Calculations")->GetChildren().back().get(), constants);
    }
}

TEST(ConstantsSystem, OneChannelInTwoEntries)
{
    for (const bool collect : {true, false}) {
        TreeDocument doc;
        doc.AddDictionaryChannel(77, "Fuel Density");
        doc.SetChanx(kConstants, 77);
        doc.SetChanx(kConstants + 12, 77);
        Tree tree(doc, 0);
        tree.SetCollectConflicts(collect);
        const System* constants = FindSystem(tree, "Calculations|Constants");
        ASSERT_NE(constants, nullptr);
        EXPECT_EQ(tree.FindChannelById(77)->GetSource(), constants);
        if (collect) {
            EXPECT_EQ(DescribeChannels(*constants), std::vector<std::string>{"out:Constant 1=77"});
            EXPECT_EQ(tree.GetMessages(), (std::vector<std::string>{"Fuel Density", "\t- Constants:Constant 1",
                                                                    "\t- Constants:Constant 2", ""}));
        } else {
            EXPECT_EQ(DescribeChannels(*constants),
                      (std::vector<std::string>{"out:Constant 1=77", "out:Constant 2=77"}));
        }
    }
}

TEST(MultipleInputs, MessageWindowListsEveryConflict)
{
    RecordedMemos memos;
    {
        TreeDocument doc;
        Tree tree(doc, 0);
        tree.GetRootSystems();
        EXPECT_FALSE(tree.CheckMultipleInputs());
        EXPECT_TRUE(memos.Shown.empty());
    }
    TreeDocument doc;
    doc.SetChanx(kConstants, 77);
    doc.SetChanx(kConstants + 12, 77);
    doc.SetChanx(kConstants + 24, 78);
    doc.SetChanx(kCanUse, 78);
    Tree tree(doc, 0);
    tree.SetCollectConflicts(true);
    tree.GetRootSystems();
    ASSERT_TRUE(tree.CheckMultipleInputs());
    ASSERT_EQ(memos.Shown.size(), 1u);
    const MemoMessage& shown = memos.Shown.front();
    EXPECT_EQ(shown.Caption, "Incorrectly Configured Channels");
    EXPECT_EQ(shown.TopText, "These channels are incorrectly configured to retrieve their values from multiple inputs:");
    EXPECT_EQ(shown.BottomText, "Please ensure all channels have only one valid input.");
    // Four lines per conflict, in the order the outputs were added: the
    // utilisation channel (Connections) comes before the constants.
    EXPECT_EQ(shown.Lines, (std::vector<std::string>{"Undefined - 77", "\t- Constants:Constant 1",
                                                     "\t- Constants:Constant 2", "", "Undefined - 78",
                                                     "\t- :CAN Bus 0 Utilization", "\t- Constants:Constant 3", ""}));
    // Shown again until the lines are cleared.
    EXPECT_TRUE(tree.HasMessages());
    tree.ClearMessages();
    EXPECT_FALSE(tree.CheckMultipleInputs());
    EXPECT_EQ(memos.Shown.size(), 1u);
}

TEST(MultipleInputs, WithoutAWindowTheMessageGoesToAMessageBox)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    TreeDocument doc;
    doc.SetChanx(kConstants, 77);
    doc.SetChanx(kConstants + 12, 77);
    Tree tree(doc, 0);
    tree.SetCollectConflicts(true);
    tree.GetRootSystems();
    EXPECT_TRUE(tree.CheckMultipleInputs());
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Asked().front().Caption, QStringLiteral("Incorrectly Configured Channels"));
    EXPECT_TRUE(prompts.Asked().front().Text.contains(QStringLiteral("\t- Constants:Constant 2")));
}

// Nodes made by hand: every combination of source, users, index and flags.
TEST(ChannelSources, StatusBitsOfChannelNodes)
{
    System generator("Generator", 1, nullptr, nullptr);
    System reader("Reader", 2, nullptr, nullptr);
    System telemetry("Telemetry", 3, nullptr, nullptr);
    telemetry.SetFlags(tree_flags::kSystemTelemetry);
    struct NodeCase {
        bool Source;
        bool Read;
        bool ReadByTelemetry;
        std::uint16_t X;
        std::int32_t Flags;
    };
    struct Case {
        const char* What;
        std::vector<NodeCase> Nodes;
        bool TelemetryDevice;
        std::int32_t Result;
    };
    const NodeCase indexed{true, true, false, 5, 0};
    const NodeCase logged{true, false, false, 0, tree_flags::kChannelLogged};
    const NodeCase telemetered{true, false, true, 6, 0};
    const NodeCase unsourced{false, true, false, 7, 0};
    const NodeCase unindexed{true, false, false, 0, tree_flags::kChannel32Bit};
    const Case cases[] = {
        {"all generated, indexed or logged", {indexed, logged}, false, 0},
        {"telemetry only", {indexed, logged, telemetered}, false, 2},
        {"telemetry with a telemetry device", {indexed, telemetered}, true, 0},
        {"a channel read without a source", {indexed, telemetered, unsourced}, false, 3},
        {"a generated channel without index or logging", {indexed, telemetered, unindexed}, false, 6},
        {"read without source and telemetry, no index", {{false, false, true, 0, 0}}, false, 3},
        {"neither source nor users, no index", {{false, false, false, 0, 0}}, false, 4},
    };
    for (const Case& c : cases) {
        std::vector<CHANX> records(c.Nodes.size());
        std::vector<std::unique_ptr<Channel>> nodes;
        CChannelSourceTest<Dev_WFT> test(c.TelemetryDevice);
        for (std::size_t i = 0; i < c.Nodes.size(); ++i) {
            const NodeCase& wanted = c.Nodes[i];
            records[i].ID = static_cast<std::int16_t>(10 + i);
            records[i].X = static_cast<std::int16_t>(wanted.X);
            nodes.push_back(std::make_unique<Channel>(nullptr, &records[i]));
            Channel& node = *nodes.back();
            node.SetFlags(wanted.Flags);
            if (wanted.Source)
                generator.AddOutput(&node, "out " + std::to_string(i));
            if (wanted.Read)
                reader.AddInput(&node, "in");
            if (wanted.ReadByTelemetry)
                telemetry.AddInput(&node, "in");
            test.Apply(node);
        }
        EXPECT_EQ(test.GetResult(), c.Result) << c.What;
    }
}

TEST(ChannelSources, CheckOverABuiltTree)
{
    TreeDocument doc;
    doc.SetChanx(kConstants, 50, 9);           // generated, indexed
    doc.SetChanx(kConstants + 12, 51);         // generated, no index
    // A device input pin reading a reference channel nobody generates.
    doc.SetInt16(704404 + 4, 1);
    doc.SetInt16(704404 + 10, 1);
    doc.SetChanx(704404 + 232, 52, 3);
    Tree tree(doc, 0);
    EXPECT_EQ(tree.CheckChannelSources(), 1 | 4);
    EXPECT_TRUE(tree.IsBuilt());
    TreeDocument clean;
    clean.SetChanx(kConstants, 50, 9);
    Tree cleanTree(clean, 0);
    EXPECT_EQ(cleanTree.CheckChannelSources(), 0);
}

TEST(FunctionsGroup, EmptyBlocksLeaveNoFunctionsGroup)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    EXPECT_EQ(FindSystem(tree, "Functions"), nullptr);
    // Built once: the same list again.
    const auto* roots = &tree.GetRootSystems();
    EXPECT_EQ(&tree.GetRootSystems(), roots);
}

// Counts, bus numbers and types at their extremes; images cut inside the
// connection areas. Nothing may be read or written outside the image.
TEST(ConnectionsGroup, HostileImagesStayInsideTheImage)
{
    for (const std::int16_t value : {std::int16_t{-1}, std::int16_t{32767}, std::int16_t{6}}) {
        TreeDocument doc;
        for (int i = 0; i < 68; ++i) {
            const std::int64_t block = i < 4 ? 20652 + 8052 * i : 52860 + 8044 * (i - 4);
            doc.SetInt16(block, value);
            doc.SetInt16(block + 7686, static_cast<std::int16_t>(i % 2));
            for (int m = 0; m < 16; ++m)
                doc.SetInt16(block + 7688 + 2 * m, value);
            for (int k = 0; k < 256; ++k)
                doc.SetChanx(block + 2 + 30 * k, static_cast<std::int16_t>(1 + (k % 7)));
            if (i >= 4)
                doc.SetInt16(block + 7880, value);
        }
        for (int slot = 0; slot < 8; ++slot) {
            doc.SetInt16(704404 + 12768 * slot + 4, static_cast<std::int16_t>(slot + 3));
            doc.SetInt16(704404 + 12768 * slot + 10, value);
        }
        for (int i = 0; i < 24; ++i)
            doc.SetInt16(654692 + 40 * i + 20, value);
        const std::vector<std::uint8_t> before(doc.GetImage(), doc.GetImage() + doc.GetImageSize());
        Tree tree(doc, 1);
        tree.SetCollectConflicts(true);
        EXPECT_FALSE(tree.GetRootSystems().empty());
        EXPECT_LE(tree.GetChannels().size(), 7u);
        // Every channel's first record has X word 0, so no record changes.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), doc.GetImage()));
    }
    std::mt19937 random(29);
    for (const std::int64_t size : {std::int64_t{20652 + 100}, std::int64_t{52860 + 5000}, std::int64_t{577220},
                                    std::int64_t{692132 + 100}, std::int64_t{704404 + 12768 * 3 + 5}}) {
        ShortImageDocument doc(static_cast<std::int32_t>(size));
        for (auto& byte : doc.Bytes())
            byte = static_cast<std::uint8_t>(random() % 4);
        Tree tree(doc, 1);
        tree.GetRootSystems();
        for (const auto& node : tree.GetChannels())
            EXPECT_TRUE(CTreeImageView(doc.Bytes().data(), size).Contains(node->GetRecord(), 4)) << size;
    }
}

TEST(FunctionsGroup, SettingsGettersPointAtTheirBlocks)
{
    ExpectSettingsGetters({
        {&GetConstantsSettings, 692132},     {&GetAuxOutputSettings, 654692},
        {&GetAlarmSettings, 595374},         {&GetShiftLightSettings, 637768},
        {&GetPidSettings, 692812},           {&GetEngineLogSettings, 627068},
        {&GetPreserveSettings, 694970},      {&GetDiagnosticLogSettings, 693468},
        {&GetBitCombineSettings, 698772},    {&GetShiftLightModuleSettings, 700128},
        {&GetPanelStudioChannelSettings, 806552},
    });
}

TEST(FunctionsGroup, RootsComeInBuildOrder)
{
    TreeDocument doc;
    doc.SetChanx(kCanRx, 81, 1);
    doc.SetChanx(kConstants, 82, 1);
    doc.SetChanx(595374 + 11618, 81); // the alarms' acknowledge button reads the CAN channel
    Tree tree(doc, 0);
    std::vector<std::string> names;
    for (const auto& root : tree.GetRootSystems())
        names.push_back(root->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Connections", "Calculations", "Functions"}));
    EXPECT_EQ(FindSystem(tree, "Functions")->GetType(), 54);
    EXPECT_EQ(FindSystem(tree, "Functions")->GetFlags(), 0);
    EXPECT_EQ(tree.FindChannelById(81)->GetSource(), FindSystem(tree, "Connections"));
    EXPECT_EQ(tree.CheckChannelSources(), 0);
}
