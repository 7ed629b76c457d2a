#include "channels/references/cfg_chan_desc_list.h"
#include "channels/references/image_write_handle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// A list over a small image of its own; references are added by hand.
class CTestChanDescList : public CCfgChanDescList {
public:
    explicit CTestChanDescList(std::size_t size = 256) : m_bytes(size, 0)
    {
        SetImage(m_bytes.data(), m_bytes.size());
    }
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override
    {
        return std::make_unique<CTestChanDescList>(m_bytes.size());
    }

    CCfgChanDesc& Add(std::int32_t identOffset, bool output)
    {
        GetDescs().emplace_back(this, identOffset, identOffset + 2);
        GetDescs().back().SetOutput(output);
        return GetDescs().back();
    }
    // The reference, its identifier written into the image.
    CCfgChanDesc& Add(std::int32_t identOffset, bool output, std::int16_t id)
    {
        Poke(identOffset, id);
        return Add(identOffset, output);
    }
    // The image's writer: references only read.
    bool Poke(std::int32_t offset, std::int16_t value) { return SetImageWord(m_bytes, offset, value); }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }
    // Points the list at a second image of the same size, a copy of the first.
    std::vector<std::uint8_t>& UseOtherImage()
    {
        m_other = m_bytes;
        SetImage(m_other.data(), m_other.size());
        return m_other;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_other;
};

TEST(CfgChanDescTest, WordsAreLittleEndianAtTheirOffsets)
{
    CTestChanDescList list;
    CCfgChanDesc& desc = list.Add(10, true);
    desc.SetThirdOffset(20);
    list.Bytes()[10] = 0x34;
    list.Bytes()[11] = 0x12;
    list.Bytes()[12] = 0xFE;
    list.Bytes()[13] = 0xFF;
    ASSERT_TRUE(list.Poke(desc.GetThirdOffset(), 7));
    EXPECT_EQ(list.Bytes()[20], 7);
    EXPECT_EQ(list.Bytes()[21], 0);
    EXPECT_EQ(desc.GetIdent(), 0x1234);
    EXPECT_EQ(desc.GetIndexWord(), -2);
    EXPECT_EQ(desc.GetThirdWord(), 7);
    EXPECT_EQ(desc.GetIndexOffset(), 12);
}

TEST(CfgChanDescTest, NewReferenceIsAnEnabledInputWithNothingElseSet)
{
    CTestChanDescList list;
    CCfgChanDesc desc(&list, 4, 6);
    EXPECT_TRUE(desc.IsInput());
    EXPECT_FALSE(desc.IsOutput());
    EXPECT_FALSE(desc.IsLogged());
    EXPECT_FALSE(desc.IsTelemetry());
    EXPECT_TRUE(desc.IsEnabled());
    EXPECT_EQ(desc.GetDescription(), "");
    EXPECT_EQ(desc.GetThirdOffset(), 0);
    EXPECT_EQ(desc.GetSuppressOffset(), 0);
    EXPECT_EQ(desc.GetQualifierOffset(), 0);
    EXPECT_EQ(desc.GetEnableOffset(), 0);
    EXPECT_EQ(desc.GetExpectedEnableValue(), 0);
}

TEST(CfgChanDescTest, EnableWordMustEqualTheExpectedValue)
{
    CTestChanDescList list;
    CCfgChanDesc& desc = list.Add(0, true);
    list.Poke(desc.GetIdentOffset(), 5);
    desc.SetEnableOffset(40);
    desc.SetExpectedEnableValue(1);
    EXPECT_FALSE(desc.IsEnabled());
    EXPECT_FALSE(desc.IsActiveOutput());
    list.Poke(40, 1);
    EXPECT_TRUE(desc.IsEnabled());
    EXPECT_TRUE(desc.IsActiveOutput());
}

