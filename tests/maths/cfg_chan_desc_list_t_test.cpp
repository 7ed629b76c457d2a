/*
 * Checks which channel references CCfgChanDescListT finds in a configuration image, and when a
 * list that was built has to be made again. The fixture holds a zeroed image into which PutCode
 * writes maths instructions; a test builds a list over those bytes and reads its descriptors. The
 * list goes on looking at the image after Build, so a later write to m_image shows at the next
 * use. In checked builds, the last tests show that a structure change without a write report stops
 * the program, and so does an answer kept across a reported one.
 */
#include "channels/references/cfg_chan_desc_list_cache.h"
#include "channels/references/image_sections.h"
#include "channels/references/image_write_handle.h"
#include "maths/cfg_chan_desc_list_t.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Four device kinds share the one image layout.
struct KindA {};
struct KindB {};
struct KindC {};
struct KindD {};

// A byte offset into the image, while positions in the maths code are counted in 2-byte words:
// word n lies at kCode + 2 * n.
constexpr std::int32_t kCode = image_sections::kAdvancedMaths;

class CfgChanDescListTTest : public ::testing::Test {
protected:
    CfgChanDescListTTest() : m_image(image_sections::kImageSize, 0) {}

    // Writes words from word position at, not from a byte offset, and leaves the words around them
    // as they were.
    void PutCode(const std::vector<std::int16_t>& words, std::int32_t at = 0)
    {
        for (std::size_t i = 0; i < words.size(); ++i)
            SetImageWord(m_image, kCode + 2 * (at + static_cast<std::int32_t>(i)), words[i]);
    }

    // Three expressions: 11 + 12 -> 21, 13 * constant -> 22, 14 - 15 -> 23;
    // the constant's words hold the LOADCHAN and STORECHAN opcodes.
    void PutThreeExpressions()
    {
        // A 301 loads and a 302 stores, each followed by the channel and its index; 300 is
        // followed by the two words of a constant. The first store stands at word 7, so its
        // channel 21 is word 8. Words 11 and 12 hold 301 and 302 as plain data, which a walk that
        // searched for opcodes instead of stepping over whole records would take for channels.
        PutCode({301, 11, 0, 301, 12, 0, 200, 302, 21, 0,
                 300, 301, 302, 301, 13, 0, 202, 302, 22, 0,
                 301, 14, 0, 301, 15, 0, 201, 302, 23, 0});
    }

    // Picks out the references whose channel word lies inside the maths code block. The pointers
    // lead into the list's own vector and last only until the list is made again.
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
    // 3 stores and 5 loads make the 8 added references.
    ASSERT_EQ(list.GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount + 8);

    struct Expected {
        const char* text;
        std::int32_t word;
        bool output;
        std::int16_t id;
    };
    // The order is the stores first and then the loads, with the count starting at 1 again for the
    // loads. The names therefore repeat, and the output flag tells them apart.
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
        // The index is the word after the channel: for word 8, the channel is at kCode + 16 and
        // the index at kCode + 18.
        EXPECT_EQ(d.GetIndexOffset(), kCode + 2 * expected[i].word + 2);
        EXPECT_EQ(d.IsOutput(), expected[i].output);
        EXPECT_EQ(d.GetIdent(), expected[i].id);
        EXPECT_TRUE(expected[i].output ? d.IsActiveOutput() : d.IsActiveInput());
    }
    // 22 is stored by an expression and is found; 13 is only loaded, so the lookup gives null
    // although the list holds a reference to it.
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
    // The opcode takes the last word of the block, leaving no room for its channel and index. The
    // three good expressions before it are dropped as well: the walk gives all of its references
    // or none.
    PutCode({301}, kAdvancedMathsCodeWords - 1);
    list.Build(m_image.data(), m_image.size());
    EXPECT_TRUE(Maths(list).empty());
    EXPECT_EQ(list.GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount);

    // An image that does not hold the whole block is not walked.
    PutCode({0}, kAdvancedMathsCodeWords - 1);
    // Two bytes short of the block's end is too short, even though the word cut off is a zero. The
    // next build, which ends exactly with the block, is long enough.
    list.Build(m_image.data(), kCode + kAdvancedMathsCodeBytes - 2);
    EXPECT_TRUE(Maths(list).empty());
    list.Build(m_image.data(), kCode + kAdvancedMathsCodeBytes);
    EXPECT_EQ(Maths(list).size(), 8u);
}

