#include "app/controls/svg_number.h"

#include <QString>
#include <QTextStream>

#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

constexpr int kDigits = 6;

// The stream itself, for the values the shortest digits cannot settle.
void AppendThroughStream(std::string& out, double value)
{
    QString text;
    QTextStream(&text) << value;
    out += text.toStdString();
}

} // namespace

void AppendSvgNumber(std::string& out, double value)
{
    if (value == 0) {
        out += '0';
        return;
    }
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // Below the normal range the shortest digits that read back can be
    // fewer than the six the stream rounds to.
    if (std::fabs(value) < DBL_MIN) {
        AppendThroughStream(out, value);
        return;
    }
    // The shortest digits that read back as the value: rounding them to six
    // rounds the value itself, as no shorter decimal lies between the two,
    // except where they stop at a 5 in the seventh place: a half, or next
    // to one, which the stream rounds away from zero when exact.
    char text[32];
    const char* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[20];
    int count = 0;
    digits[count++] = *p++;
    if (*p == '.') {
        for (++p; *p != 'e'; ++p)
            digits[count++] = *p;
    }
    ++p;
    const bool negativeExponent = *p++ == '-';
    int exponent = 0;
    for (; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (negativeExponent)
        exponent = -exponent;
    if (count > kDigits) {
        if (count == kDigits + 1 && digits[kDigits] == '5') {
            AppendThroughStream(out, value);
            return;
        }
        const bool up = digits[kDigits] >= '5';
        count = kDigits;
        if (up) {
            int i = kDigits - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i < 0) {
                digits[0] = '1';
                ++exponent;
            } else {
                ++digits[i];
            }
        }
        while (count > 1 && digits[count - 1] == '0')
            --count;
    }
    if (negative)
        out += '-';
    if (exponent >= -4 && exponent < kDigits) {
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i)
                out += i < count ? digits[i] : '0';
            if (count > exponent + 1) {
                out += '.';
                out.append(digits + exponent + 1, digits + count);
            }
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(digits, digits + count);
        }
        return;
    }
    out += digits[0];
    if (count > 1) {
        out += '.';
        out.append(digits + 1, digits + count);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100)
        out += static_cast<char>('0' + magnitude / 100);
    out += static_cast<char>('0' + magnitude / 10 % 10);
    out += static_cast<char>('0' + magnitude % 10);
}
