// The tree of an image whose every word holds a small value (every count
// high, every channel field naming one of 300 channels) stays what it was
// when the golden digests were made: each system with its roles in order,
// each channel with its source and its consumers in order, and the
// conflict lines, and the image with the index words the build wrote (see
// tests/support/golden_files.h).
#include "tests/config/tree/tree_test_support.h"
#include "tests/support/golden_files.h"

#include <gtest/gtest.h>

#include <string>

using namespace treetest;

namespace {

void Describe(const System& system, std::string& text)
{
    text += "system " + system.GetPath() + " | " + system.GetName() + " type " + std::to_string(system.GetType()) +
            " flags " + std::to_string(system.GetFlags()) + "\n";
    for (const std::string& line : DescribeChannels(system))
        text += "  " + line + "\n";
    for (const auto& child : system.GetChildren())
        Describe(*child, text);
}

std::string DescribeTree(Tree& tree)
{
    std::string text;
    for (const auto& root : tree.GetRootSystems())
        Describe(*root, text);
    for (const auto& node : tree.GetChannels()) {
        text += "channel " + std::to_string(node->GetChannelId()) + " flags " + std::to_string(node->GetFlags());
        text += " source " + (node->GetSource() != nullptr ? node->GetSource()->GetPath() : std::string("none"));
        for (const System* consumer : node->GetConsumers())
            text += " <" + consumer->GetPath() + ">";
        text += "\n";
    }
    for (const std::string& line : tree.GetMessages())
        text += "message " + line + "\n";
    return text;
}

} // namespace

TEST(ConfigTreeGolden, TreeOfAFilledImageKeepsItsShape)
{
    TreeDocument document;
    for (std::int64_t word = 0; 2 * word + 1 < document.GetImageSize(); ++word) {
        const auto scrambled = static_cast<std::uint32_t>(word) * 2654435761u;
        document.SetInt16(2 * word, static_cast<std::int16_t>(1 + (scrambled >> 16) % 300));
    }
    for (const std::int32_t value : {0, 1}) {
        SCOPED_TRACE(value);
        Tree tree(document, value);
        tree.SetCollectConflicts(true);
        const std::string text = DescribeTree(tree);
        EXPECT_GT(tree.GetChannels().size(), 250u);
        const QString golden = QStringLiteral("tests/config/tree/golden");
        kvrtest::ExpectGoldenDigest(golden, "filled-image-" + std::to_string(value) + ".tree.sha256", text);
        // The build writes the channel index words of the records it reads.
        kvrtest::ExpectGoldenDigest(golden, "filled-image-" + std::to_string(value) + ".image.sha256",
                                    std::string(reinterpret_cast<const char*>(document.GetImage()),
                                                static_cast<std::size_t>(document.GetImageSize())));
    }
}
