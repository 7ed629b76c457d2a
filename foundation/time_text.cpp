#include "foundation/time_text.h"

#include "foundation/string_utils.h"
#include "platform/integer_text.h"
#include "platform/locale_separators.h"

namespace {

// Removes control characters and blanks at both ends.
std::string TrimControls(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

bool AllDigits(const std::string& text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

void ParseSecondsHundredths(const std::string& text, std::uint16_t& seconds, std::uint16_t& hundredths)
{
    const std::size_t dot = text.find('.');
    const std::string whole = TrimControls(dot == std::string::npos ? text : text.substr(0, dot));
    const std::string fraction = dot == std::string::npos ? std::string() : TrimControls(text.substr(dot + 1));

    const auto rejected = [&text] {
        return EConvertError(FormatString("'%s' is not a valid entry", text.c_str()));
    };
    if (!AllDigits(fraction))
        throw rejected();
    std::uint16_t parts = 0;
    if (!fraction.empty())
        parts = static_cast<std::uint16_t>((fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0));

    if (!AllDigits(whole))
        throw rejected();
    int value = 0;
    if (!whole.empty())
        value = StrToInt(whole);
    if (value < 0 || value > 65535)
        throw EIntOverflow("Integer Overflow");

    seconds = static_cast<std::uint16_t>(value);
    hundredths = parts;
}

std::string FormatSecondsHundredths(std::uint16_t seconds, std::uint16_t hundredths)
{
    return FormatString("%u.%02u", unsigned(seconds), unsigned(hundredths % 100));
}

std::string FormatSecondsHMS(std::uint32_t seconds)
{
    const char separator = GetLocaleSeparators().Time;
    return FormatString("%02u%c%02u%c%02u", unsigned(seconds / 3600), separator,
                        unsigned((seconds % 3600) / 60), separator, unsigned(seconds % 60));
}

std::string FormatSecondsDHMS(std::uint32_t seconds)
{
    return FormatString("%02u%c%02u%c%02u%c%02u%c", unsigned(seconds / 86400), 'd',
                        unsigned((seconds % 86400) / 3600), 'h', unsigned((seconds % 3600) / 60), 'm',
                        unsigned(seconds % 60), 's');
}
