/*
 * Checks filters that accept or refuse a channel from its id and its CHANNEL_LIST_ENTRY, first one
 * by one and then combined. A ChannelSelectFilterList owns the filters added to it and is itself a
 * filter, so lists can be nested; it accepts when none of its filters refuses. Entry sets just the
 * fields that the unit filters look at, and CProbeFilter logs calls and destruction so that the
 * order inside a list can be seen. Errors from the unit tables are expected to come out of Accept
 * as exceptions, not as refusals.
 */
#include "channels/ui/channel_select_filter.h"
#include "platform/exception.h"
#include "tests/channels/units_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr std::int16_t kPressure = 1;
constexpr std::int16_t kKilopascal = 1;
constexpr std::int16_t kBar = 4;

CHANNEL_LIST_ENTRY Entry(std::int16_t dataType, std::int16_t units, std::int16_t exponent)
{
    CHANNEL_LIST_ENTRY entry;
    entry.DataType = dataType;
    entry.Units = units;
    entry.DecimalExponent = exponent;
    return entry;
}

// Answers as told and records that it was asked and destroyed.
class CProbeFilter : public ChannelSelectFilter {
public:
    CProbeFilter(bool answer, std::vector<int>& log, int name) : m_answer(answer), m_log(log), m_name(name) {}
    // The negated name marks destruction in the same log, so names must be above zero to tell the
    // two events apart.
    ~CProbeFilter() override { m_log.push_back(-m_name); }
    bool Accept(std::int16_t, const CHANNEL_LIST_ENTRY&) const override
    {
        m_log.push_back(m_name);
        return m_answer;
    }

private:
    bool m_answer;
    // The log is borrowed and is written to from the destructor, so it must outlive the filter.
    std::vector<int>& m_log;
    int m_name;
};

TEST(ChannelSelectFilterTest, EmptyListAcceptsAllAndEmptyAllowListNone)
{
    const CHANNEL_LIST_ENTRY entry;
    ChannelSelectFilterList empty;
    for (const std::int16_t id : {-1, 0, 1, 32767})
        EXPECT_TRUE(empty.Accept(id, entry)) << id;

    ChannelSelectFilterList withAllowList;
    withAllowList.AddFilter(std::make_unique<ChannelSelectAllowList>());
    for (const std::int16_t id : {-1, 0, 1, 32767})
        EXPECT_FALSE(withAllowList.Accept(id, entry)) << id;
}

TEST(ChannelSelectFilterTest, AllowListAcceptsTheIdsAddedOnly)
{
    ChannelSelectAllowList allow;
    allow.AddChannel(12);
    allow.AddChannel(12);
    allow.AddChannel(-4);
    const CHANNEL_LIST_ENTRY entry;
    EXPECT_TRUE(allow.Accept(12, entry));
    EXPECT_TRUE(allow.Accept(-4, entry));
    EXPECT_FALSE(allow.Accept(13, entry));
    EXPECT_FALSE(allow.Accept(0, entry));
}

TEST(ChannelSelectFilterTest, ExcludeIdRefusesOnlyItsIdWhateverTheEntry)
{
    ChannelSelectExcludeId exclude(5);
    CHANNEL_LIST_ENTRY entry = Entry(kPressure, kKilopascal, 0);
    // The record carries a different id from the argument, which shows that the argument decides.
    entry.Id = 6;
    EXPECT_FALSE(exclude.Accept(5, entry));
    entry.Id = 5;
    EXPECT_TRUE(exclude.Accept(6, entry));
    EXPECT_TRUE(exclude.Accept(-5, entry));
    // An entry that no unit table knows does not matter to it.
    EXPECT_TRUE(exclude.Accept(4, Entry(99, 99, 0)));
}

TEST(ChannelSelectFilterTest, DecimalsAreThoseShownInTheChannelsOwnUnits)
{
    struct Case {
        std::int32_t decimals;
        CHANNEL_LIST_ENTRY entry;
        bool accepted;
    };
    const Case cases[] = {
        {1, Entry(kPressure, kKilopascal, -1), true},
        {1, Entry(kPressure, kKilopascal, -2), false},
        {2, Entry(kPressure, kKilopascal, -2), true},
        // bar has unit exponent -2: raw exponent 1 shows one decimal place.
        {1, Entry(kPressure, kBar, 1), true},
        {1, Entry(kPressure, kBar, -1), false},
        {3, Entry(kPressure, kBar, -1), true},
    };
    // The decimals shown are minus the sum of the unit's exponent and the entry's: bar at -1 gives
    // -(-2 - 1) = 3, so a filter for 1 refuses it and one for 3 accepts it.
    for (const Case& c : cases) {
        ChannelSelectMatchDecimals filter(c.decimals);
        EXPECT_EQ(filter.Accept(1, c.entry), c.accepted)
            << c.decimals << " decimals, unit " << c.entry.Units << ", exponent " << c.entry.DecimalExponent;
    }
}

