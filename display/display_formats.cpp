#include "display/display_formats.h"

#include <algorithm>

bool IsDisplayFormatOffered(std::size_t index, std::int32_t dataType, std::int16_t decimalExponent)
{
    if (index >= DISPLAY_FORMATS.size() || DISPLAY_FORMATS[index].Never)
        return false;
    const DisplayFormat& format = DISPLAY_FORMATS[index];
    return format.Any || (dataType == kTimeDataType && decimalExponent == format.TimeExponent);
}

std::string NumericDigitPattern(int position)
{
    switch (position) {
    case 0:
        return "199";
    case 1:
        return "1999";
    case 2:
        return "9999";
    default:
        return "9999999999999";
    }
}

namespace {

std::string DecimalText(const std::string& pattern, std::int32_t decimals)
{
    if (decimals <= 0)
        return pattern;
    const auto n = static_cast<std::int32_t>(pattern.size());
    if (decimals >= n)
        return "." + pattern;
    return pattern.substr(0, static_cast<std::size_t>(n - decimals)) + "."
        + pattern.substr(static_cast<std::size_t>(n - decimals));
}

} // namespace

std::string MaxValueText(const std::string& pattern, std::int32_t format, std::int32_t decimals, bool colon)
{
    const std::size_t n = pattern.size();
    const char c = n > 0 ? pattern[0] : '0';
    const char s = colon ? ':' : '.';
    const std::string tens(1, std::min(c, '5'));
    switch (format) {
    case DISPLAY_FORMAT_DECIMAL:
        return DecimalText(pattern, decimals);
    case DISPLAY_FORMAT_OMIT_MSD:
        return DecimalText(c == '1' ? pattern.substr(1) : pattern, decimals);
    case DISPLAY_FORMAT_DP_REMOVAL:
        return pattern;
    case DISPLAY_FORMAT_M_SS_H:
        if (n == 4)
            return std::string(1, c) + s + "59.9";
        [[fallthrough]];
    case DISPLAY_FORMAT_SS_HH:
        if (n == 4 || (n == 3 && c == '9'))
            return tens + "9.99";
        [[fallthrough]];
    case DISPLAY_FORMAT_MM_SS:
        if (n == 4)
            return tens + "9.59";
        [[fallthrough]];
    case DISPLAY_FORMAT_H_MM_S:
        if (n == 4)
            return std::string(1, c) + s + "59.9";
        [[fallthrough]];
    case DISPLAY_FORMAT_HH_MM:
        if (n == 4)
            return std::string(1, c) + "9.59";
        return pattern;
    default:
        return pattern;
    }
}
