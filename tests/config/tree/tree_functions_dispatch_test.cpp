/*
 * Builds device trees over synthetic images and checks which blocks come out under "Functions", in
 * what order, and how far their records are walked. A test writes its bytes into a document first
 * and then makes a tree over it; asking that tree for its root systems gives the result to
 * compare. One test compares the whole tree as indented text, the others mostly compare block
 * names or entry counts. The fill and size cases share one expected list of names, from which the
 * last entry is dropped where Panel Studio must be missing.
 */
#include "tests/config/tree/tree_test_support.h"

#include "channels/references/image_sections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace treetest;
using namespace image_sections;

namespace {

// Byte offsets of the two blocks that both show up as "Telemetry". The second one is 7720 bytes
// long, so it ends at 569000 + 7720 = 576720, which the short-image cases use as their boundary.
constexpr std::int64_t kTelemetry1 = 567678;
constexpr std::int64_t kTelemetry2 = 569000;

// A system and everything below it as text: "<name> [<type>]" (with
// " flags=<n>" when set), then its channel lines, then its children, each
// level indented by two more blanks.
template <class Dev>
void DumpSystem(const RQVSystem<Dev>& system, int depth, std::ostringstream& out)
{
    // Two blanks per level: a system at depth 2 starts after four blanks, and its channel lines
    // after six.
    const std::string indent(static_cast<std::size_t>(2 * depth), ' ');
    out << indent << system.GetName() << " [" << system.GetType() << "]";
    // Zero flags are left out, so an expected line without a suffix also asserts that the system
    // has no flags.
    if (system.GetFlags() != 0)
        out << " flags=" << system.GetFlags();
    out << "\n";
    // Outputs come before inputs and both follow their container's role order, so the text does
    // not depend on the order in which roles were added.
    for (const auto& [role, node] : system.GetOutputs())
        out << indent << "  out:" << role << "=" << node->GetChannelId() << "\n";
    for (const auto& [role, node] : system.GetInputs())
        out << indent << "  in:" << role << "=" << node->GetChannelId() << "\n";
    // Children are printed in stored order, without sorting. That is what lets the dump prove the
    // dispatch order.
    for (const auto& child : system.GetChildren())
        DumpSystem(*child, depth + 1, out);
}

// Takes the tree by non-const reference because a tree is not built by its constructor; asking for
// the roots is what brings the systems into being.
template <class Dev>
std::string DumpTree(CDeviceConfigTree<Dev>& tree)
{
    std::ostringstream out;
    for (const auto& root : tree.GetRootSystems())
        DumpSystem(*root, 0, out);
    return out.str();
}

// Names are kept as they come, duplicates included, so the two Telemetry blocks give two entries.
// A missing "Functions" root and one without children both give an empty list.
template <class Dev>
std::vector<std::string> FunctionBlockNames(CDeviceConfigTree<Dev>& tree)
{
    std::vector<std::string> names;
    for (const auto& root : tree.GetRootSystems())
        if (root->GetName() == "Functions")
            for (const auto& block : root->GetChildren())
                names.push_back(block->GetName());
    return names;
}

// In dispatch order. Two positions matter to the tests: index 6 is the second Telemetry block, and
// Panel Studio must stay last because the cases without it use pop_back.
const std::vector<std::string> kAllBlocks = {
    "Logging",           "Display",         "Alarms",          "Shift Lights",
    "PID Control",       "Telemetry",       "Telemetry",       "Engine Logs",
    "Preserve Channels", "Diagnostic Logs", "Bit Combines",    "Shift Light Modules",
    "Panel Studio"};

// The function blocks under "Functions" for every device kind.
std::vector<std::vector<std::string>> BlockNamesOfEveryKind(CDeviceConfig& doc)
{
    // The four trees share one document, and a build writes channel index words into the image, so
    // a later kind may read an image that an earlier one has already touched. The block names must
    // come out the same regardless.
    CDeviceConfigTree<Dev_WFT> wft(doc, 0);
    CDeviceConfigTree<Dev_RQV3> rqv(doc, 0);
    CDeviceConfigTree<Dev_NQV3> nqv(doc, 0);
    CDeviceConfigTree<Dev_HQV3> hqv(doc, 0);
    return {FunctionBlockNames(wft), FunctionBlockNames(rqv), FunctionBlockNames(nqv), FunctionBlockNames(hqv)};
}

} // namespace

