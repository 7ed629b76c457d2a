#include "channels/units/scaled_decimal.h"

#include "platform/conversion_errors.h"
#include "platform/locale_separators.h"

#include <algorithm>
#include <array>
#include <limits>
#include <type_traits>

namespace {

constexpr std::array<std::int32_t, 10> kPowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Range and intermediates of one raw width. The 16-bit forms work in 32 bits
// and check the offset against that range; the 32-bit forms work in 64 bits.
template <typename T>
struct Width {
    static constexpr std::int64_t Min = std::numeric_limits<T>::min();
    static constexpr std::int64_t Max = std::numeric_limits<T>::max();
    static constexpr bool Signed = std::is_signed_v<T>;
    static constexpr bool Narrow = sizeof(T) == 2;
    static constexpr std::int64_t OffsetLow = Signed ? kInt32Min : 0;
    static constexpr std::int64_t OffsetHigh = Signed ? kInt32Max : Max;
};

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string TrimBlanksAndControls(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// v / d rounded half away from zero; d is not 0.
template <typename W>
W DivideRounded(W v, W d)
{
    const W half = d / 2;
    return v >= 0 ? (v + half) / d : (v - half) / d;
}

template <typename T>
bool RawToMantissa(T raw, const UNITS_INFO& units, std::int16_t rawExponent, T& mantissa,
                   std::int16_t& exponent)
{
    using W = Width<T>;
    std::int64_t e = std::int64_t(rawExponent) + units.Exponent;
    // The offset is in display units: bring it to the mantissa's scale.
    std::int32_t off = 0;
    if (!ScalePow10(units.Offset, static_cast<std::int32_t>(-e), off))
        return false;
    if (units.Divisor == 0)
        return false;

    std::int64_t v = DivideRounded<std::int64_t>(std::int64_t(raw) * units.Multiplier, units.Divisor);
    if (off > 0 && v > W::OffsetHigh - off)
        return false;
    if (off < 0 && v < W::OffsetLow - off)
        return false;
    v += off;

    // Too many digits for the mantissa: drop them, the dropped digit rounding
    // the magnitude half up.
    if (v < W::Min || v > W::Max) {
        const bool negative = v < 0;
        std::int64_t magnitude = negative ? -v : v;
        while (magnitude > W::Max) {
            magnitude = magnitude / 10 + (magnitude % 10 >= 5 ? 1 : 0);
            ++e;
        }
        v = negative ? -magnitude : magnitude;
    }
    if (v < W::Min || v > W::Max)
        return false;
    if (e < std::numeric_limits<std::int16_t>::min() || e > std::numeric_limits<std::int16_t>::max())
        return false;
    mantissa = static_cast<T>(v);
    exponent = static_cast<std::int16_t>(e);
    return true;
}

template <typename T>
bool MantissaToRaw(T mantissa, std::int16_t exponent, const UNITS_INFO& units,
                   std::int16_t rawExponent, T& raw)
{
    using W = Width<T>;
    const std::int32_t s = std::int32_t(exponent) - (std::int32_t(rawExponent) + units.Exponent);
    std::int32_t off = 0;
    if (!ScalePow10(units.Offset, -std::int32_t(exponent), off))
        return false;
    if (units.Multiplier == 0 || units.Divisor == 0)
        return false;

    const std::int64_t unshifted = std::int64_t(mantissa) - off;
    std::int64_t v = 0;
    if constexpr (W::Narrow) {
        if (unshifted < kInt32Min || unshifted > kInt32Max)
            return false;
        std::int32_t scaled = 0;
        if (!ScalePow10(static_cast<std::int32_t>(unshifted), s, scaled))
            return false;
        v = scaled;
        if (kInt32Max / units.Divisor < v || v < kInt32Min / units.Divisor)
            return false;
    } else {
        v = ScalePow10Int64(unshifted, s);
        if (kInt64Max / units.Divisor < v || v < kInt64Min / units.Divisor)
            return false;
    }

    // Wide enough that adding half the multiplier cannot overflow.
    const __int128 r = DivideRounded<__int128>(__int128(units.Divisor) * v, units.Multiplier);
    if (r < W::Min || r > W::Max)
        return false;
    raw = static_cast<T>(r);
    return true;
}

template <typename T>
bool TextToMantissa(const std::string& text, T& mantissa, std::int16_t& exponent, std::string& rest)
{
    using W = Width<T>;
    const char separator = GetLocaleSeparators().Decimal;
    const std::string trimmed = TrimBlanksAndControls(text);

    std::size_t i = 0;
    std::int64_t sign = 1;
    if (W::Signed && i < trimmed.size() && trimmed[i] == '-') {
        sign = -1;
        ++i;
    }
    std::int64_t value = 0;
    std::int64_t e = 0;
    bool inFraction = false;
    bool hasDigit = false;
    bool secondSeparator = false;
    bool rounded = false;
    for (; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c == separator) {
            if (inFraction) {
                secondSeparator = true;
                break;
            }
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        hasDigit = true;
        const std::int64_t d = c - '0';
        const std::int64_t next = value * 10 + d * sign;
        if (next >= W::Min && next <= W::Max) {
            value = next;
            if (inFraction)
                --e;
            continue;
        }
        // The first digit that does not fit rounds what was kept.
        if (!rounded) {
            rounded = true;
            if (d >= 5) {
                if (value == W::Max || value == W::Min) {
                    value /= 10;
                    ++e;
                }
                value += sign;
            }
        }
        if (!inFraction)
            ++e;
    }
    rest = trimmed.substr(i);

    if (!hasDigit || secondSeparator || value < W::Min || value > W::Max
        || e < std::numeric_limits<std::int16_t>::min() || e > std::numeric_limits<std::int16_t>::max())
        return false;
    mantissa = static_cast<T>(value);
    exponent = static_cast<std::int16_t>(e);
    return true;
}

template <typename T>
std::string MantissaToText(T mantissa, std::int16_t exponent)
{
    const char separator = GetLocaleSeparators().Decimal;
    // Built from the least significant end, then reversed.
    std::string text;
    std::int32_t i = std::min<std::int32_t>(exponent, 0);
    std::int64_t m = mantissa;
    do {
        if (i == 0 && !text.empty())
            text += separator;
        if (i < exponent) {
            text += '0';
        } else {
            const std::int64_t digit = m % 10;
            text += static_cast<char>('0' + (digit < 0 ? -digit : digit));
            m /= 10;
        }
        ++i;
    } while (m != 0 || i < 1);
    if (mantissa < 0)
        text += '-';
    std::reverse(text.begin(), text.end());
    return text;
}

} // namespace

bool ScalePow10(std::int32_t value, std::int32_t n, std::int32_t& result)
{
    if (n <= -10 || value == 0) {
        result = 0;
        return true;
    }
    if (n >= 10)
        return false;
    if (n == 0) {
        result = value;
        return true;
    }
    if (n > 0) {
        const std::int32_t p = kPowersOfTen[static_cast<std::size_t>(n)];
        if (kInt32Max / p < value || value < kInt32Min / p)
            return false;
        result = value * p;
        return true;
    }
    result = value / kPowersOfTen[static_cast<std::size_t>(-n)];
    return true;
}

std::int64_t ScalePow10Int64(std::int64_t value, std::int64_t n)
{
    if (n > 0) {
        for (std::int64_t i = 0; i < n && value != 0; ++i) {
            if (value > kInt64Max / 10 || value < kInt64Min / 10)
                throw EIntOverflow("Integer Overflow");
            value *= 10;
        }
    } else {
        for (std::int64_t i = 0; i > n && value != 0; --i)
            value /= 10;
    }
    return value;
}

bool RawToMantissa16(std::int16_t raw, const UNITS_INFO& units, std::int16_t rawExponent,
                     std::int16_t& mantissa, std::int16_t& exponent)
{
    return RawToMantissa(raw, units, rawExponent, mantissa, exponent);
}

bool RawToMantissaU32(std::uint32_t raw, const UNITS_INFO& units, std::int16_t rawExponent,
                      std::uint32_t& mantissa, std::int16_t& exponent)
{
    return RawToMantissa(raw, units, rawExponent, mantissa, exponent);
}

bool RawToMantissa32(std::int32_t raw, const UNITS_INFO& units, std::int16_t rawExponent,
                     std::int32_t& mantissa, std::int16_t& exponent)
{
    return RawToMantissa(raw, units, rawExponent, mantissa, exponent);
}

bool MantissaToRaw16(std::int16_t mantissa, std::int16_t exponent, const UNITS_INFO& units,
                     std::int16_t rawExponent, std::int16_t& raw)
{
    return MantissaToRaw(mantissa, exponent, units, rawExponent, raw);
}

bool MantissaToRawU32(std::uint32_t mantissa, std::int16_t exponent, const UNITS_INFO& units,
                      std::int16_t rawExponent, std::uint32_t& raw)
{
    return MantissaToRaw(mantissa, exponent, units, rawExponent, raw);
}

bool MantissaToRaw32(std::int32_t mantissa, std::int16_t exponent, const UNITS_INFO& units,
                     std::int16_t rawExponent, std::int32_t& raw)
{
    return MantissaToRaw(mantissa, exponent, units, rawExponent, raw);
}

bool TextToMantissa16(const std::string& text, std::int16_t& mantissa, std::int16_t& exponent,
                      std::string& rest)
{
    return TextToMantissa(text, mantissa, exponent, rest);
}

bool TextToMantissaU32(const std::string& text, std::uint32_t& mantissa, std::int16_t& exponent,
                       std::string& rest)
{
    return TextToMantissa(text, mantissa, exponent, rest);
}

bool TextToMantissa32(const std::string& text, std::int32_t& mantissa, std::int16_t& exponent,
                      std::string& rest)
{
    return TextToMantissa(text, mantissa, exponent, rest);
}

std::string MantissaToText16(std::int16_t mantissa, std::int16_t exponent)
{
    return MantissaToText(mantissa, exponent);
}

std::string MantissaToTextU32(std::uint32_t mantissa, std::int16_t exponent)
{
    return MantissaToText(mantissa, exponent);
}

std::string MantissaToText32(std::int32_t mantissa, std::int16_t exponent)
{
    return MantissaToText(mantissa, exponent);
}