TEST(ChannelSelectFilterTest, UnitsMustMatchInTypeUnitAndExponent)
{
    ChannelSelectMatchUnits filter(DisplayUnits(kPressure, kBar, -2, 2));
    // The two refused entries below each differ from the filter in one field, first the exponent
    // and then the unit.
    EXPECT_TRUE(filter.Accept(1, Entry(kPressure, kBar, -2)));
    EXPECT_FALSE(filter.Accept(1, Entry(kPressure, kBar, -1)));
    EXPECT_FALSE(filter.Accept(1, Entry(kPressure, kKilopascal, -2)));
}

TEST(ChannelSelectFilterTest, DataTypeCompareIsSignExtended)
{
    ChannelSelectMatchDataType pressure(kPressure);
    EXPECT_TRUE(pressure.Accept(1, Entry(kPressure, kBar, 0)));
    EXPECT_FALSE(pressure.Accept(1, Entry(2, 0, 0)));
    ChannelSelectMatchDataType negative(-1);
    EXPECT_TRUE(negative.Accept(1, Entry(-1, 0, 0)));
    // 65535 has the same low 16 bits as -1, but the entry's 16-bit type widens to -1 for the
    // compare, so the two differ.
    ChannelSelectMatchDataType wide(65535);
    EXPECT_FALSE(wide.Accept(1, Entry(-1, 0, 0)));
}

TEST(ChannelSelectFilterTest, UnitErrorsReachTheCaller)
{
    ChannelSelectMatchDecimals decimals(0);
    EXPECT_EQ(MessageOf<Exception>([&] { decimals.Accept(1, Entry(99, 0, 0)); }), "Bad data type");
    ChannelSelectFilterList list;
    list.AddFilter(std::make_unique<ChannelSelectMatchUnits>(DisplayUnits(kPressure, kBar, -2, 2)));
    // The list lets the exception through instead of treating it as a refusal.
    EXPECT_EQ(MessageOf<Exception>([&] { list.Accept(1, Entry(kPressure, 999, 0)); }), "Unit type not found.");
}

TEST(ChannelSelectFilterTest, ListStopsAtTheFirstRefusalAndDestroysInOrder)
{
    std::vector<int> log;
    {
        ChannelSelectFilterList list;
        list.AddFilter(std::make_unique<CProbeFilter>(true, log, 1));
        list.AddFilter(std::make_unique<CProbeFilter>(false, log, 2));
        list.AddFilter(std::make_unique<CProbeFilter>(true, log, 3));
        auto nested = std::make_unique<ChannelSelectFilterList>();
        nested->AddFilter(std::make_unique<CProbeFilter>(true, log, 4));
        list.AddFilter(std::move(nested));
        list.AddFilter(nullptr);
        EXPECT_FALSE(list.Accept(7, CHANNEL_LIST_ENTRY()));
        // Filter 2 refuses, so neither filter 3 nor filter 4 in the nested list is asked.
        EXPECT_EQ(log, (std::vector<int>{1, 2}));
        log.clear();
    }
    // Filter 4 goes last because its owner, the nested list, was added after filter 3.
    EXPECT_EQ(log, (std::vector<int>{-1, -2, -3, -4}));
}

TEST(ChannelSelectFilterTest, NestedListsAcceptWhenAllTheirFiltersDo)
{
    ChannelSelectFilterList outer;
    auto inner = std::make_unique<ChannelSelectFilterList>();
    inner->AddFilter(std::make_unique<ChannelSelectExcludeId>(3));
    outer.AddFilter(std::move(inner));
    outer.AddFilter(std::make_unique<ChannelSelectMatchDataType>(kPressure));
    EXPECT_TRUE(outer.Accept(2, Entry(kPressure, kBar, 0)));
    // The inner list's refusal is enough; the type filter of the outer list would accept this
    // entry.
    EXPECT_FALSE(outer.Accept(3, Entry(kPressure, kBar, 0)));
    EXPECT_FALSE(outer.Accept(2, Entry(2, 0, 0)));
}

} // namespace
