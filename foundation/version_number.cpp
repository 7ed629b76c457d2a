/*
 * Converts between "whole.fraction" text and a pair of 16-bit numbers, the fraction in hundredths.
 * Parsing assigns its outputs only after every check has passed, so a throw leaves the caller's
 * values unchanged.
 */
#include "foundation/version_number.h"

#include "foundation/string_utils.h"
#include "platform/conversion_errors.h"

#include <algorithm>

namespace {

// True for empty text, so ".5" reads as 0 and 50. A second point fails: "1.2.3" leaves "2.3" as
// the fraction.
bool DigitsOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void ParseVersionNumber(const std::string& text, std::uint16_t& whole, std::uint16_t& fraction)
{
    const std::size_t point = text.find('.');
    const std::string wholeText = TrimString(text.substr(0, point));
    const std::string fractionText = point == std::string::npos ? std::string() : TrimString(text.substr(point + 1));
    if (!DigitsOnly(wholeText) || !DigitsOnly(fractionText))
        throw EConvertError("'" + text + "' is not a valid entry");
    std::uint32_t value = 0;
    for (char c : wholeText) {
        value = value * 10 + std::uint32_t(c - '0');
        // Checked after each digit, so the value never exceeds 655359 and cannot wrap, however
        // long the text.
        if (value > 65535)
            throw EIntOverflow("Integer Overflow");
    }
    std::uint16_t hundredths = 0;
    // "5" gives 50, "05" gives 5.
    if (!fractionText.empty())
        hundredths = std::uint16_t(10 * (fractionText[0] - '0'));
    if (fractionText.size() > 1)
        hundredths = std::uint16_t(hundredths + (fractionText[1] - '0'));
    whole = std::uint16_t(value);
    fraction = hundredths;
}

std::string FormatVersionNumber(std::uint16_t whole, std::uint16_t fraction)
{
    return FormatString("%u.%02u", unsigned(whole), unsigned(fraction % 100));
}