TEST(CfgChanDescTest, ActiveOutputAndInputNeedAnIdentifierAboveZero)
{
    struct Case {
        std::int16_t id;
        bool output;
        std::int16_t suppress;
        bool activeOutput;
        bool activeInput;
    };
    const Case cases[] = {
        {5, true, 0, true, false},   {0, true, 0, false, false}, {-3, true, 0, false, false},
        {5, true, 1, false, false},  {5, false, 0, false, true}, {0, false, 0, false, false},
        {-3, false, 0, false, false}, {5, false, 1, false, true},
    };
    for (const Case& c : cases) {
        CTestChanDescList list;
        CCfgChanDesc& desc = list.Add(0, c.output);
        desc.SetSuppressOffset(50);
        desc.SetQualifierOffset(60);
        list.Poke(60, 9);
        list.Poke(desc.GetIdentOffset(), c.id);
        list.Poke(50, c.suppress);
        EXPECT_EQ(desc.IsActiveOutput(), c.activeOutput) << c.id << " " << c.output << " " << c.suppress;
        EXPECT_EQ(desc.IsActiveInput(), c.activeInput) << c.id << " " << c.output << " " << c.suppress;
    }
}

TEST(CfgChanDescTest, OffsetsOutsideTheImageReadZeroAndWriteNothing)
{
    CTestChanDescList list(16);
    list.Bytes().assign(16, 0xFF);
    CCfgChanDesc& desc = list.Add(15, true);
    EXPECT_EQ(desc.GetIdent(), 0);
    EXPECT_FALSE(list.Poke(desc.GetIdentOffset(), 99));
    EXPECT_EQ(list.Bytes()[15], 0xFF);
    CCfgChanDesc& negative = list.Add(-4, true);
    EXPECT_EQ(negative.GetIdent(), 0);
    EXPECT_FALSE(list.Poke(negative.GetIdentOffset(), 1));
    EXPECT_EQ(list.Bytes(), std::vector<std::uint8_t>(16, 0xFF));
    CCfgChanDesc orphan(nullptr, 0, 2);
    EXPECT_EQ(orphan.GetIdent(), 0);
    EXPECT_FALSE(orphan.IsActiveInput());
}

TEST(CfgChanDescListTest, FindSkipsASuppressedOutputForTheNextActiveOne)
{
    CTestChanDescList list;
    list.Add(0, false, 7);
    CCfgChanDesc& suppressed = list.Add(4, true);
    list.Poke(suppressed.GetIdentOffset(), 7);
    suppressed.SetSuppressOffset(100);
    list.Poke(100, 1);
    CCfgChanDesc& active = list.Add(8, true);
    list.Poke(active.GetIdentOffset(), 7);
    list.Add(12, true, 7);

    EXPECT_EQ(list.Find(7), &list.GetDescs()[2]);
    EXPECT_TRUE(list.Contains(7));
    EXPECT_EQ(list.Find(8), nullptr);
    EXPECT_FALSE(list.Contains(8));

    list.Poke(100, 0);
    EXPECT_EQ(list.Find(7), &list.GetDescs()[1]);
}

// Inside a lookup batch the index gives what the walk gives: the first
// active output, past suppressed, disabled and input references; once the
// last batch closes, lookups see image edits again.
TEST(CfgChanDescListTest, BatchedLookupsAnswerAsTheWalkDoes)
{
    CTestChanDescList list;
    list.Add(0, false, 7);
    CCfgChanDesc& suppressed = list.Add(4, true);
    list.Poke(suppressed.GetIdentOffset(), 7);
    suppressed.SetSuppressOffset(100);
    list.Poke(100, 1);
    list.Add(8, true, 7);
    list.Add(12, true, 7);
    CCfgChanDesc& disabled = list.Add(16, true);
    list.Poke(disabled.GetIdentOffset(), 9);
    disabled.SetEnableOffset(102);
    disabled.SetExpectedEnableValue(1);
    list.Add(20, true, 9);
    list.Add(24, false, 11);
    list.Add(28, true, -5);

    std::vector<CCfgChanDescList::CFound> walked;
    for (std::int16_t id = -6; id <= 12; ++id)
        walked.push_back(list.Find(id));
    {
        CCfgChanDescList::CLookupBatch batch(&list);
        CCfgChanDescList::CLookupBatch nested;
        nested.Attach(&list);
        nested.Attach(nullptr);
        for (std::int16_t id = -6; id <= 12; ++id)
            EXPECT_EQ(list.Find(id), walked[static_cast<std::size_t>(id + 6)]) << id;
        EXPECT_EQ(list.Find(7), &list.GetDescs()[2]);
        EXPECT_EQ(list.Find(9), &list.GetDescs()[5]);
    }
    list.Poke(100, 0);
    EXPECT_EQ(list.Find(7), &list.GetDescs()[1]);
    CCfgChanDescList::CLookupBatch none(nullptr);
}

