#pragma once

#include <cstdint>
#include <string>

// Time values as the user enters and reads them: seconds with hundredths,
// hours-minutes-seconds and days-hours-minutes-seconds.

// Reads "seconds[.hundredths]"; blanks around either part are allowed, a third
// fraction digit and beyond is ignored. Raises EConvertError "'<text>' is not a
// valid entry" for any other character and EIntOverflow "Integer Overflow" for
// more than 65535 seconds; the outputs are written only on success.
void ParseSecondsHundredths(const std::string& text, std::uint16_t& seconds, std::uint16_t& hundredths);
std::string FormatSecondsHundredths(std::uint16_t seconds, std::uint16_t hundredths);
// Hours are not wrapped at 24; the separator is the user's time separator.
std::string FormatSecondsHMS(std::uint32_t seconds);
std::string FormatSecondsDHMS(std::uint32_t seconds);
