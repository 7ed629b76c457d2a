/*
 * Hand-writes instruction words and expressions, builds a config tree over them and checks what
 * "Calculations|Advanced Maths" lists. Outputs come from the document's expression list, inputs
 * from the load instructions in the image's code area. MathsDocument holds both halves and is
 * filled before the tree is queried. Channel nodes keep pointers into the image and the expression
 * list, so the document must outlive the tree, and the build can write channel indices back into
 * the image. The last two tests overwrite the whole image and check that the build stays inside
 * its areas.
 */
#include "tests/config/document/document_test_support.h"
#include "tests/config/tree/tree_test_support.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_item_sections.h"
#include "maths/math_expression.h"
#include "maths/maths_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace treetest;
using namespace calc_sections;

namespace {

// Opcodes narrowed to the 16-bit words of the code area, so that they can stand in one word list
// with channel ids.
constexpr std::int16_t kLoad = static_cast<std::int16_t>(ADVMATHS_OP::LOADCHAN);
constexpr std::int16_t kStore = static_cast<std::int16_t>(ADVMATHS_OP::STORECHAN);
constexpr std::int16_t kAdd = static_cast<std::int16_t>(ADVMATHS_OP::ADD);
constexpr std::int16_t kStop = static_cast<std::int16_t>(ADVMATHS_OP::STOP);

// A KVR logger document with its own dictionary and expression list, whose
// code area is written word by word.
class MathsDocument {
public:
    // WriteImage has to come before the first Image() call, which edits through the handle it
    // returns. The code area is then zeroed, so a test that writes no code starts from known
    // words.
    MathsDocument()
    {
        doctest_support::QuietChannelFilers();
        m_document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        m_document->SetChannelListFiler(new CChannelListFiler(nullptr), true);
        m_image = m_document->WriteImage();
        std::fill_n(Image() + kAdvancedMathsOffset, kAdvancedMathsBytes, std::uint8_t{0});
    }

    CDeviceConfigT<Dev_WFT>& Document() { return *m_document; }
    // Held for the document's life, so every write through it is inside the hold.
    std::uint8_t* Image()
    {
        std::uint8_t* bytes = nullptr;
        m_image.Edit([&](std::span<std::uint8_t> image) { bytes = image.data(); });
        return bytes;
    }

    void AddChannel(std::int16_t id, const std::string& name)
    {
        CHANNEL_LIST_ENTRY entry{};
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        m_document->GetChannelList()->AddChannel(entry);
    }

    // The position in the list gives the expression its number, counted from 1, so the order of
    // these calls decides the "No n" in the listed names.
    void AddExpression(std::int16_t output)
    {
        CMathExpressionExt<Dev_WFT> expression;
        expression.SetOutputChannel(output);
        m_document->GetMathExpressions().push_back(expression);
    }

    // Words from word index at of the code area on.
    void SetCode(std::size_t at, std::initializer_list<std::int16_t> words)
    {
        for (std::int16_t word : words)
            SetWord(at++, word);
    }
    // Stores the low byte first on any host. For example, -5 is 0xFFFB and goes in as 0xFB, 0xFF.
    void SetWord(std::size_t index, std::int16_t word)
    {
        std::uint8_t* p = Image() + kAdvancedMathsOffset + 2 * index;
        p[0] = static_cast<std::uint8_t>(word & 0xFF);
        p[1] = static_cast<std::uint8_t>((word >> 8) & 0xFF);
    }
    // Reads back unsigned, so a stored -5 would return as 65531.
    std::uint16_t CodeWord(std::size_t index)
    {
        const std::uint8_t* p = Image() + kAdvancedMathsOffset + 2 * index;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }

private:
    // Declared before the image handle because members are destroyed in reverse order: the handle
    // goes first, while its document still exists.
    std::unique_ptr<CDeviceConfigT<Dev_WFT>> m_document;
    // The tests write the image while the document lives.
    CImageWriteHandle m_image;
};

const System* AdvancedMaths(Tree& tree)
{
    return FindSystem(tree, "Calculations|Advanced Maths");
}

} // namespace

TEST(AdvancedMathsSystem, NoExpressionsAndNoCodeGiveNoSystem)
{
    MathsDocument doc;
    Tree tree(&doc.Document(), 0);
    tree.GetRootSystems();
    EXPECT_EQ(AdvancedMaths(tree), nullptr);
}

