#pragma once

#include "channels/units/units_info.h"

#include <cstdint>
#include <list>
#include <string>

struct UNITS_CONVERSION;

// How one value is stored and shown: its data type, the unit it is shown in,
// the decimal exponent of its raw integer (raw * 10^exponent is the value in
// the type's base unit), integer or floating handling, and whether it is a
// difference. Turns raw values into text and typed text back into raw values.
class DisplayUnits {
public:
    // Raises "Bad data type", "Unit type not found." or "Bad divisor".
    DisplayUnits(std::int32_t dataType, std::int16_t units, std::int16_t decimalExponent,
                 std::int32_t precision);

    // Equal when data type, unit and decimal exponent are; precision, the
    // relative flag and the copied unit row are not compared.
    bool operator==(const DisplayUnits& other) const;
    bool operator!=(const DisplayUnits& other) const { return !(*this == other); }

    std::int32_t GetDataType() const { return m_dataType; }
    std::int16_t GetUnits() const { return m_units; }
    std::int16_t GetDecimalExponent() const { return m_decimalExponent; }
    std::int32_t GetPrecision() const { return m_precision; }
    bool IsRelative() const { return m_relative; }
    double GetMultiplier() const { return m_unitsInfo.Multiplier; }
    double GetDivisor() const { return m_unitsInfo.Divisor; }
    double GetOffset() const { return m_unitsInfo.Offset; }
    std::int16_t GetUnitsExponent() const { return m_unitsInfo.Exponent; }
    const std::string& GetAbbreviation() const { return m_unitsInfo.Abbreviation; }
    const std::string& GetUnitsName() const { return m_unitsInfo.Name; }

    // A difference rather than a reading: no offset in either direction.
    void MakeRelative();

    // The decimals integer values show: -(unit exponent + decimal exponent).
    std::int16_t GetDisplayDecimals() const;
    std::int16_t GetDisplayDecimals(std::int16_t decimalExponent) const;

    bool IsUnitless() const;

    // Typed text (a number, optionally a blank and an abbreviation of the data
    // type) to a raw value in these units' decimal exponent of the base unit.
    std::int16_t TextToRaw16(const std::string& text) const;
    std::uint32_t TextToRawU32(const std::string& text) const;
    std::int32_t TextToRaw32(const std::string& text) const;

    std::string Raw16ToText(std::int16_t raw, bool withAbbreviation) const;
    std::string RawU32ToText(std::uint32_t raw, bool withAbbreviation) const;
    std::string Raw32ToText(std::int32_t raw, bool withAbbreviation) const;

    double TextToValue(const std::string& text) const;
    std::string ValueToText(double value, bool withAbbreviation) const;

    void Raw16ToDisplay(std::int16_t raw, std::int16_t& mantissa, std::int16_t& exponent) const;
    std::int16_t DisplayToRaw16(std::int16_t mantissa, std::int16_t exponent) const;

    // Time values as clock text in one of the formats of eTIME_FORMAT.
    std::string TimeToText(std::int32_t raw, bool withAbbreviation, std::int32_t timeFormat) const;

    // One raw step with the abbreviation, e.g. "0.1 C".
    std::string GetResolutionText() const;
    // "name (abbreviation)", or whichever of the two is not empty.
    std::string GetUnitsDescription() const;
    // "(abbreviation)" or "( abbreviation )"; empty without an abbreviation.
    std::string GetBracketedAbbreviation(bool spaced) const;

    // Data types (definitions in data_types.cpp).
    static std::int32_t CheckDataType(std::int32_t dataType);
    static std::string GetDataTypeName(std::int32_t dataType);
    static char GetDataTypeCode(std::int32_t dataType);

    // Unit tables (definitions in unit_tables.cpp).
    static std::int32_t GetUnitsCount(std::int32_t dataType);
    static UNITS_INFO FindUnitsInfo(std::int32_t dataType, std::int16_t unitId);
    static void GetUnitsInfoList(std::int32_t dataType, std::list<std::int16_t>& unitIds);
    static void GetUnitsInfoList(std::int32_t dataType, std::list<UNITS_INFO>& units);

    static DisplayUnits GetBaseUnits(std::int32_t dataType);
    static bool IsBaseUnits(const DisplayUnits& units);
    static void GetDisplayUnitsList(std::int32_t dataType, std::list<DisplayUnits>& list);
    // Exact, case-sensitive search over all data types; false for an empty
    // text or no match, leaving the units as they were.
    static bool FindByAbbreviation(const std::string& abbreviation, DisplayUnits& units);
    static bool LessByName(const DisplayUnits& a, const DisplayUnits& b);

    // Unit conversion (definitions in unit_conversion.cpp).
    static bool IsConvertible(const DisplayUnits& from, const DisplayUnits& to);
    static bool GetConversion(const DisplayUnits& from, const DisplayUnits& to,
                              UNITS_CONVERSION& conversion);

private:
    std::int32_t m_dataType;
    std::int16_t m_units;
    std::int16_t m_decimalExponent;
    UNITS_INFO m_unitsInfo;
    std::int32_t m_precision;
    bool m_relative = false;
};

// The unit named by the abbreviation after a typed number: the default unit
// when there is none, else the first unit id of the data type whose
// abbreviation matches ignoring case. Raises EConvertError "Abbreviation not
// valid for this data type".
std::int16_t UnitIdFromAbbreviation(const std::string& text, std::int32_t dataType,
                                    std::int16_t defaultUnitId);

// x rounded half away from zero to n decimals.
double RoundToDecimals(double x, std::int32_t n);
