/*
 * Small helpers for units and scaling: they look units up in the unit tables, tell how many steps
 * make up one unit, find where a mask starts and write numbers as text. The lookups catch what the
 * tables throw for an unknown data type and return nothing or an empty text, so callers need no
 * handler of their own.
 */
#include "commssetup/can_database_scaling.h"

#include "channels/units/display_units.h"
#include "channels/units/unit_tables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char, which bytes above
               // 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The spellings CAN databases use for units the dictionary writes otherwise.
const std::map<std::string, std::string>& UnitSpellings()
{
    static const std::map<std::string, std::string> spellings = {
        {"kph", "km/h"},   {"Cel", "C"},       {"degC", "C"},          {"\xC2\xB0" "C", "C"},
        {"degF", "F"},     {"\xC2\xB0" "F", "F"}, {"m/s2", "m/s/s"},     {"m/s^2", "m/s/s"},
        {"m/s\xC2\xB2", "m/s/s"}, {"1/min", "rpm"}, {"mph", "mile/h"}, {"\xC2\xB0", "deg"},
    };
    return spellings;
}

} // namespace

// The number of zero bits below the mask's lowest set bit: 0xFFF0 gives 4. The bound ends the loop
// for a mask of 0, which gives 31.
int MaskShift(std::uint32_t mask)
{
    int shift = 0;
    while (shift < 31 && ((mask >> shift) & 1u) == 0)
        ++shift;
    return shift;
}

std::optional<UNITS_INFO> UnitsOf(std::int32_t dataType, std::int16_t unit)
{
    try {
        for (const UNITS_INFO& row : CUnitInfoMgr::Instance().GetUnits(dataType))
            if (row.Id == unit)
                return row;
        return std::nullopt;
    } catch (...) { // a data type the tables do not know
        return std::nullopt;
    }
}

std::optional<UNITS_INFO> MatchUnit(std::int32_t dataType, const std::string& given)
{
    if (given.empty())
        return std::nullopt;
    std::string text = given;
    // The spelling is looked up with its exact case, so "kph" becomes "km/h" while "KPH" goes to
    // the tables as it is.
    const auto spelled = UnitSpellings().find(given);
    if (spelled != UnitSpellings().end())
        text = spelled->second;
    try {
        const std::vector<UNITS_INFO>& rows = CUnitInfoMgr::Instance().GetUnits(dataType);
        // Exact matches come first, so that of two abbreviations differing only in case the one
        // written is found.
        for (const UNITS_INFO& row : rows)
            if (row.Abbreviation == text)
                return row;
        for (const UNITS_INFO& row : rows)
            if (SameText(row.Abbreviation, text))
                return row;
    } catch (...) { // a data type the tables do not know
    }
    return std::nullopt;
}

std::string BaseUnitAbbreviation(std::int32_t dataType)
{
    try {
        return DisplayUnits::GetBaseUnits(dataType).GetAbbreviation();
    } catch (...) { // a data type the tables do not know
        return std::string();
    }
}

double StepsPerUnit(const UNITS_INFO& units, std::int16_t decimalExponent)
{
    // With multiplier and divisor 1, exponent 0 and decimalExponent -1, a step is 0.1 units and
    // the result is 10. A multiplier of 0 would divide by zero.
    return double(units.Divisor) / (double(units.Multiplier) * std::pow(10.0, units.Exponent + decimalExponent));
}

std::string DoubleText(double value)
{
    char text[32];
    // Ten significant digits drop the noise of binary fractions: 0.1 + 0.2 is written as 0.3.
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}
