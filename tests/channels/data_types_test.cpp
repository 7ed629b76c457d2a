/*
 * Checks the table of data types, numbered 0 to 24, that DisplayUnits looks up by number. The
 * tests sample names and letter codes, check that the codes are distinct, and make sure that
 * operations taking a type refuse a number outside the table with the same message.
 * GetAllDataTypes is checked for adding to a set without clearing it.
 */
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"

#include "units_test_support.h"

#include <functional>
#include <set>

TEST(DataTypes, NamesAndCodes)
{
    struct Case {
        std::int32_t type;
        const char* name;
        char code;
    };
    const Case cases[] = {
        {0, "Temperature", 'T'},
        {1, "Pressure & Stress", 'P'},
        {2, "Time", 'Z'},
        {3, "Length & Distance", 'D'},
        {17, "Current", 'I'},
        {19, "Off/On", 'B'},
        {23, "Enum", 'J'},
        {24, "Mass Consumption", 'H'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayUnits::GetDataTypeName(c.type), c.name) << c.type;
        EXPECT_EQ(DisplayUnits::GetDataTypeCode(c.type), c.code) << c.type;
        // A valid type comes back unchanged.
        EXPECT_EQ(DisplayUnits::CheckDataType(c.type), c.type);
    }
}

TEST(DataTypes, CodesAreDistinctUpperCaseLetters)
{
    std::set<char> codes;
    for (std::int32_t t = 0; t < kDataTypeCount; ++t) {
        const char code = DisplayUnits::GetDataTypeCode(t);
        EXPECT_TRUE(code >= 'A' && code <= 'Z') << t;
        codes.insert(code);
    }
    // The set drops duplicates, so 25 members means that no code is shared.
    EXPECT_EQ(codes.size(), 25u);
}

TEST(DataTypes, EveryPerTypeOperationRefusesOutOfRangeTypes)
{
    std::list<std::int16_t> ids;
    std::list<UNITS_INFO> rows;
    std::list<DisplayUnits> units;
    const std::function<void(std::int32_t)> calls[] = {
        [](std::int32_t t) { DisplayUnits::CheckDataType(t); },
        [](std::int32_t t) { DisplayUnits::GetDataTypeName(t); },
        [](std::int32_t t) { DisplayUnits::GetDataTypeCode(t); },
        [](std::int32_t t) { DisplayUnits::GetUnitsCount(t); },
        [](std::int32_t t) { DisplayUnits::FindUnitsInfo(t, 0); },
        [&](std::int32_t t) { DisplayUnits::GetUnitsInfoList(t, ids); },
        [&](std::int32_t t) { DisplayUnits::GetUnitsInfoList(t, rows); },
        [&](std::int32_t t) { DisplayUnits::GetDisplayUnitsList(t, units); },
        [](std::int32_t t) { DisplayUnits::GetBaseUnits(t); },
        [](std::int32_t t) { DisplayUnits(t, 0, 0, -1); },
    };
    // These are the nearest numbers outside the range on either side. The type must be checked
    // before the unit, or a call that passes unit 0 could report a different error.
    for (const std::int32_t type : {-1, 25}) {
        for (const auto& call : calls)
            EXPECT_EQ(MessageOf<Exception>([&] { call(type); }), "Bad data type") << type;
    }
}

TEST(DataTypes, GetAllDataTypesKeepsExistingMembers)
{
    std::set<std::int32_t> types = {7, 100};
    GetAllDataTypes(types);
    // 7 is already a type and is counted once; 100 isn't one and stays, giving 25 + 1 = 26.
    EXPECT_EQ(types.size(), 26u);
    EXPECT_EQ(*types.begin(), 0);
    EXPECT_TRUE(types.count(24));
    EXPECT_TRUE(types.count(100));
}
