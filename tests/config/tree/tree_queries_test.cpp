/*
 * Checks the questions a finished tree answers: which system generates a channel, and whether some
 * system carries given flags. Both queries build the tree on first use, so the tests fill the
 * image beforehand and watch IsBuilt change. A subclass swaps in its own function systems to place
 * flags two levels below a root.
 */
#include "tests/config/tree/tree_test_support.h"

#include "config/tree/calc_sections.h"

#include <gtest/gtest.h>

using namespace treetest;

namespace {

constexpr std::int64_t kLap = calc_sections::kLapTimeNumberOffset;

// Adds "Functions" > "Outer" (flags 4) > "Inner" (flags 2 | 128) instead of
// the image's function blocks, so that a flag only sits two levels down.
class NestedFlagsTree : public Tree {
public:
    using Tree::Tree;
    // Runs during the build, which must not start in the base constructor: this override and the
    // records member exist only once the whole object is constructed.
    void BuildFunctionSystems(System* functions) override
    {
        System* outer = CreateSystem("Outer", 90, functions);
        outer->SetFlags(4);
        System* inner = CreateSystem("Inner", 91, outer);
        inner->SetFlags(2 | 128);
        records.push_back(std::make_unique<CHANX>(CHANX{500, 0}));
        inner->AddOutput(GetChannel(records.back().get()), "Value");
        // The inner system is finished before the one that holds it.
        FinishSystem(inner);
        FinishSystem(outer);
    }
    std::vector<std::unique_ptr<CHANX>> records;
};

} // namespace

TEST(TreeQueries, SourceTextIsThePathAndOutputRoleOfTheGeneratingSystem)
{
    TreeDocument doc;
    doc.SetChanx(kLap + 8, 300);         // lap time output
    doc.SetChanx(kLap + 134, 301);       // laptimer 1 lap count
    doc.SetChanx(kLap + 538, 302);       // beacon point generator: read only
    Tree tree(doc, 0);

    struct Case {
        std::int16_t id;
        bool found;
        const char* text;
    };
    // 302 is read but not generated and 303 is nowhere in the image; both give the same answer.
    for (const Case& c : {Case{300, true, "Lap Time & Number Lap time"},
                          Case{301, true, "Lap Time & Number Laptimer 1 Lap count"},
                          Case{302, false, "none"}, Case{303, false, "none"}}) {
        // Shows that the tree's query replaces the old text with "none" when it finds nothing. The
        // node's own query, tested next, leaves the text as it was.
        std::string text = "previous";
        EXPECT_EQ(tree.GetChannelSourceText(c.id, text), c.found) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
}

TEST(TreeQueries, NodeWithoutSourceLeavesTheTextAlone)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    CHANX record{77, 0};
    // Made directly and not through the tree, so no system has become its source.
    Channel node(&tree, &record);
    std::string text = "kept";
    EXPECT_FALSE(node.GetSourceText(text));
    EXPECT_EQ(text, "kept");
}

TEST(TreeQueries, ChannelSourceTextBuildsTheTreeFirst)
{
    TreeDocument doc;
    doc.SetChanx(kLap + 8, 300);
    Tree tree(doc, 0);
    ASSERT_FALSE(tree.IsBuilt());
    std::string text;
    EXPECT_TRUE(tree.GetChannelSourceText(300, text));
    EXPECT_TRUE(tree.IsBuilt());
}

TEST(TreeQueries, SystemFlagsAreFoundAtAnyDepthAndNeedEveryBitOfTheMask)
{
    TreeDocument doc;
    doc.SetChanx(kLap + 8, 300); // gives the "Calculations" root (flags 64)
    NestedFlagsTree tree(doc, 0);
    ASSERT_FALSE(tree.IsBuilt());
    struct Case {
        std::int32_t mask;
        bool found;
    };
    // The bits must sit together on one system. 2 | 128 is found on "Inner", but 2 | 4 is not,
    // because "Inner" has the 2 and "Outer" the 4.
    for (const Case& c : {Case{64, true}, Case{4, true}, Case{2, true}, Case{2 | 128, true},
                          Case{2 | 4, false}, Case{64 | 2, false}, Case{8, false}, Case{256, false}})
        EXPECT_EQ(tree.HasSystemWithFlags(c.mask), c.found) << c.mask;
    EXPECT_TRUE(tree.IsBuilt());
}

TEST(TreeQueries, EmptyTreeHasNoSystemWithFlags)
{
    TreeDocument doc;
    Tree tree(doc, 0);
    // A mask of 0 asks for no bit, so any system would match; false means that there is none.
    EXPECT_FALSE(tree.HasSystemWithFlags(0));
    EXPECT_FALSE(tree.HasSystemWithFlags(64));
}