// What the list holds answers, walked reference by reference.
const CCfgChanDesc* WalkedFind(const CCfgChanDescList& list, std::int16_t id)
{
    for (const CCfgChanDesc& desc : list.GetDescs()) {
        if (desc.GetIdent() == id && desc.IsActiveOutput())
            return &desc;
    }
    return nullptr;
}

std::int32_t IdentOffset(const CCfgChanDesc* desc)
{
    return desc != nullptr ? desc->GetIdentOffset() : -1;
}

std::int32_t IdentOffset(const CCfgChanDescList::CFound& found)
{
    return found ? found->GetIdentOffset() : -1;
}

// Inputs and outputs of 7, 9 and 11, some of them suppressed or disabled
// by image words, and lookups enough to make the index.
struct IndexedList {
    IndexedList()
    {
        list.Add(0, false, 7);
        CCfgChanDesc& first = list.Add(4, true);
        list.Poke(first.GetIdentOffset(), 7);
        first.SetSuppressOffset(100);
        list.Add(8, true, 7);
        CCfgChanDesc& disabled = list.Add(12, true);
        list.Poke(disabled.GetIdentOffset(), 9);
        disabled.SetEnableOffset(102);
        disabled.SetExpectedEnableValue(1);
        list.Add(16, true, 9);
        list.Add(20, true, 11);
        list.Add(24, false, 13);
        firstOfSeven = &list.GetDescs()[1];
        elevenAt = &list.GetDescs()[5];
        editor = std::make_unique<CCfgChanDescList::CDescs>(list.GetDescs());
        for (int i = 0; i < 3 && !list.IsIndexed(); ++i)
            list.Find(1);
    }

    CTestChanDescList list;
    // Held from before the index was made, as a window holds its row's.
    CCfgChanDesc* firstOfSeven = nullptr;
    CCfgChanDesc* elevenAt = nullptr;
    std::unique_ptr<CCfgChanDescList::CDescs> editor;
};

struct WriteCase {
    std::string name;
    std::function<void(IndexedList&)> write;
    // An identifier whose answer the write changes.
    std::int16_t changed;
};

// The write changes the answer of changed; every lookup after it answers as
// a walk of the list would, and the index is made again.
void ExpectLookupsSeeTheWrite(IndexedList& f, const std::function<void()>& write, std::int16_t changed)
{
    ASSERT_TRUE(f.list.IsIndexed());
    const std::int32_t before = IdentOffset(f.list.Find(changed));
    write();
    ASSERT_NE(IdentOffset(WalkedFind(f.list, changed)), before);
    for (std::int16_t id = -1; id <= 24; ++id)
        EXPECT_EQ(f.list.Find(id), WalkedFind(f.list, id)) << id;
    for (int i = 0; i < 3 && !f.list.IsIndexed(); ++i)
        f.list.Find(1);
    EXPECT_TRUE(f.list.IsIndexed());
}