TEST(FunctionsGroup, WholeTreeShowsTheThirteenBlocksInDispatchOrder)
{
    TreeDocument doc;
    // Set in reverse dispatch order: the order comes from the dispatch.
    doc.SetInt16(kPanelStudio, 1);
    doc.SetInt16(kPanelStudio + 8, 1);
    // Items start 16 bytes into the block and take 8 bytes each: the kind word of the first is at
    // 16 and its channel at 20.
    doc.SetInt16(kPanelStudio + 16, 3);
    doc.SetChanx(kPanelStudio + 20, 613);
    doc.SetInt16(kShiftLightModules, 1);
    doc.SetChanx(kShiftLightModules + 4, 612);
    doc.SetInt16(kBitCombine + 1152, 1);
    doc.SetChanx(kBitCombine + 64, 611);
    doc.SetChanx(kDiagnosticLogs + 1474, 610);
    doc.SetChanx(kPreserved + 86, 609);
    doc.SetChanx(kEngineLogs + 698, 608);
    doc.SetInt16(kTelemetry2 + 104, 1);
    doc.SetInt16(kTelemetry2 + 202, 1);
    // The first entry starts at 200 with a head of 20 bytes, so its first record, and with it the
    // channel, lies at 220.
    doc.SetChanx(kTelemetry2 + 220, 607);
    doc.SetChanx(kTelemetry1, 606);
    doc.SetChanx(kPidControllers + 86, 605);
    doc.SetChanx(kShiftLights, 604);
    doc.SetChanx(kAlarms + 11618, 603);
    doc.SetChanx(kDisplay + 17862, 602);
    doc.SetChanx(kLogging + 19828, 601);
    Tree tree(doc, 0);
    // The numbers in brackets are system types. They do not rise along the list (70, 86, 89, then
    // 72), so sorting the blocks by type would fail here. No channel is in the dictionary, which
    // is why the PID entry carries "Undefined - 605" in its name.
    EXPECT_EQ(DumpTree(tree), "Functions [54]\n"
                              "  Logging [55] flags=4\n"
                              "    out:Time remaining=601\n"
                              "  Display [60]\n"
                              "    Buttons [61]\n"
                              "      in:page up=602\n"
                              "  Alarms [65]\n"
                              "    in:Acknowledge button=603\n"
                              "  Shift Lights [67]\n"
                              "    in:Input RPM=604\n"
                              "  PID Control [70]\n"
                              "    1. Undefined - 605 [71]\n"
                              "      out:Output=605\n"
                              "  Telemetry [86] flags=2\n"
                              "    Real Time [87] flags=2\n"
                              "      in:Item 1=606\n"
                              "  Telemetry [89] flags=2\n"
                              "    Real Time [90] flags=2\n"
                              "      in:Channel 1=607\n"
                              "  Engine Logs [72]\n"
                              "    Engine Log 1 [73]\n"
                              "      in:Input RPM=608\n"
                              "  Preserve Channels [75]\n"
                              "    Preserve 1 [76]\n"
                              "      in:Preserve channel=609\n"
                              "  Diagnostic Logs [77]\n"
                              "    in:Input RPM=610\n"
                              "  Bit Combines [79]\n"
                              "    Bit Combine 1 [80]\n"
                              "      out:Output Channel=611\n"
                              "  Shift Light Modules [81]\n"
                              "    Shift Light Module 1 [82]\n"
                              "      in:Brightness=612\n"
                              "  Panel Studio [91]\n"
                              "    Channels [92]\n"
                              "      in:Channel 1=613\n");
}

TEST(FunctionsGroup, BlocksThatAddNothingLeaveNoGap)
{
    TreeDocument doc;
    // The same channel gives a Panel Studio block in the whole-tree test, where the words at 0, 8
    // and 16 are set too. Here they stay zero.
    doc.SetChanx(kPanelStudio + 20, 500); // no message mark: nothing
    doc.SetChanx(kAlarms + 11622, 501);
    doc.SetChanx(kPreserved + 86, 502);
    Tree tree(doc, 0);
    EXPECT_EQ(FunctionBlockNames(tree), (std::vector<std::string>{"Alarms", "Preserve Channels"}));
}

