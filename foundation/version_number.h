#pragma once

#include <cstdint>
#include <string>

// Two numbers written "whole.fraction" with two fraction digits: versions
// and, in the details, best lap times in seconds and hundredths.

// Splits at the first "."; both parts, trimmed, must be digits only, else
// EConvertError "'<text>' is not a valid entry". The fraction is ten times
// its first digit plus its second (later digits ignored, none gives 0); a
// whole part above 65535 raises EIntOverflow "Integer Overflow".
void ParseVersionNumber(const std::string& text, std::uint16_t& whole, std::uint16_t& fraction);
// "%u.%02u" of the whole part and the fraction modulo 100.
std::string FormatVersionNumber(std::uint16_t whole, std::uint16_t fraction);
