#include "channels/units/time_format.h"

#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "platform/conversion_errors.h"
#include "platform/locale_separators.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

std::string Format(const char* format, long long a, char s1, long long b)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, s1, b);
    return buffer;
}

std::string Format(const char* format, long long a, char s1, long long b, char s2, long long c)
{
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, format, a, s1, b, s2, c);
    return buffer;
}

} // namespace

std::string FormatTimeHundredths(std::int32_t hundredths, std::int32_t timeFormat)
{
    const LocaleSeparators separators = GetLocaleSeparators();
    const char t = separators.Time;
    const char d = separators.Decimal;
    const long long a = std::llabs(static_cast<long long>(hundredths));
    const long long c = a % 100;
    const long long s = a / 100;
    const long long sec = s % 60;
    const long long m = s / 60;
    const long long mm = m % 60;
    const long long hh = m / 60;

    std::string text;
    switch (timeFormat) {
    case tf_HHMM:
        text = Format("%02lld%c%02lld", hh, t, mm);
        break;
    case tf_MMSS:
        text = Format("%02lld%c%02lld", m, t, sec);
        break;
    case tf_MMSSHH:
        text = Format("%02lld%c%02lld%c%02lld", m, t, sec, d, c);
        break;
    case tf_SSHH:
        text = Format("%02lld%c%02lld", s, d, c);
        break;
    default:
        text = Format("%02lld%c%02lld%c%02lld", hh, t, mm, t, sec);
        break;
    }
    return hundredths < 0 ? "-" + text : text;
}

std::string GetTimeFormatName(std::int32_t timeFormat)
{
    const LocaleSeparators separators = GetLocaleSeparators();
    const std::string t(1, separators.Time);
    const std::string d(1, separators.Decimal);
    switch (timeFormat) {
    case tf_DEFAULT:
        return "Default";
    case tf_HHMM:
        return "HH" + t + "MM";
    case tf_HHMMSS:
        return "HH" + t + "MM" + t + "SS";
    case tf_MMSS:
        return "MM" + t + "SS";
    case tf_MMSSHH:
        return "MM" + t + "SS" + d + "hh";
    case tf_SSHH:
        return "SS" + d + "hh";
    case tf_DECIMAL:
        return "Decimal";
    default:
        return "Unknown time format";
    }
}

std::string DisplayUnits::TimeToText(std::int32_t raw, bool withAbbreviation,
                                     std::int32_t timeFormat) const
{
    const std::int16_t decimals = GetDisplayDecimals();
    if (m_dataType != dtTime || decimals > 2 || timeFormat == tf_DECIMAL)
        return Raw32ToText(raw, withAbbreviation);
    if (timeFormat == tf_DEFAULT)
        timeFormat = decimals >= 1 ? tf_MMSSHH : tf_HHMMSS;
    // Clock text always counts from seconds, whatever unit is shown.
    // Dividing by an exact power of ten keeps whole results whole.
    const int power = m_decimalExponent + 2;
    const double h = std::trunc(power >= 0 ? raw * std::pow(10.0, power) : raw / std::pow(10.0, -power));
    if (!(h >= std::numeric_limits<std::int32_t>::min() && h <= std::numeric_limits<std::int32_t>::max()))
        throw EIntOverflow("Integer overflow");
    return FormatTimeHundredths(static_cast<std::int32_t>(h), timeFormat);
}
