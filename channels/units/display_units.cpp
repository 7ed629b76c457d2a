#include "channels/units/display_units.h"

#include "channels/units/data_types.h"
#include "channels/units/scaled_decimal.h"
#include "channels/units/unit_tables.h"
#include "platform/ansi_text.h"
#include "platform/conversion_errors.h"
#include "platform/locale_float_text.h"
#include "platform/locale_separators.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

const char* const kIntegerOverflow = "Integer overflow";

std::string WithAbbreviation(std::string text, const std::string& abbreviation, bool append)
{
    if (append && !abbreviation.empty())
        text += " " + abbreviation;
    return text;
}

// Case-blind comparison as the user's locale makes it; plain ASCII, as every
// abbreviation is, needs no conversion.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    const auto ascii = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (ascii(a) && ascii(b)) {
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
                   return lower(x) == lower(y);
               });
    }
    return QString::compare(AnsiToUnicode(a), AnsiToUnicode(b), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void NotValidEntry(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid entry");
}

// Floor of x + 0.5, held to the int32 range. Not-a-number has no integer.
std::int32_t RoundToInt32Clamped(double x)
{
    if (std::isnan(x))
        throw EIntOverflow(kIntegerOverflow);
    if (x + 2147483648.0 <= -0.5)
        return std::numeric_limits<std::int32_t>::min();
    if (x - 2147483647.0 >= 0.5)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::floor(x + 0.5));
}

// Fixed-point text with the locale decimal separator and no grouping; no
// separator when there are no decimals.
std::string FixedText(double value, std::int32_t decimals)
{
    if (!std::isfinite(value)) {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
    // A double has no digits past the 1100th decimal place.
    const std::int32_t places = std::clamp(decimals, 0, 1100);
    std::string text(places + 330, '\0');
    // Adding 0.0 turns -0.0 into 0.0: a value that rounds to zero shows no sign.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value + 0.0,
                                      std::chars_format::fixed, places);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    const char separator = GetLocaleSeparators().Decimal;
    for (char& c : text) {
        if (c == '.')
            c = separator;
    }
    return text;
}

template <typename T, typename Parse, typename Convert>
T TextToRaw(const DisplayUnits& own, const std::string& text, Parse parse, Convert convert)
{
    T mantissa = 0;
    std::int16_t exponent = 0;
    std::string rest;
    if (!parse(text, mantissa, exponent, rest))
        NotValidEntry(text);
    // The typed unit may differ from the shown one; a difference has no offset.
    const std::int16_t unit = UnitIdFromAbbreviation(rest, own.GetDataType(), own.GetUnits());
    UNITS_INFO info = DisplayUnits::FindUnitsInfo(own.GetDataType(), unit);
    if (own.IsRelative())
        info.Offset = 0;
    T raw = 0;
    if (!convert(mantissa, exponent, info, own.GetDecimalExponent(), raw))
        throw EIntOverflow(kIntegerOverflow);
    return raw;
}

} // namespace

DisplayUnits::DisplayUnits(std::int32_t dataType, std::int16_t units, std::int16_t decimalExponent,
                           std::int32_t precision)
    : m_dataType(dataType),
      m_units(units),
      m_decimalExponent(decimalExponent),
      m_unitsInfo(FindUnitsInfo(dataType, units)),
      m_precision(precision)
{
    if (m_unitsInfo.Divisor == 0)
        throw Exception("Bad divisor");
}

bool DisplayUnits::operator==(const DisplayUnits& other) const
{
    return m_dataType == other.m_dataType && m_units == other.m_units
        && m_decimalExponent == other.m_decimalExponent;
}

void DisplayUnits::MakeRelative()
{
    m_unitsInfo.Offset = 0;
    m_relative = true;
}

std::int16_t DisplayUnits::GetDisplayDecimals() const
{
    return GetDisplayDecimals(m_decimalExponent);
}