// Outputs 0 and -3 are not listed but still use up numbers 1 and 4, which is why 41 is No 2 and 42
// is No 5. The "*2" suffix is expected on 41 and 42 but not on 110.
TEST(AdvancedMathsSystem, EveryExpressionCountsAndItsOutputIs32BitExceptTheBeacon)
{
    MathsDocument doc;
    for (std::int16_t output : {0, 41, 110, -3, 42})
        doc.AddExpression(output);
    Tree tree(&doc.Document(), 0);
    const System* maths = AdvancedMaths(tree);
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(maths->GetType(), 52);
    EXPECT_EQ(maths->GetFlags(), 64);
    EXPECT_EQ(DescribeChannels(*maths),
              (std::vector<std::string>{"out: Maths Expression No 2=41*2", "out: Maths Expression No 3=110",
                                        "out: Maths Expression No 5=42*2"}));
    // The output nodes are the expressions' own records.
    const auto second = std::next(doc.Document().GetMathExpressions().begin());
    // Compares addresses, not values: the node refers to the expression in the list, so the list
    // must not move its elements while the tree is in use.
    EXPECT_EQ(tree.FindChannelById(41)->GetRecord(), &second->OutputChannel);
}

// A load or store takes three words (opcode, id, channel index), add and stop take one. The first
// block is therefore 3 + 3 + 1 + 3 + 1 = 11 words, and the second starts at word 11. Channel 7
// takes its role from its first read, which ends in the store to 40, not from the later one stored
// into 41.
TEST(AdvancedMathsSystem, ChannelsTheCodeReadsAreInputsNamedAfterTheChannelTheyAreStoredInto)
{
    MathsDocument doc;
    doc.AddChannel(40, "Oil Temp Corr");
    doc.AddExpression(40);
    doc.AddExpression(41);
    // 7 is read by both expressions; 99 is written to a channel the
    // dictionary lacks; ids 0 and below are no channels.
    doc.SetCode(0, {kLoad, 12, 0, kLoad, 7, 0, kAdd, kStore, 40, 0, kStop});
    doc.SetCode(11, {kLoad, 7, 0, kLoad, 99, 0, kAdd, kLoad, -5, 0, kAdd, kLoad, 0, 0, kAdd, kStore, 41, 0, kStop});
    Tree tree(&doc.Document(), 0);
    const System* maths = AdvancedMaths(tree);
    ASSERT_NE(maths, nullptr);
    // Inputs do not come in reading order: 7 is listed before 12 under the same role, although the
    // code loads 12 first.
    EXPECT_EQ(DescribeChannels(*maths),
              (std::vector<std::string>{"out: Maths Expression No 1=40*2", "out: Maths Expression No 2=41*2",
                                        "in: Maths Expression Channel Not Found=99",
                                        "in: Maths Expression Oil Temp Corr=7",
                                        "in: Maths Expression Oil Temp Corr=12"}));
    const Channel* seven = tree.FindChannelById(7);
    ASSERT_NE(seven, nullptr);
    // Consumers are systems, not reads, so two loads inside Advanced Maths count once.
    EXPECT_EQ(seven->GetConsumers().size(), 1u);
    // The input node is the first read's record in the code area.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(seven->GetRecord()), doc.Image() + kAdvancedMathsOffset + 2 * 4);
    EXPECT_EQ(tree.FindChannelById(-5), nullptr);
    EXPECT_EQ(tree.FindChannelById(0), nullptr);
}

TEST(AdvancedMathsSystem, AReadOfAChannelSeenBeforeTakesItsChannelIndex)
{
    MathsDocument doc;
    doc.AddExpression(40);
    // A table reads channel 12 first, with its channel index.
    const std::int64_t axis = kAuxTablesOffset + 4;
    // Writing the low bytes is enough for 12 and 33, provided that the high bytes are zero.
    doc.Image()[axis] = 12;
    doc.Image()[axis + 2] = 33;
    doc.SetCode(0, {kLoad, 12, 0, kStore, 40, 0, kStop});
    Tree tree(&doc.Document(), 0);
    const Channel* node = tree.FindChannelById(12);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetConsumers().size(), 2u);
    // Word 2 is the index word of the load and was written as 0; the build filled in 33 from the
    // table's record.
    EXPECT_EQ(doc.CodeWord(2), 33u);
    // The store's record is not a node's and keeps its word.
    EXPECT_EQ(doc.CodeWord(5), 0u);
}

TEST(AdvancedMathsSystem, AnOutputWithoutCodeIsListedAlone)
{
    MathsDocument doc;
    doc.AddExpression(45);
    Tree tree(&doc.Document(), 0);
    const System* maths = AdvancedMaths(tree);
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(DescribeChannels(*maths), std::vector<std::string>{"out: Maths Expression No 1=45*2"});
}

// The scan does not end at kStop in word 6 but runs on through the zero words to the end of the
// area. There the last word is a load whose id and index would lie outside, and this discards the
// inputs of the whole area, even the complete load of 12 at its start.
TEST(AdvancedMathsSystem, CodeWhoseLastInstructionIsCutOffByTheAreasEndGivesNoInputs)
{
    MathsDocument doc;
    doc.AddExpression(40);
    doc.SetCode(0, {kLoad, 12, 0, kStore, 40, 0, kStop});
    doc.SetWord(kAdvancedMathsCodeWords - 1, kLoad);
    Tree tree(&doc.Document(), 0);
    const System* maths = AdvancedMaths(tree);
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(DescribeChannels(*maths), std::vector<std::string>{"out: Maths Expression No 1=40*2"});
    EXPECT_EQ(tree.FindChannelById(12), nullptr);
}