// Whatever reaches the references or the image words their activity is
// read from, the next lookup answers as a walk of the list would, with or
// without a batch; an index kept past the write would give the old answer.
TEST(CfgChanDescListTest, LookupsAfterEveryKindOfWriteAnswerAsAWalk)
{
    const std::vector<WriteCase> cases = {
        {"an output added", [](IndexedList& f) { f.list.Add(28, true, 13); }, 13},
        {"an output added through an editor held from before",
         [](IndexedList& f) {
             f.list.Poke(28, 13);
             CCfgChanDesc desc(&f.list, 28, 30);
             desc.SetOutput(true);
             f.editor->push_back(desc);
         },
         13},
        {"the first output removed", [](IndexedList& f) { f.list.GetDescs().erase(f.list.GetDescs().begin() + 1); }, 7},
        {"the last output removed",
         [](IndexedList& f) {
             auto descs = f.list.GetDescs();
             descs.erase(descs.begin() + 5, descs.end());
         },
         11},
        {"an identifier renamed in the image", [](IndexedList& f) { f.list.Poke(20, 15); }, 11},
        {"an identifier renamed to one already found", [](IndexedList& f) { f.list.Poke(4, 9); }, 9},
        {"an enable word set", [](IndexedList& f) { f.list.Poke(102, 1); }, 9},
        {"a suppress word set", [](IndexedList& f) { f.list.Poke(100, 1); }, 7},
        {"an output made an input through a held reference", [](IndexedList& f) { f.firstOfSeven->SetOutput(false); },
         7},
        {"a suppress word given through a held reference",
         [](IndexedList& f) {
             f.list.Poke(104, 1);
             f.firstOfSeven->SetSuppressOffset(104);
         },
         7},
        {"an enable word given through a held reference",
         [](IndexedList& f) {
             f.elevenAt->SetEnableOffset(106);
             f.elevenAt->SetExpectedEnableValue(3);
         },
         11},
        {"a reference overwritten through a held reference", [](IndexedList& f) { *f.elevenAt = *f.firstOfSeven; },
         11},
        {"the list cleared", [](IndexedList& f) { f.list.GetDescs().clear(); }, 7},
        {"a whole image loaded into the same buffer",
         [](IndexedList& f) {
             std::vector<std::uint8_t> loaded = f.list.Bytes();
             SetImageWord(loaded, 16, 21);
             std::memcpy(f.list.Bytes().data(), loaded.data(), loaded.size());
         },
         21},
        {"the list pointed at another image",
         [](IndexedList& f) {
             std::vector<std::uint8_t>& other = f.list.UseOtherImage();
             SetImageWord(other, 8, 22);
         },
         22},
        {"every reference replaced",
         [](IndexedList& f) {
             CCfgChanDesc desc(&f.list, 40, 42);
             desc.SetOutput(true);
             f.list.Poke(40, 23);
             f.list.GetDescs().assign({desc});
         },
         23},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        IndexedList f;
        ExpectLookupsSeeTheWrite(f, [&] { c.write(f); }, c.changed);
        {
            CCfgChanDescList::CLookupBatch batch(&f.list);
            for (std::int16_t id = -1; id <= 24; ++id)
                EXPECT_EQ(f.list.Find(id), WalkedFind(f.list, id)) << id;
        }
    }
}

// An edit of the references in an open batch is seen at once; the batch
// only spares comparing the image between writes.
TEST(CfgChanDescListTest, ReferenceEditsInABatchAreSeen)
{
    IndexedList f;
    CCfgChanDescList::CLookupBatch batch(&f.list);
    ASSERT_TRUE(f.list.Contains(11));
    f.elevenAt->SetOutput(false);
    EXPECT_FALSE(f.list.Contains(11));
    f.list.Add(28, true, 11);
    EXPECT_EQ(f.list.Find(11), &f.list.GetDescs()[7]);
}

// Whether anything a reference, its owner or an image word hands out writes
// the image.
template <class Desc>
concept WritesThroughAWord = requires(const Desc& desc, std::int16_t value) { desc.GetIdent().Set(value); } ||
                             requires(const Desc& desc, std::int16_t value) { desc.GetIndexWord().Set(value); } ||
                             requires(const Desc& desc, std::int16_t value) { desc.GetThirdWord().Set(value); } ||
                             requires(Desc& desc, std::int16_t value) { desc.GetIdent() = value; };
template <class Desc>
concept WritesThroughItsOwner = requires(const Desc& desc) { *desc.GetOwner()->GetImage() = std::uint8_t{0}; };
template <class List>
concept HandsOutWritableBytes = requires(const List& list) { *list.GetImage() = std::uint8_t{0}; };
template <class Word>
concept IsAWritableWord = requires(const Word& word, std::int16_t value) { word.Set(value); };

// What the checks would find if the doors were still open.
struct COpenWord {
    void Set(std::int16_t) const {}
};
struct COpenList {
    std::uint8_t* GetImage() const { return nullptr; }
};
struct COpenDesc {
    COpenWord GetIdent() const { return {}; }
    COpenList* GetOwner() const { return nullptr; }
};