// Turns each descriptor into a line of its name, offsets and flags, so that lists of different
// types can be compared. The channel held at the offset is not part of it.
template <typename Dev>
std::vector<std::string> Signature(const std::uint8_t* image, std::size_t size)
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
    // Makes sure that the comparisons below are not between empty lists.
    EXPECT_EQ(a.size(), CRqv3ChanDescList::kFixedReferenceCount + 8);
    EXPECT_EQ(Signature<KindB>(m_image.data(), m_image.size()), a);
    EXPECT_EQ(Signature<KindC>(m_image.data(), m_image.size()), a);
    EXPECT_EQ(Signature<KindD>(m_image.data(), m_image.size()), a);

    CCfgChanDescListT<KindB> list;
    std::unique_ptr<CCfgChanDescList> empty = list.CreateEmpty();
    // The new list has the same device kind as the one that made it, but none of its references.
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

    // New maths code changes the structure: the list follows it.
    PutThreeExpressions();
    // The cache returns the same object with its contents brought up to date, so a pointer taken
    // earlier still works and sees the 8 new references.
    EXPECT_EQ(cache.Get(m_image.data(), m_image.size()), list);
    EXPECT_EQ(list->GetDescs().size(), CRqv3ChanDescList::kFixedReferenceCount + 8);

    IdentSet used;
    list->CollectUsedIds(used);
    // Loaded and stored channels both count. The fixed references, whose words are zero in this
    // image, add nothing to the set.
    EXPECT_EQ(used, (IdentSet{11, 12, 13, 14, 15, 21, 22, 23}));
}

