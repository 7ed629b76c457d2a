/*
 * Checks the unit tables behind DisplayUnits: how many rows each data type has, their ids and
 * order, the base units, and lookup by id or by abbreviation. An id lookup that fails raises an
 * exception, while an abbreviation search that fails returns a match with data type -1 and a
 * default record. The last test covers the default record and equality that the search result
 * relies on.
 */
#include "channels/units/display_units.h"
#include "channels/units/data_types.h"
#include "channels/units/unit_tables.h"

#include "units_test_support.h"

#include <algorithm>
#include <vector>

TEST(UnitTables, RowCountsAndIdsZeroToCountMinusOne)
{
    // Indexed by data type id. A data type added without a count here would be expected to have 0
    // rows, because missing array entries are zero.
    const int counts[kDataTypeCount] = {3, 12, 4, 10, 7, 3, 6, 1, 5, 7, 3, 5, 3,
                                        9, 15, 8, 2, 2, 2, 7, 6, 2, 1, 1, 1};
    for (std::int32_t t = 0; t < kDataTypeCount; ++t) {
        EXPECT_EQ(DisplayUnits::GetUnitsCount(t), counts[t]) << t;
        std::list<std::int16_t> ids;
        DisplayUnits::GetUnitsInfoList(t, ids);
        std::vector<std::int16_t> sorted(ids.begin(), ids.end());
        std::sort(sorted.begin(), sorted.end());
        // Each sorted id must equal its index, which rules out both gaps and duplicates.
        for (std::size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(sorted[i], static_cast<std::int16_t>(i)) << "data type " << t;
    }
}

TEST(UnitTables, PressureKeepsItsTableOrder)
{
    // The 99 shows that the list is replaced, not appended to. Table order differs from id order,
    // so an id must not be used as a row position: id 10 stands third.
    std::list<std::int16_t> ids = {99};
    DisplayUnits::GetUnitsInfoList(1, ids);
    EXPECT_EQ(ids, (std::list<std::int16_t>{0, 1, 10, 8, 2, 3, 4, 5, 11, 9, 6, 7}));

    const UNITS_INFO abs = DisplayUnits::FindUnitsInfo(1, 10);
    EXPECT_EQ(abs.Name, "kilopascal abs");
    EXPECT_EQ(abs.Abbreviation, "kPa a");

    std::list<UNITS_INFO> rows;
    DisplayUnits::GetUnitsInfoList(1, rows);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(std::next(rows.begin(), 2)->Name, "kilopascal abs");
    EXPECT_EQ(rows.back().Name, "inches mercury");
}

TEST(UnitTables, UnknownUnitId)
{
    // Type 3 has ten rows and type 0 has three, so 10 and 3 are the first ids past the end. The
    // constructor refuses an unknown unit in the same way as the lookup.
    EXPECT_EQ(MessageOf<Exception>([] { DisplayUnits::FindUnitsInfo(3, 10); }), "Unit type not found.");
    EXPECT_EQ(MessageOf<Exception>([] { DisplayUnits::FindUnitsInfo(0, -1); }), "Unit type not found.");
    EXPECT_EQ(MessageOf<Exception>([] { DisplayUnits(0, 3, 0, -1); }), "Unit type not found.");
}

TEST(UnitTables, RowsWithoutNamesOrAbbreviations)
{
    const UNITS_INFO enumRow = DisplayUnits::FindUnitsInfo(23, 0);
    EXPECT_EQ(DisplayUnits::GetUnitsCount(23), 1);
    EXPECT_EQ(enumRow.Name, "");
    EXPECT_EQ(enumRow.Abbreviation, "");
    EXPECT_EQ(DisplayUnits::FindUnitsInfo(19, 6).Name, "Rich/Lean");
    EXPECT_EQ(DisplayUnits::FindUnitsInfo(19, 6).Abbreviation, "");
    EXPECT_EQ(DisplayUnits::FindUnitsInfo(22, 0).Abbreviation, "");
    // The trailing blank is part of the stored name.
    EXPECT_EQ(DisplayUnits::FindUnitsInfo(14, 1).Name, "cc/min ");
}

TEST(UnitTables, BaseUnitOfEveryType)
{
    struct Case {
        std::int32_t type;
        std::int16_t unit;
        const char* name;
    };
    // The base unit is not simply id 0: pressure uses 1 and time uses 2, so code has to ask
    // GetBaseUnits for it.
    const Case cases[] = {
        {0, 0, "celsius"}, {1, 1, "kilopascal"}, {2, 2, "second"},
        {3, 2, "metre"}, {4, 2, "kilometre/hour"}, {5, 0, "G force"},
        {6, 2, "kilogram"}, {7, 0, "angle percent"}, {8, 0, "degree"},
        {9, 0, "hertz"}, {10, 0, "degree/sec sq'd"}, {11, 1, "newton metre"},
        {12, 0, "watt"}, {13, 2, "litre"}, {14, 0, "cc/sec"},
        {15, 0, "gram/sec"}, {16, 1, "volt"}, {17, 1, "amp"},
        {18, 0, "ohm"}, {19, 0, "Off/On"}, {20, 0, "Lambda"},
        {21, 1, "ratio"}, {22, 0, "none"}, {23, 0, ""},
        {24, 0, "gram/cylinder"},
    };
    for (const Case& c : cases) {
        const DisplayUnits base = DisplayUnits::GetBaseUnits(c.type);
        EXPECT_EQ(base.GetUnits(), c.unit) << c.type;
        EXPECT_EQ(base.GetUnitsName(), c.name) << c.type;
        EXPECT_EQ(base.GetDecimalExponent(), 0);
        EXPECT_EQ(base.GetPrecision(), -1);
    }
}

TEST(UnitTables, AbbreviationSearchIsExactAndFirstTypeWins)
{
    struct Case {
        const char* text;
        std::int32_t type;
        const char* name;
    };
    // Letter case separates units: "G" is a force and "g" a mass.
    const Case cases[] = {
        {"G", 5, "G force"},
        {"g", 6, "gram"},
        {"kPa g", 1, "kilopascal gauge"},
        {"s", 2, "second"},
        {"%", 21, "percent"},
        {"deg", 8, "degree"},
    };
    for (const Case& c : cases) {
        const UnitsAbbreviationMatch match = SearchUnitsByAbbreviation(c.text);
        EXPECT_EQ(match.DataType, c.type) << c.text;
        EXPECT_EQ(match.Units.Name, c.name) << c.text;
    }
    // Neither case nor blanks are adjusted, so "kPa " with a trailing blank finds nothing, and a
    // full unit name is not searched at all.
    for (const char* miss : {"kpa", "KPA", "kPa ", "celsius"}) {
        const UnitsAbbreviationMatch match = SearchUnitsByAbbreviation(miss);
        EXPECT_EQ(match.DataType, -1) << miss;
        EXPECT_TRUE(match.Units.IsDefault()) << miss;
    }
}

TEST(UnitsInfo, DefaultRecordAndValueEquality)
{
    // The default has multiplier 0 and the name "none", so a record can look like the unitless row
    // and still be the default; IsDefault tells them apart.
    const UNITS_INFO none;
    EXPECT_EQ(none.Id, 0);
    EXPECT_EQ(none.Name, "none");
    EXPECT_EQ(none.Abbreviation, "");
    EXPECT_EQ(none.Multiplier, 0);
    EXPECT_EQ(none.Divisor, 1);
    EXPECT_TRUE(none.IsDefault());
    // The unitless row differs from the default only in its multiplier.
    EXPECT_FALSE(DisplayUnits::FindUnitsInfo(22, 0).IsDefault());

    const UNITS_INFO f = DisplayUnits::FindUnitsInfo(0, 1);
    UNITS_INFO copy = f;
    EXPECT_EQ(copy, f);
    copy.Abbreviation = "f";
    EXPECT_FALSE(copy == f);
    // Restoring the copy first makes Offset the only difference in the last check. Fahrenheit is
    // used because its offset is not zero.
    copy = f;
    copy.Offset = 0;
    EXPECT_FALSE(copy == f);
}