std::int16_t DisplayUnits::GetDisplayDecimals(std::int16_t decimalExponent) const
{
    return static_cast<std::int16_t>(-(m_unitsInfo.Exponent + decimalExponent));
}

bool DisplayUnits::IsUnitless() const
{
    return m_dataType == 22 && m_units == 0;
}

std::int16_t DisplayUnits::TextToRaw16(const std::string& text) const
{
    return TextToRaw<std::int16_t>(*this, text, TextToMantissa16, MantissaToRaw16);
}

std::uint32_t DisplayUnits::TextToRawU32(const std::string& text) const
{
    return TextToRaw<std::uint32_t>(*this, text, TextToMantissaU32, MantissaToRawU32);
}

std::int32_t DisplayUnits::TextToRaw32(const std::string& text) const
{
    return TextToRaw<std::int32_t>(*this, text, TextToMantissa32, MantissaToRaw32);
}

std::string DisplayUnits::Raw16ToText(std::int16_t raw, bool withAbbreviation) const
{
    std::int16_t mantissa = 0;
    std::int16_t exponent = 0;
    if (!RawToMantissa16(raw, m_unitsInfo, m_decimalExponent, mantissa, exponent))
        throw EIntOverflow(kIntegerOverflow);
    return WithAbbreviation(MantissaToText16(mantissa, exponent), GetAbbreviation(), withAbbreviation);
}

std::string DisplayUnits::RawU32ToText(std::uint32_t raw, bool withAbbreviation) const
{
    std::uint32_t mantissa = 0;
    std::int16_t exponent = 0;
    if (!RawToMantissaU32(raw, m_unitsInfo, m_decimalExponent, mantissa, exponent))
        throw EIntOverflow(kIntegerOverflow);
    return WithAbbreviation(MantissaToTextU32(mantissa, exponent), GetAbbreviation(), withAbbreviation);
}

std::string DisplayUnits::Raw32ToText(std::int32_t raw, bool withAbbreviation) const
{
    std::int32_t mantissa = 0;
    std::int16_t exponent = 0;
    if (!RawToMantissa32(raw, m_unitsInfo, m_decimalExponent, mantissa, exponent))
        throw EIntOverflow(kIntegerOverflow);
    return WithAbbreviation(MantissaToText32(mantissa, exponent), GetAbbreviation(), withAbbreviation);
}

double DisplayUnits::TextToValue(const std::string& text) const
{
    if (m_precision == -1)
        return TextToRaw32(text);
    const double v = LocaleTextToDouble(text);
    const double scale = std::pow(10.0, m_decimalExponent + m_unitsInfo.Exponent);
    return (v / scale - m_unitsInfo.Offset)
        / (double(m_unitsInfo.Multiplier) / double(m_unitsInfo.Divisor));
}

std::string DisplayUnits::ValueToText(double value, bool withAbbreviation) const
{
    if (m_precision == -1)
        return Raw32ToText(RoundToInt32Clamped(value), withAbbreviation);
    const double scale = std::pow(10.0, m_decimalExponent + m_unitsInfo.Exponent);
    double d = (value * m_unitsInfo.Multiplier / m_unitsInfo.Divisor + m_unitsInfo.Offset) * scale;
    const std::int32_t decimals = m_precision - m_unitsInfo.Exponent;
    d = RoundToDecimals(d, decimals);
    return WithAbbreviation(FixedText(d, decimals), GetAbbreviation(), withAbbreviation);
}

void DisplayUnits::Raw16ToDisplay(std::int16_t raw, std::int16_t& mantissa, std::int16_t& exponent) const
{
    if (!RawToMantissa16(raw, m_unitsInfo, m_decimalExponent, mantissa, exponent))
        throw EIntOverflow(kIntegerOverflow);
}

std::int16_t DisplayUnits::DisplayToRaw16(std::int16_t mantissa, std::int16_t exponent) const
{
    std::int16_t raw = 0;
    if (!MantissaToRaw16(mantissa, exponent, m_unitsInfo, m_decimalExponent, raw))
        throw EIntOverflow(kIntegerOverflow);
    return raw;
}

