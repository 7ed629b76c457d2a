#include "channels/references/cfg_chan_desc_list_cache.h"
#include "channels/references/image_sections.h"
#include "maths/cfg_chan_desc_list_t.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Four device kinds share the one image layout.
struct KindA {};
struct KindB {};
struct KindC {};
struct KindD {};

constexpr std::int32_t kCode = image_sections::kAdvancedMaths;

class CfgChanDescListTTest : public ::testing::Test {
protected:
    CfgChanDescListTTest() : m_image(image_sections::kImageSize, 0) {}

    void PutCode(const std::vector<std::int16_t>& words, std::int32_t at = 0)
    {
        for (std::size_t i = 0; i < words.size(); ++i)
            CImageWord(m_image.data(), m_image.size(), kCode + 2 * (at + static_cast<std::int32_t>(i))).Set(words[i]);
    }

    // Three expressions: 11 + 12 -> 21, 13 * constant -> 22, 14 - 15 -> 23;
    // the constant's words hold the LOADCHAN and STORECHAN opcodes.
    void PutThreeExpressions()
    {
        PutCode({301, 11, 0, 301, 12, 0, 200, 302, 21, 0,
                 300, 301, 302, 301, 13, 0, 202, 302, 22, 0,
                 301, 14, 0, 301, 15, 0, 201, 302, 23, 0});
    }

    template <typename Dev>
    std::vector<const CCfgChanDesc*> Maths(const CCfgChanDescListT<Dev>& list)
    {
        std::vector<const CCfgChanDesc*> found;
        for (const CCfgChanDesc& d : list.GetDescs()) {
            if (d.GetIdentOffset() >= kCode && d.GetIdentOffset() < kCode + kAdvancedMathsCodeBytes)
                found.push_back(&d);
        }
        return found;
    }

    std::vector<std::uint8_t> m_image;
};

TEST_F(CfgChanDescListTTest, StoresThenLoadsEachNumberedFromOne)
{
    PutThreeExpressions();
    CCfgChanDescListT<KindA> list;
    list.Build(m_image.data(), m_image.size());
    ASSERT_EQ(list.GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount + 8);

    struct Expected {
        const char* text;
        std::int32_t word;
        bool output;
        std::int16_t id;
    };
    const Expected expected[] = {
        {"Advanced Maths 1", 8, true, 21},   {"Advanced Maths 2", 18, true, 22},
        {"Advanced Maths 3", 28, true, 23},  {"Advanced Maths 1", 1, false, 11},
        {"Advanced Maths 2", 4, false, 12},  {"Advanced Maths 3", 14, false, 13},
        {"Advanced Maths 4", 21, false, 14}, {"Advanced Maths 5", 24, false, 15},
    };
    // They close the list, after the expander connections.
    const std::size_t first = CRqv3ChanDescList::kFixedReferenceCount;
    EXPECT_EQ(list.GetDescs()[first - 1].GetDescription(), "KVR Connection 7 Pin 56 Reference");
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CCfgChanDesc& d = list.GetDescs()[first + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(d.GetDescription(), expected[i].text);
        EXPECT_EQ(d.GetIdentOffset(), kCode + 2 * expected[i].word);
        EXPECT_EQ(d.GetIndexOffset(), kCode + 2 * expected[i].word + 2);
        EXPECT_EQ(d.IsOutput(), expected[i].output);
        EXPECT_EQ(d.GetIdent().Get(), expected[i].id);
        EXPECT_TRUE(expected[i].output ? d.IsActiveOutput() : d.IsActiveInput());
    }
    ASSERT_NE(list.Find(22), nullptr);
    EXPECT_EQ(list.Find(22)->GetDescription(), "Advanced Maths 2");
    EXPECT_EQ(list.Find(13), nullptr);
}

TEST_F(CfgChanDescListTTest, CodeThatCannotBeWalkedGivesNoMathsReferences)
{
    CCfgChanDescListT<KindA> list;
    list.Build(m_image.data(), m_image.size());
    EXPECT_EQ(list.GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount);

    // A channel instruction whose record is cut off by the end of the block
    // fails both walks.
    PutThreeExpressions();
    PutCode({301}, kAdvancedMathsCodeWords - 1);
    list.Build(m_image.data(), m_image.size());
    EXPECT_TRUE(Maths(list).empty());
    EXPECT_EQ(list.GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount);

    // An image that does not hold the whole block is not walked.
    PutCode({0}, kAdvancedMathsCodeWords - 1);
    list.Build(m_image.data(), kCode + kAdvancedMathsCodeBytes - 2);
    EXPECT_TRUE(Maths(list).empty());
    list.Build(m_image.data(), kCode + kAdvancedMathsCodeBytes);
    EXPECT_EQ(Maths(list).size(), 8u);
}

template <typename Dev>
std::vector<std::string> Signature(std::uint8_t* image, std::size_t size)
{
    CCfgChanDescListT<Dev> list;
    list.Build(image, size);
    std::vector<std::string> lines;
    for (const CCfgChanDesc& d : list.GetDescs()) {
        lines.push_back(d.GetDescription() + "|" + std::to_string(d.GetIdentOffset()) + "|" +
                        std::to_string(d.IsOutput()) + std::to_string(d.IsLogged()) +
                        std::to_string(d.IsTelemetry()) + "|" + std::to_string(d.GetSuppressOffset()) + "|" +
                        std::to_string(d.GetThirdOffset()) + "|" + std::to_string(d.GetQualifierOffset()) + "|" +
                        std::to_string(d.GetEnableOffset()) + "|" + std::to_string(d.GetExpectedEnableValue()));
    }
    return lines;
}

TEST_F(CfgChanDescListTTest, EveryDeviceKindWalksTheSameLayout)
{
    PutThreeExpressions();
    const std::vector<std::string> a = Signature<KindA>(m_image.data(), m_image.size());
    EXPECT_EQ(a.size(), CRqv3ChanDescList::kFixedReferenceCount + 8);
    EXPECT_EQ(Signature<KindB>(m_image.data(), m_image.size()), a);
    EXPECT_EQ(Signature<KindC>(m_image.data(), m_image.size()), a);
    EXPECT_EQ(Signature<KindD>(m_image.data(), m_image.size()), a);

    CCfgChanDescListT<KindB> list;
    std::unique_ptr<CCfgChanDescList> empty = list.CreateEmpty();
    EXPECT_NE(dynamic_cast<CCfgChanDescListT<KindB>*>(empty.get()), nullptr);
    EXPECT_TRUE(empty->GetDescs().empty());
}

TEST_F(CfgChanDescListTTest, DocumentCacheOverAPlainImage)
{
    CCfgChanDescListCache cache(&MakeCfgChanDescList<KindC>);
    CCfgChanDescList* list = cache.Get(m_image.data(), m_image.size());
    ASSERT_NE(list, nullptr);
    EXPECT_NE(dynamic_cast<CCfgChanDescListT<KindC>*>(list), nullptr);
    EXPECT_EQ(list->GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount);

    // New maths code changes the structure: the list stays as it was until
    // the document discards it.
    PutThreeExpressions();
    EXPECT_EQ(cache.Get(m_image.data(), m_image.size()), list);
    EXPECT_EQ(list->GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount);
    cache.Discard();
    list = cache.Get(m_image.data(), m_image.size());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount + 8);

    IdentSet used;
    list->CollectUsedIds(used);
    EXPECT_EQ(used, (IdentSet{11, 12, 13, 14, 15, 21, 22, 23}));
}

} // namespace