// A reference only gives values, and its list only a read-only image: a
// write through either does not compile, however optimised the build.
TEST(CfgChanDescDoorsTest, NothingAReferenceOrItsListHandsOutWritesTheImage)
{
    static_assert(WritesThroughAWord<COpenDesc> && WritesThroughItsOwner<COpenDesc>);
    static_assert(HandsOutWritableBytes<COpenList> && IsAWritableWord<COpenWord>);

    static_assert(!WritesThroughAWord<CCfgChanDesc>);
    static_assert(!WritesThroughItsOwner<CCfgChanDesc>);
    static_assert(!HandsOutWritableBytes<CCfgChanDescList>);
    static_assert(!IsAWritableWord<CImageWord>);
    static_assert(std::is_same_v<decltype(std::declval<const CCfgChanDesc&>().GetIdent()), std::int16_t>);
    static_assert(std::is_same_v<decltype(std::declval<const CCfgChanDescList&>().GetImage()), const std::uint8_t*>);

    CTestChanDescList list;
    CCfgChanDesc& desc = list.Add(10, true, 0x1234);
    EXPECT_EQ(desc.GetIdent(), 0x1234);
}

// The list of a document that reports its image writes, its index made
// while it watches them.
struct WatchedList : IndexedList {
    WatchedList()
    {
        list.WatchWrites(&writes);
        for (int i = 0; i < 3 && !list.IsIndexed(); ++i)
            list.Find(1);
    }

    CImageWrites writes;
};

// Between reported writes the index is trusted without comparing the image;
// once a write is reported, or while a holder keeps the image writable,
// lookups answer as a walk does.
TEST(CfgChanDescListTest, AWatchedListSeesEveryReportedWrite)
{
    struct Case {
        std::string name;
        std::function<void(WatchedList&)> write;
        std::int16_t changed;
    };
    const std::vector<Case> cases = {
        {"an identifier renamed, then reported",
         [](WatchedList& f) {
             f.list.Poke(20, 15);
             ++f.writes.count;
         },
         11},
        {"a suppress word set after the image was handed out",
         [](WatchedList& f) {
             ++f.writes.count;
             f.list.Poke(100, 1);
         },
         7},
        {"an enable word set by a holder after a lookup",
         [](WatchedList& f) {
             ++f.writes.holders;
             f.list.Find(9);
             f.list.Poke(102, 1);
         },
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedList f;
        ExpectLookupsSeeTheWrite(f, [&] { c.write(f); }, c.changed);
    }
}

// A batch spares the comparisons between writes, never one after a write:
// a write through a handle ended inside the batch, or through one held open
// over it, is seen by the batch's next lookup in every build.
TEST(CfgChanDescListTest, AWriteInsideABatchIsSeenByItsNextLookup)
{
    for (const bool heldOver : {false, true}) {
        SCOPED_TRACE(heldOver ? "a handle held over the batch" : "a handle ended inside the batch");
        WatchedList f;
        ASSERT_TRUE(f.list.IsIndexed());
        std::optional<CImageWriteHandle> held;
        if (heldOver)
            held.emplace(f.writes.Open(f.list.Bytes()));
        // Read through the const list: its editor would drop the index.
        const std::vector<CCfgChanDesc>& descs = std::as_const(f.list).GetDescs();
        CCfgChanDescList::CLookupBatch batch(&f.list);
        ASSERT_EQ(f.list.Find(11), &descs[5]);
        if (heldOver) {
            ASSERT_TRUE(held->SetWord(20, 15));
        } else {
            CImageWriteHandle image = f.writes.Open(f.list.Bytes());
            ASSERT_TRUE(image.SetWord(20, 15));
        }
        EXPECT_EQ(f.list.Find(11), nullptr);
        EXPECT_EQ(f.list.Find(15), &descs[5]);
        for (std::int16_t id = -1; id <= 24; ++id)
            EXPECT_EQ(f.list.Find(id), WalkedFind(f.list, id)) << id;
    }
}

// A write the document did not report, beside the outputs' words but not
// under one, changes no answer and keeps the index.
TEST(CfgChanDescListTest, AnUnreportedWriteThatChangesNoAnswerKeepsTheIndex)
{
    WatchedList f;
    ASSERT_TRUE(f.list.IsIndexed());
    f.list.Poke(22, 5);
    for (std::int16_t id = -1; id <= 24; ++id)
        EXPECT_EQ(f.list.Find(id), WalkedFind(f.list, id)) << id;
    EXPECT_TRUE(f.list.IsIndexed());
}

#ifndef NDEBUG
// Checked builds stop at the first lookup a missed report would answer
// wrongly, so a test of the writer names it.
TEST(CfgChanDescListDeathTest, AnUnreportedWriteUnderAnOutputStopsACheckedBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            WatchedList f;
            f.list.Poke(20, 15);
            f.list.Find(11);
        },
        "without a write report");
}
#endif

