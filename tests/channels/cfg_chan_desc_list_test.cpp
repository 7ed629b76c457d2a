#include "channels/references/cfg_chan_desc_list.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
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
    void Poke(std::int32_t offset, std::int16_t value) { CImageWord(m_bytes.data(), m_bytes.size(), offset).Set(value); }
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

TEST(CfgChanDescTest, WordsAreLittleEndianAtTheirOffsets)
{
    CTestChanDescList list;
    CCfgChanDesc& desc = list.Add(10, true);
    desc.SetThirdOffset(20);
    desc.GetIdent().Set(0x1234);
    desc.GetIndexWord().Set(-2);
    desc.GetThirdWord().Set(7);
    EXPECT_EQ(list.Bytes()[10], 0x34);
    EXPECT_EQ(list.Bytes()[11], 0x12);
    EXPECT_EQ(list.Bytes()[12], 0xFE);
    EXPECT_EQ(list.Bytes()[13], 0xFF);
    EXPECT_EQ(desc.GetIndexWord().GetUnsigned(), 0xFFFE);
    EXPECT_EQ(desc.GetThirdWord().Get(), 7);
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
    desc.GetIdent().Set(5);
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
        desc.GetIdent().Set(c.id);
        list.Poke(50, c.suppress);
        EXPECT_EQ(desc.IsActiveOutput(), c.activeOutput) << c.id << " " << c.output << " " << c.suppress;
        EXPECT_EQ(desc.IsActiveInput(), c.activeInput) << c.id << " " << c.output << " " << c.suppress;
    }
}

TEST(CfgChanDescTest, OffsetsOutsideTheImageReadZeroAndWriteNothing)
{
    CTestChanDescList list(16);
    CCfgChanDesc& desc = list.Add(15, true);
    desc.GetIdent().Set(99);
    EXPECT_EQ(desc.GetIdent().Get(), 0);
    EXPECT_EQ(list.Bytes()[15], 0);
    CCfgChanDesc& negative = list.Add(-4, true);
    negative.GetIdent().Set(1);
    EXPECT_EQ(negative.GetIdent().Get(), 0);
    CCfgChanDesc orphan(nullptr, 0, 2);
    orphan.GetIdent().Set(1);
    EXPECT_EQ(orphan.GetIdent().Get(), 0);
    EXPECT_FALSE(orphan.IsActiveInput());
}

TEST(CfgChanDescListTest, FindSkipsASuppressedOutputForTheNextActiveOne)
{
    CTestChanDescList list;
    list.Add(0, false).GetIdent().Set(7);
    CCfgChanDesc& suppressed = list.Add(4, true);
    suppressed.GetIdent().Set(7);
    suppressed.SetSuppressOffset(100);
    list.Poke(100, 1);
    CCfgChanDesc& active = list.Add(8, true);
    active.GetIdent().Set(7);
    list.Add(12, true).GetIdent().Set(7);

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
    list.Add(0, false).GetIdent().Set(7);
    CCfgChanDesc& suppressed = list.Add(4, true);
    suppressed.GetIdent().Set(7);
    suppressed.SetSuppressOffset(100);
    list.Poke(100, 1);
    list.Add(8, true).GetIdent().Set(7);
    list.Add(12, true).GetIdent().Set(7);
    CCfgChanDesc& disabled = list.Add(16, true);
    disabled.GetIdent().Set(9);
    disabled.SetEnableOffset(102);
    disabled.SetExpectedEnableValue(1);
    list.Add(20, true).GetIdent().Set(9);
    list.Add(24, false).GetIdent().Set(11);
    list.Add(28, true).GetIdent().Set(-5);

    std::vector<const CCfgChanDesc*> walked;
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

TEST(CfgChanDescListTest, FindNeverAnswersForNoChannel)
{
    CTestChanDescList list;
    list.Add(0, true);
    list.Add(4, true).GetIdent().Set(-1);
    EXPECT_EQ(list.Find(0), nullptr);
    EXPECT_EQ(list.Find(-1), nullptr);
}

TEST(CfgChanDescListTest, UsedIdsAreTheNonZeroIdsOfEnabledReferences)
{
    CTestChanDescList list;
    list.Add(0, true).GetIdent().Set(3);
    list.Add(4, false).GetIdent().Set(-3);
    list.Add(8, false);
    CCfgChanDesc& disabled = list.Add(12, false);
    disabled.GetIdent().Set(40);
    disabled.SetEnableOffset(200);
    disabled.SetExpectedEnableValue(1);
    CCfgChanDesc& suppressed = list.Add(16, true);
    suppressed.GetIdent().Set(41);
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
    desc.GetIdent().Set(12);
    desc.GetIndexWord().Set(0);
    std::array<std::int16_t, 4> table{9, 9, 9, 9};
    list.BuildXMap(table.data(), 1);
    EXPECT_EQ(table, (std::array<std::int16_t, 4>{0, 9, 9, 9}));
}

TEST(CfgChanDescListTest, XMapStoresEnabledOutputsByTheirIndexWord)
{
    CTestChanDescList list;
    auto addOutput = [&](std::int32_t offset, std::int16_t id, std::int16_t index) -> CCfgChanDesc& {
        CCfgChanDesc& desc = list.Add(offset, true);
        desc.GetIdent().Set(id);
        desc.GetIndexWord().Set(index);
        return desc;
    };
    addOutput(0, 11, 1);
    addOutput(4, 12, 0);   // index 0: no slot
    addOutput(8, 13, 4);   // at count: outside the table
    addOutput(12, 14, -1); // 0xFFFF: outside the table
    addOutput(16, 15, 2);
    addOutput(20, 16, 2); // later reference wins
    CCfgChanDesc& input = list.Add(24, false);
    input.GetIdent().Set(17);
    input.GetIndexWord().Set(3);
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
