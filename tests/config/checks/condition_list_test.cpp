#include "config/checks/condition_list.h"

#include "channels/dictionary/channel_list_filer.h"
#include "tests/channels/channel_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Engine speed in Hz (whole numbers) and a temperature in tenths of a degree.
class ConditionTexts : public ::testing::Test {
protected:
    ConditionTexts() : m_filer(nullptr)
    {
        CHANNEL_LIST_ENTRY speed = chantest::Entry(5, "Engine Speed");
        speed.DataType = 9;
        m_filer.GetChannelList()->AddChannel(speed);
        CHANNEL_LIST_ENTRY water = chantest::Entry(6, "Water Temp");
        water.DataType = 2;
        m_filer.GetChannelList()->AddChannel(water);
    }

    static COMPARISON Make(std::int16_t channel, std::int16_t op, std::int16_t value)
    {
        COMPARISON c = NewComparison();
        c.Channel = channel;
        c.Operator = op;
        c.Value = value;
        return c;
    }

    std::string Text(const COMPARISON& c, bool modifier = false) { return FormatComparisonText(m_filer, c, modifier); }

    CChannelListFiler m_filer;
};

TEST_F(ConditionTexts, OneComparison)
{
    const std::string seconds = ConditionTimeUnits().GetAbbreviation();
    ASSERT_FALSE(seconds.empty());
    const std::string hz = DisplayUnits(9, 0, 0, -1).Raw16ToText(150, true);

    struct Case {
        const char* what;
        COMPARISON comparison;
        bool modifier;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"unlisted channel, raw value", Make(99, 3, 150), false, "Channel Not Found >= 150"});
    cases.push_back({"empty entry", Make(0, 3, 150), false, ""});
    cases.push_back({"listed channel, value in its units", Make(5, 1, 150), false, "Engine Speed > " + hz});
    {
        COMPARISON c = Make(5, 6, 0);
        c.Channel2 = 6;
        cases.push_back({"against a second channel", c, false, "Engine Speed = Water Temp"});
    }
    for (std::int16_t op : {4, 5, 8}) {
        COMPARISON c = Make(5, op, 150);
        cases.push_back({"no operand", c, false, std::string("Engine Speed ") + FindCompareType(op)->RowText});
    }
    {
        COMPARISON c = Make(99, 3, 150);
        c.Delay = 200;
        cases.push_back({"delay", c, false, "Channel Not Found >= 150 (for 2.00 " + seconds + ")"});
        c.Delay = 1;
        cases.push_back({"shortest delay", c, false, "Channel Not Found >= 150 (for 0.01 " + seconds + ")"});
        c.Delay = 0;
        c.Invert = 1;
        cases.push_back({"invert", c, false, "not (Channel Not Found >= 150)"});
    }
    {
        COMPARISON c = Make(99, 3, 150);
        c.ModifyBy = 7;
        c.ModifyCount = 3;
        cases.push_back({"modifier not asked for", c, false, "Channel Not Found >= 150"});
        cases.push_back({"modifier", c, true, "Channel Not Found >= 150 (modify by 7, modify count 3)"});
        c.Delay = 150;
        c.ModifyCount = 0;
        cases.push_back({"modifier after delay", c, true,
                         "Channel Not Found >= 150 (for 1.50 " + seconds + ", modify by 7)"});
    }
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.comparison, c.modifier), c.expected) << c.what;
}

TEST_F(ConditionTexts, ListJoinsRowsWithAndOr)
{
    std::array<COMPARISON, 5> list {Make(5, 4, 0), Make(6, 5, 0), Make(5, 8, 0), Make(6, 4, 0), Make(0, 3, 0)};
    list[0].NewRow = 1; // ignored: the first entry begins row 1
    list[1].NewRow = 0;
    list[2].NewRow = 1;
    list[3].NewRow = 2; // joins the row, no separator
    list[4].NewRow = 1;
    EXPECT_EQ(FormatConditionsText(m_filer, list.data(), 5, false),
              "Engine Speed True and Water Temp False or Engine Speed UpdatedWater Temp True");
    EXPECT_EQ(FormatConditionsText(m_filer, list.data(), 0, false), "");
}

TEST_F(ConditionTexts, EmptyEntriesBringNoSeparator)
{
    std::array<COMPARISON, 3> list {Make(0, 3, 0), Make(6, 5, 0), Make(0, 3, 0)};
    list[1].NewRow = 1;
    list[2].NewRow = 0;
    EXPECT_EQ(FormatConditionsText(m_filer, list.data(), 3, false), "Water Temp False");
}

TEST(ConditionRows, ReadSkipsEmptyEntriesAndWriteCompacts)
{
    std::array<COMPARISON, 6> list {};
    list[1].Channel = 5;
    list[1].NewRow = 1;
    list[4].Channel = 6;
    list[4].NewRow = 2;
    list[4].Spare3[0] = 0x5A;
    const ConditionRows rows = ReadConditionRows(list.data(), 6);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 2u);

    std::array<COMPARISON, 6> saved;
    std::memset(static_cast<void*>(saved.data()), 0xEE, sizeof(saved));
    EXPECT_EQ(WriteConditionRows(rows, saved.data(), 6), 2);
    EXPECT_EQ(saved[0].Channel, 5);
    EXPECT_EQ(saved[0].NewRow, 1) << "entry 0 keeps its flag";
    EXPECT_EQ(saved[1].Channel, 6);
    EXPECT_EQ(saved[1].NewRow, 0);
    EXPECT_EQ(saved[1].Spare3[0], 0x5A) << "spare bytes are carried along";
    const COMPARISON zero {};
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(std::memcmp(&saved[i], &zero, sizeof(zero)), 0) << "entry " << i;
}

TEST(ConditionRows, LaterRowsGetTheFlagAndEmptyRowsDrop)
{
    COMPARISON a = NewComparison();
    a.Channel = 1;
    COMPARISON b = a;
    b.Channel = 2;
    b.NewRow = 0;
    const ConditionRows rows {{}, {a}, {}, {b, a}};
    std::array<COMPARISON, 2> saved {};
    EXPECT_EQ(WriteConditionRows(rows, saved.data(), 2), 2) << "capped at the capacity";
    EXPECT_EQ(saved[1].Channel, 2);
    EXPECT_EQ(saved[1].NewRow, 1);
}

TEST(ConditionRows, OperatorTable)
{
    EXPECT_EQ(FindCompareType(10), nullptr);
    EXPECT_EQ(FindCompareType(-1), nullptr);
    EXPECT_STREQ(FindCompareType(7)->EditorText, "Bit And");
    EXPECT_FALSE(FindCompareType(9)->DelayAllowed);
    EXPECT_TRUE(FindCompareType(9)->HasOperand);
    EXPECT_EQ(NewComparison().Operator, 3);
}

} // namespace