std::string DisplayUnits::GetResolutionText() const
{
    UNITS_INFO step = m_unitsInfo;
    step.Offset = 0;
    std::int16_t mantissa = 0;
    std::int16_t exponent = 0;
    if (!RawToMantissa16(1, step, m_decimalExponent, mantissa, exponent))
        throw EIntOverflow(kIntegerOverflow);
    return WithAbbreviation(MantissaToText16(mantissa, exponent), GetAbbreviation(), true);
}

std::string DisplayUnits::GetUnitsDescription() const
{
    const std::string& name = GetUnitsName();
    const std::string& abbreviation = GetAbbreviation();
    if (name.empty())
        return abbreviation;
    if (abbreviation.empty())
        return name;
    return name + " (" + abbreviation + ")";
}

std::string DisplayUnits::GetBracketedAbbreviation(bool spaced) const
{
    const std::string& abbreviation = GetAbbreviation();
    if (abbreviation.empty())
        return std::string();
    return spaced ? "( " + abbreviation + " )" : "(" + abbreviation + ")";
}

DisplayUnits DisplayUnits::GetBaseUnits(std::int32_t dataType)
{
    for (const UNITS_INFO& units : CUnitInfoMgr::Instance().GetUnits(dataType)) {
        if (units.HasBaseScaling())
            return DisplayUnits(dataType, units.Id, 0, -1);
    }
    throw Exception("Cannot determine base units for this data type.");
}

bool DisplayUnits::IsBaseUnits(const DisplayUnits& units)
{
    if (units.m_dataType < 0 || units.m_dataType >= kDataTypeCount)
        return false;
    for (const UNITS_INFO& row : CUnitInfoMgr::Instance().GetUnits(units.m_dataType)) {
        if (row.Id == units.m_units && row.HasBaseScaling())
            return true;
    }
    return false;
}

void DisplayUnits::GetDisplayUnitsList(std::int32_t dataType, std::list<DisplayUnits>& list)
{
    const std::vector<UNITS_INFO>& rows = CUnitInfoMgr::Instance().GetUnits(dataType);
    list.clear();
    for (const UNITS_INFO& units : rows)
        list.emplace_back(dataType, units.Id, units.Exponent, -1);
}

bool DisplayUnits::FindByAbbreviation(const std::string& abbreviation, DisplayUnits& units)
{
    if (abbreviation.empty())
        return false;
    const UnitsAbbreviationMatch match = SearchUnitsByAbbreviation(abbreviation);
    if (match.DataType < 0)
        return false;
    units = DisplayUnits(match.DataType, match.Units.Id, match.Units.Exponent, -1);
    return true;
}

bool DisplayUnits::LessByName(const DisplayUnits& a, const DisplayUnits& b)
{
    return a.GetUnitsName() < b.GetUnitsName();
}

std::int16_t UnitIdFromAbbreviation(const std::string& text, std::int32_t dataType,
                                    std::int16_t defaultUnitId)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    if (begin == end)
        return defaultUnitId;
    const std::string typed = text.substr(begin, end - begin);
    const std::vector<UNITS_INFO>& rows = CUnitInfoMgr::Instance().GetUnits(dataType);
    // By unit id, not table order.
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(rows.size()); ++id) {
        for (const UNITS_INFO& units : rows) {
            if (units.Id == id && SameIgnoringCase(units.Abbreviation, typed))
                return static_cast<std::int16_t>(id);
        }
    }
    throw EConvertError("Abbreviation not valid for this data type");
}

double RoundToDecimals(double x, std::int32_t n)
{
    double t = x * std::pow(10.0, n + 1);
    t += x >= 0 ? 5.0 : -5.0;
    t /= 10.0;
    return std::trunc(t) / std::pow(10.0, n);
}