// The tree gets the image but no expression list, and code alone does not create the system.
TEST(AdvancedMathsSystem, ATreeWithoutItsDocumentListsNoMaths)
{
    TreeDocument doc;
    const std::int16_t words[] = {kLoad, 12, 0, kStore, 40, 0};
    for (std::size_t i = 0; i < std::size(words); ++i)
        doc.SetInt16(kAdvancedMathsOffset + 2 * static_cast<std::int64_t>(i), words[i]);
    Tree tree(doc, 0);
    EXPECT_TRUE(tree.GetRootSystems().empty());
}

// Images no setup window writes: every channel id set, every mode outside
// its table, code made of channel instructions. The build reads only inside
// each area; under the sanitizers any stray read fails the test.
TEST(CalcItemsOnHostileImages, BuildWithinTheirAreas)
{
    // The two bytes are repeated over the image, so each aligned 16-bit word has the same value:
    // 0x01, 0x01 gives 257, and 0x2D, 0x01 gives 0x012D = 301.
    struct Fill {
        const char* name;
        std::uint8_t low, high;
    };
    const std::vector<Fill> fills = {
        {"ids 0x7F7F", 0x7F, 0x7F}, {"ids 257", 0x01, 0x01}, {"LOADCHAN", 0x2D, 0x01}, {"STORECHAN", 0x2E, 0x01}};
    for (const Fill& fill : fills) {
        SCOPED_TRACE(fill.name);
        MathsDocument doc;
        doc.AddExpression(0x7F7F);
        // Steps by whole words, which relies on an even image size. The expression added above
        // lives outside the image and is not overwritten.
        for (std::size_t i = 0; i < config_image::kImageSize; i += 2) {
            doc.Image()[i] = fill.low;
            doc.Image()[i + 1] = fill.high;
        }
        Tree tree(&doc.Document(), 0);
        const System* calculations = FindSystem(tree, "Calculations");
        ASSERT_NE(calculations, nullptr);
        ASSERT_NE(FindSystem(tree, "Calculations|Tables|3D"), nullptr);
        // With all ids set no record is dropped as empty, so these are the full item counts of
        // Dev_WFT.
        EXPECT_EQ(FindSystem(tree, "Calculations|Tables|3D")->GetChildren().size(), 16u);
        EXPECT_EQ(FindSystem(tree, "Calculations|Tell-tales")->GetChildren().size(), 40u);
        EXPECT_EQ(FindSystem(tree, "Calculations|Channel Maths")->GetChildren().size(), 50u);
        // The mode field holds the same word as everything else, so the 0x01 fill must give the
        // role "mode 257".
        const std::int16_t mode = static_cast<std::int16_t>(fill.low | (fill.high << 8));
        const System* minMax = FindSystem(tree, "Calculations|Min/Max")->GetChildren().front().get();
        EXPECT_EQ(minMax->GetOutputs().begin()->first, "mode " + std::to_string(mode));
        // Every node points into the image or at the expression's record.
        const CTreeImageView image = tree.GetImageView();
        for (const auto& node : tree.GetChannels())
            EXPECT_TRUE(image.Contains(node->GetRecord(), sizeof(CHANX)) ||
                        node->GetRecord() == &doc.Document().GetMathExpressions().front().OutputChannel);
    }
}

TEST(CalcItemsOnHostileImages, RandomBytesBuildWithinTheirAreas)
{
    // The fixed seed makes a failure repeatable. The generator is not restarted between rounds, so
    // the four images differ.
    std::mt19937 random(1234);
    for (int round = 0; round < 4; ++round) {
        MathsDocument doc;
        doc.AddExpression(static_cast<std::int16_t>(random()));
        // About one byte in seven is forced to 0x2D or 0x2E, the low bytes of the channel
        // instructions in the fills above, so that such instructions turn up more often than by
        // pure chance.
        for (std::size_t i = 0; i < config_image::kImageSize; ++i)
            doc.Image()[i] = static_cast<std::uint8_t>(random() % 7 == 0 ? 0x2D + random() % 2 : random());
        Tree tree(&doc.Document(), 0);
        tree.GetRootSystems();
        const CTreeImageView image = tree.GetImageView();
        for (const auto& node : tree.GetChannels()) {
            // The random ids include zero and negative values, and none of these may become a
            // node.
            EXPECT_GT(node->GetChannelId(), 0);
            EXPECT_TRUE(image.Contains(node->GetRecord(), sizeof(CHANX)) ||
                        node->GetRecord() == &doc.Document().GetMathExpressions().front().OutputChannel);
        }
    }
}
