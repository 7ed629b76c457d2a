/*
 * Checks that the cache calls its builder once for an image buffer and size, then keeps returning
 * the same list while that image is edited in place. A different address or a different size calls
 * the builder again. The fixture's builder counts its calls, which separates a list that refreshed
 * itself from one that was replaced.
 */
#include "channels/references/cfg_chan_desc_list_cache.h"
#include "channels/references/image_sections.h"
#include "channels/references/rqv3_chan_desc_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class CSectionsList : public CRqv3ChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CSectionsList>(); }
    void Build(const std::uint8_t* image, std::size_t size) { BuildSections(image, size); }
};

class CfgChanDescListCacheTest : public ::testing::Test {
protected:
    CfgChanDescListCacheTest()
        : m_image(image_sections::kImageSize, 0),
          m_cache([this](const std::uint8_t* image, std::size_t size) {
              ++m_builds;
              auto list = std::make_unique<CSectionsList>();
              list->Build(image, size);
              return std::unique_ptr<CCfgChanDescList>(std::move(list));
          })
    {
    }

    CCfgChanDescList* Get() { return m_cache.Get(m_image.data(), m_image.size()); }

    // The cache is declared last and so destroyed first, while the image its list points into and
    // the counter its builder increments still exist.
    std::vector<std::uint8_t> m_image;
    int m_builds = 0;
    CCfgChanDescListCache m_cache;
};

TEST_F(CfgChanDescListCacheTest, BuiltOnFirstRequestAndKeptForTheImage)
{
    // GetCached only reports what is already held; it must not trigger a build, or the count of 1
    // below would prove nothing about Get.
    EXPECT_EQ(m_cache.GetCached(), nullptr);
    CCfgChanDescList* list = Get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(m_builds, 1);
    EXPECT_EQ(list->GetImage(), m_image.data());
    EXPECT_EQ(list->GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount);

    // A value edit is seen through the cached list without a rebuild.
    SetImageWord(m_image, image_sections::kConstants, 42);
    EXPECT_EQ(Get(), list);
    EXPECT_EQ(m_builds, 1);
    // A reference keeps the offset of its identifier and reads the word from the image, so writing
    // 42 there is enough for Find to match it.
    ASSERT_NE(list->Find(42), nullptr);
    EXPECT_EQ(list->Find(42)->GetDescription(), "constant channel 1");

    // A structural edit: the cached list follows it at its next use, made
    // again in place.
    SetImageWord(m_image, image_sections::kPanelStudio, 1);
    SetImageWord(m_image, image_sections::kPanelStudio + 8, 1);
    SetImageWord(m_image, image_sections::kPanelStudio + 16, 3);
    EXPECT_EQ(Get(), list);
    // The const overload gives the plain vector for reading; the non-const one hands out an editor
    // for changing the references.
    const std::vector<CCfgChanDesc>& descs = std::as_const(*list).GetDescs();
    EXPECT_EQ(descs.size(), CRqv3ChanDescList::kFixedReferenceCount + 1);
    // Exactly one match shows that remaking the list in place replaces the old references and does
    // not append a second set.
    EXPECT_EQ(std::count_if(descs.begin(), descs.end(),
                            [](const CCfgChanDesc& d) { return d.GetDescription() == "Panel Studio channel 1"; }),
              1);
    EXPECT_EQ(m_builds, 1);
}

TEST_F(CfgChanDescListCacheTest, AnotherImageBufferIsBuiltAfresh)
{
    CCfgChanDescList* first = Get();
    ASSERT_NE(first, nullptr);
    // Same size and same zero bytes as the fixture's image, so only the address can tell the two
    // apart.
    std::vector<std::uint8_t> replaced(image_sections::kImageSize, 0);
    CCfgChanDescList* second = m_cache.Get(replaced.data(), replaced.size());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetImage(), replaced.data());
    EXPECT_EQ(m_builds, 2);
    // The same buffer with another size is another image too.
    EXPECT_EQ(m_cache.Get(replaced.data(), 1000)->GetImageSize(), 1000u);
    EXPECT_EQ(m_builds, 3);
}

TEST(CfgChanDescListCacheNoBuilderTest, GivesNothingWithoutABuilder)
{
    // The image passed below is neither null nor empty, which leaves the absent builder as the
    // reason for the null answer.
    CCfgChanDescListCache cache(nullptr);
    std::vector<std::uint8_t> image(16);
    EXPECT_EQ(cache.Get(image.data(), image.size()), nullptr);
}

} // namespace