// Images of one byte everywhere: every stored count at a large value, every
// channel id the same. The walks stay inside their areas whatever the counts.
TEST(FunctionsGroup, ImagesOfOneByteEverywhereStayInsideTheirAreas)
{
    struct FillCase {
        std::uint8_t fill;
        std::vector<std::string> blocks;
    };
    std::vector<std::string> noPanel = kAllBlocks;
    noPanel.pop_back(); // item kind 15 carries no channel
    // Two equal bytes make each 16-bit word: 0x03 gives 0x0303 = 771 and 0x7F gives 0x7F7F =
    // 32639, both positive and so usable as channel ids. 0xFF gives -1, which is no channel, so
    // that case ends up as empty as the zeroed image.
    const std::vector<FillCase> cases = {
        {0x00, {}},
        {0x03, kAllBlocks}, // ids and counts 771, Panel Studio items of kind 3
        {0x7F, noPanel},    // counts 32639
        {0xFF, {}},         // counts 65535 and -1, ids -1: nothing is set
    };
    for (const FillCase& c : cases) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.fill));
        TreeDocument doc;
        doc.WriteImage().Fill(0, kImageSize, c.fill);
        for (const auto& names : BlockNamesOfEveryKind(doc))
            EXPECT_EQ(names, c.blocks);
    }
}

TEST(FunctionsGroup, LargeStoredCountsAreWalkedToTheEndOfTheirBlock)
{
    TreeDocument doc;
    doc.WriteImage().Fill(0, kImageSize, 0x03);
    Tree tree(doc, 0);
    const System* functions = FindSystem(tree, "Functions");
    ASSERT_NE(functions, nullptr);
    // Must hold before the index 6 below is used.
    ASSERT_EQ(functions->GetChildren().size(), kAllBlocks.size());
    // Telemetry: 771 records of the first entry, then the second entry's
    // records up to the block's end.
    const System* telemetry2 = functions->GetChildren()[6].get();
    // Both Telemetry blocks have the same name, so a search by name would stop at the first. The
    // index picks the second and the type confirms it.
    ASSERT_EQ(telemetry2->GetType(), 89);
    // The block has a 200-byte head, each entry a 20-byte head, and each record 8 bytes. 7720 -
    // 200 - 20 - 6168 - 20 leaves 1312 bytes, room for 164 records, so 771 + 164 = 935 inputs are
    // expected. They all name channel 771, but inputs keep repeated channels, so the size counts
    // the records walked.
    constexpr std::int64_t kSecondEntryRecords = (7720 - 200 - 20 - 771 * 8 - 20) / 8;
    EXPECT_EQ(telemetry2->GetChildren().front()->GetInputs().size(),
              static_cast<std::size_t>(771 + kSecondEntryRecords));
    // Panel Studio items of the first message up to the block's (and the image's) end.
    const System* panel = FindSystem(tree, "Functions|Panel Studio|Channels");
    ASSERT_NE(panel, nullptr);
    // The 16 bytes before the first item are taken off, and the rest is divided by the 8 bytes of
    // an item; the stored count plays no part in the expected value.
    EXPECT_EQ(panel->GetInputs().size(), static_cast<std::size_t>((kPanelStudioBytes - 16) / 8));
    // The stored words say 771 here as well, so 16 and 2 are the limits of the blocks themselves.
    EXPECT_EQ(FindSystem(tree, "Functions|Bit Combines")->GetChildren().size(), 16u);
    EXPECT_EQ(FindSystem(tree, "Functions|Shift Light Modules")->GetChildren().size(), 2u);
}

TEST(FunctionsGroup, ImageShorterThanABlockLeavesThatBlockOut)
{
    struct ShortCase {
        std::int32_t size;
        std::vector<std::string> blocks;
    };
    std::vector<std::string> noPanel = kAllBlocks;
    noPanel.pop_back();
    // A block needs its full length inside the image. One byte short of 576720 loses the second
    // Telemetry block and exactly 576720 keeps it. Panel Studio reaches the image's last byte, so
    // taking one byte off a full image removes that block alone.
    const std::vector<ShortCase> cases = {
        {static_cast<std::int32_t>(kImageSize) - 1, noPanel},
        {static_cast<std::int32_t>(kTelemetry2 + 7719), {"Telemetry"}},
        {static_cast<std::int32_t>(kTelemetry2 + 7720), {"Telemetry", "Telemetry"}},
        {100, {}},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.size);
        ShortImageDocument doc(c.size);
        // Fills the document's own short buffer, which its image getters hand out.
        std::memset(doc.Bytes().data(), 0x03, doc.Bytes().size());
        Tree tree(doc, 0);
        EXPECT_EQ(FunctionBlockNames(tree), c.blocks);
    }
}