// Which writes make the list again at its next use: the bytes its walks
// read to place and name the references (the telemetry group and entry
// counts, the Panel Studio headers and item kinds, the maths code around
// its channel records, the display mode names) do; the references' own
// identifier and index words, which every channel count writes, do not.
TEST_F(CfgChanDescListTTest, OnlyTheBytesThatPlaceOrNameReferencesMakeTheListAgain)
{
    namespace is = image_sections;
    const std::int32_t table = is::kComms + 548548;
    const std::int32_t panel = is::kPanelStudio;
    const std::int32_t modeName = is::kDisplay + is::kDisplayModeNameOffset;
    struct Case {
        const char* name;
        std::int32_t offset;
        std::int16_t value;
        bool remade;
    };
    // In the maths rows, word 6 is the first expression's operator, 200, word 8 its stored channel
    // and word 9 that channel's index; word 11 is the constant's first word. Changing the constant
    // moves no reference, yet it counts as structure and makes the list again.
    const Case cases[] = {
        {"the telemetry group count", is::kComms + 548452, 2, true},
        {"a telemetry group's entry count", table + 2, 2, true},
        {"a telemetry entry's channel", table + 20, 301, false},
        {"a telemetry entry's index", table + 22, 9, false},
        {"a Panel Studio header's first word", panel + 24, 1, true},
        {"a Panel Studio header's item count", panel + 8, 2, true},
        {"a Panel Studio item's kind", panel + 16, 5, true},
        {"a Panel Studio item's channel", panel + 20, 302, false},
        {"a Panel Studio item's index", panel + 22, 9, false},
        {"a maths opcode", kCode + 2 * 6, 201, true},
        {"a maths constant", kCode + 2 * 11, 7, true},
        {"a maths record's channel", kCode + 2 * 8, 31, false},
        {"a maths record's index", kCode + 2 * 9, 9, false},
        {"a display mode's name", modeName, 0x5851, true},
        {"an alarm's output channel", is::kAlarms, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts every row from the same image, so that the write of the row before has no effect.
        std::fill(m_image.begin(), m_image.end(), std::uint8_t{0});
        SetImageWord(m_image, is::kComms + 548452, 1);
        SetImageWord(m_image, table + 2, 1);
        SetImageWord(m_image, table + 20, 300);
        SetImageWord(m_image, panel, 1);
        SetImageWord(m_image, panel + 8, 1);
        SetImageWord(m_image, panel + 16, 3);
        SetImageWord(m_image, panel + 20, 300);
        PutThreeExpressions();
        CCfgChanDescListT<KindA> list;
        list.Build(m_image.data(), m_image.size());
        const std::size_t built = list.GetDescs().size();
        // A mark a build would not give.
        list.GetDescs().front().SetDescription("marked");

        SetImageWord(m_image, c.offset, c.value);
        // The const GetDescs is asked on purpose: the other one was used above to set the mark.
        // This is the next use after the write, and it is here that the list may be made again.
        const std::vector<CCfgChanDesc>& descs = std::as_const(list).GetDescs();
        // A list made again loses the mark, so its absence proves the new build and its presence
        // proves that none took place.
        EXPECT_EQ(descs.front().GetDescription() != "marked", c.remade);
        if (!c.remade) {
            EXPECT_EQ(descs.size(), built);
        }
        CCfgChanDescListT<KindA> fresh;
        fresh.Build(m_image.data(), m_image.size());
        // Skips the first descriptor, which still carries the mark when the list was kept. The
        // rest must agree in offset and name with a new list, whether this one was made again or
        // not.
        const auto placed = [](const std::vector<CCfgChanDesc>& all) {
            std::vector<std::pair<std::int32_t, std::string>> refs;
            for (std::size_t i = 1; i < all.size(); ++i)
                refs.emplace_back(all[i].GetIdentOffset(), all[i].GetDescription());
            return refs;
        };
        EXPECT_TRUE(placed(descs) == placed(std::as_const(fresh).GetDescs())) << "as a list built now";
    }
}

#ifndef NDEBUG
// Checked builds stop at the first use of a list whose structure changed
// under it without a write report, so a test of the writer names it.
TEST_F(CfgChanDescListTTest, AnUnreportedStructureWriteStopsACheckedBuild)
{
    // The threadsafe style runs the death test in a newly started process and not in a plain fork
    // of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first Contains passes, as nothing has changed since Build. PutThreeExpressions then
    // writes to the image directly and not through writes, so the second Contains meets a
    // structure that no report announced.
    EXPECT_DEATH(
        {
            CCfgChanDescListT<KindA> list;
            list.Build(m_image.data(), m_image.size());
            CImageWrites writes;
            list.WatchWrites(&writes);
            list.Contains(1);
            PutThreeExpressions();
            list.Contains(1);
        },
        "without a write report");
}
#endif

#ifndef NDEBUG
// A lookup's answer kept across a write that changes the references names,
// at the same place, another one: a new first expression makes the second
// the third. The checked build stops at its use; a new lookup answers right.
TEST_F(CfgChanDescListTTest, AnAnswerKeptAcrossAStructureChangeStopsACheckedBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PutThreeExpressions();
    CCfgChanDescListT<KindA> list;
    list.Build(m_image.data(), m_image.size());
    CImageWrites writes;
    list.WatchWrites(&writes);
    const CCfgChanDescList::CFound kept = list.Find(22);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->GetDescription(), "Advanced Maths 2");
    // The change goes through writes, so it is reported and does not set off the check of the test
    // above. The new expression takes 10 words and the old three follow from word 10 on, which
    // moves the store of 22 from word 18 to word 28 and makes it the third.
    writes.Open(m_image).Edit([this](std::span<std::uint8_t>) {
        PutCode({301, 16, 0, 301, 17, 0, 200, 302, 24, 0});
        PutCode({301, 11, 0, 301, 12, 0, 200, 302, 21, 0, 300, 301, 302, 301, 13, 0, 202, 302, 22, 0,
                 301, 14, 0, 301, 15, 0, 201, 302, 23, 0},
                10);
    });
    // The access through kept dies in a child process, so the test itself runs on to the new
    // lookup below.
    EXPECT_DEATH(static_cast<void>(kept->GetDescription()), "a lookup's answer used after the list changed");
    EXPECT_EQ(list.Find(22)->GetDescription(), "Advanced Maths 3");
}
#endif

} // namespace
