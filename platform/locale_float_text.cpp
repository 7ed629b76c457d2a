#include "platform/locale_float_text.h"

#include "platform/conversion_errors.h"
#include "platform/locale_separators.h"

#include <charconv>
#include <cmath>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void Invalid(const std::string& text)
{
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

} // namespace

double LocaleTextToDouble(const std::string& text)
{
    const char separator = GetLocaleSeparators().Decimal;
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;

    // Rebuilt in the form the locale-free reader takes: '.' and no '+'.
    std::string plain;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    bool digits = false;
    bool fraction = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            digits = true;
            plain += c;
        } else if (c == separator && !fraction) {
            fraction = true;
            plain += '.';
        } else {
            break;
        }
    }
    if (!digits)
        Invalid(text);
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            plain += text[i];
            ++i;
        }
        bool exponentDigits = false;
        for (; i < end && IsDigit(text[i]); ++i) {
            exponentDigits = true;
            plain += text[i];
        }
        if (!exponentDigits)
            Invalid(text);
    }
    if (i != end)
        Invalid(text);

    double value = 0.0;
    const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(value))
        Invalid(text);
    return value;
}