TEST(CfgChanDescListTest, FindNeverAnswersForNoChannel)
{
    CTestChanDescList list;
    list.Add(0, true);
    list.Add(4, true, -1);
    EXPECT_EQ(list.Find(0), nullptr);
    EXPECT_EQ(list.Find(-1), nullptr);
}

TEST(CfgChanDescListTest, UsedIdsAreTheNonZeroIdsOfEnabledReferences)
{
    CTestChanDescList list;
    list.Add(0, true, 3);
    list.Add(4, false, -3);
    list.Add(8, false);
    CCfgChanDesc& disabled = list.Add(12, false);
    list.Poke(disabled.GetIdentOffset(), 40);
    disabled.SetEnableOffset(200);
    disabled.SetExpectedEnableValue(1);
    CCfgChanDesc& suppressed = list.Add(16, true);
    list.Poke(suppressed.GetIdentOffset(), 41);
    suppressed.SetSuppressOffset(202);
    list.Poke(202, 1);

    IdentSet ids{1000};
    list.CollectUsedIds(ids);
    EXPECT_EQ(ids, (IdentSet{-3, 3, 41}));
}

TEST(CfgChanDescListTest, XMapWithCountOneOnlyZeroesTheTable)
{
    CTestChanDescList list;
    CCfgChanDesc& desc = list.Add(0, true);
    list.Poke(desc.GetIdentOffset(), 12);
    list.Poke(desc.GetIndexOffset(), 0);
    std::array<std::int16_t, 4> table{9, 9, 9, 9};
    list.BuildXMap(table.data(), 1);
    EXPECT_EQ(table, (std::array<std::int16_t, 4>{0, 9, 9, 9}));
}

TEST(CfgChanDescListTest, XMapStoresEnabledOutputsByTheirIndexWord)
{
    CTestChanDescList list;
    auto addOutput = [&](std::int32_t offset, std::int16_t id, std::int16_t index) -> CCfgChanDesc& {
        CCfgChanDesc& desc = list.Add(offset, true);
        list.Poke(desc.GetIdentOffset(), id);
        list.Poke(desc.GetIndexOffset(), index);
        return desc;
    };
    addOutput(0, 11, 1);
    addOutput(4, 12, 0);   // index 0: no slot
    addOutput(8, 13, 4);   // at count: outside the table
    addOutput(12, 14, -1); // 0xFFFF: outside the table
    addOutput(16, 15, 2);
    addOutput(20, 16, 2); // later reference wins
    CCfgChanDesc& input = list.Add(24, false);
    list.Poke(input.GetIdentOffset(), 17);
    list.Poke(input.GetIndexOffset(), 3);
    CCfgChanDesc& disabled = addOutput(28, 18, 3);
    disabled.SetEnableOffset(200);
    disabled.SetExpectedEnableValue(2);

    std::array<std::int16_t, 5> table{7, 7, 7, 7, 7};
    list.BuildXMap(table.data(), 4);
    EXPECT_EQ(table, (std::array<std::int16_t, 5>{0, 11, 16, 0, 7}));
}

TEST(CfgChanDescListTest, CreateEmptyGivesAnEmptyListOfTheSameKind)
{
    CTestChanDescList list;
    list.Add(0, true);
    std::unique_ptr<CCfgChanDescList> other = list.CreateEmpty();
    ASSERT_NE(dynamic_cast<CTestChanDescList*>(other.get()), nullptr);
    EXPECT_TRUE(other->GetDescs().empty());
}

} // namespace
