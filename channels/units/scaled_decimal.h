#pragma once

#include "channels/units/units_info.h"

#include <cstdint>
#include <string>

// Exact conversions between raw integers and display pairs (mantissa and
// power-of-ten exponent: value = mantissa * 10^exponent), and between display
// pairs and text, without floating point. A raw value times 10^raw exponent is
// the value in the base unit of its data type; the unit's numbers take it to
// the shown unit.
//
// Functions returning bool report overflow by false and leave their outputs
// unchanged; the parsers always set the rest of the text. Divisions round half
// away from zero, except that digits beyond the raw resolution are truncated.
// Text uses the locale decimal separator, read at each call.

// value * 10^n; false when it does not fit an int32. n <= -10 gives 0.
bool ScalePow10(std::int32_t value, std::int32_t n, std::int32_t& result);
// value * 10^n; raises EIntOverflow "Integer Overflow" when it does not fit.
std::int64_t ScalePow10Int64(std::int64_t value, std::int64_t n);

bool RawToMantissa16(std::int16_t raw, const UNITS_INFO& units, std::int16_t rawExponent,
                     std::int16_t& mantissa, std::int16_t& exponent);
bool RawToMantissaU32(std::uint32_t raw, const UNITS_INFO& units, std::int16_t rawExponent,
                      std::uint32_t& mantissa, std::int16_t& exponent);
bool RawToMantissa32(std::int32_t raw, const UNITS_INFO& units, std::int16_t rawExponent,
                     std::int32_t& mantissa, std::int16_t& exponent);

// The 32-bit forms raise EIntOverflow "Integer Overflow" when rescaling the
// mantissa leaves 64 bits.
bool MantissaToRaw16(std::int16_t mantissa, std::int16_t exponent, const UNITS_INFO& units,
                     std::int16_t rawExponent, std::int16_t& raw);
bool MantissaToRawU32(std::uint32_t mantissa, std::int16_t exponent, const UNITS_INFO& units,
                      std::int16_t rawExponent, std::uint32_t& raw);
bool MantissaToRaw32(std::int32_t mantissa, std::int16_t exponent, const UNITS_INFO& units,
                     std::int16_t rawExponent, std::int32_t& raw);

// Reads a number from the trimmed text: an optional '-' (signed forms only),
// digits and at most one decimal separator. Digits that do not fit the
// mantissa are dropped, the first of them rounding. rest is the trimmed text
// from the first character that is not part of the number.
bool TextToMantissa16(const std::string& text, std::int16_t& mantissa, std::int16_t& exponent,
                      std::string& rest);
bool TextToMantissaU32(const std::string& text, std::uint32_t& mantissa, std::int16_t& exponent,
                       std::string& rest);
bool TextToMantissa32(const std::string& text, std::int32_t& mantissa, std::int16_t& exponent,
                      std::string& rest);

// A negative exponent -k gives exactly k decimals; a positive one appends
// zeros. No thousands separators.
std::string MantissaToText16(std::int16_t mantissa, std::int16_t exponent);
std::string MantissaToTextU32(std::uint32_t mantissa, std::int16_t exponent);
std::string MantissaToText32(std::int32_t mantissa, std::int16_t exponent);
