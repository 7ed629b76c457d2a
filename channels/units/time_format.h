#pragma once

#include <cstdint>
#include <string>

// The ways a time value can be shown.
enum eTIME_FORMAT : std::int32_t {
    tf_DEFAULT = 0,  // MM:SS.hh with decimals, else HH:MM:SS
    tf_HHMM = 1,
    tf_HHMMSS = 2,
    tf_MMSS = 3,
    tf_MMSSHH = 4,
    tf_SSHH = 5,
    tf_DECIMAL = 6,  // a plain number
    NUM_TIME_FORMATS = 7,
};

// Clock text of a time in hundredths of a second, with the locale time and
// decimal separators. Hours and minutes are totals, not wrapped; formats
// without a layout of their own show HH:MM:SS.
std::string FormatTimeHundredths(std::int32_t hundredths, std::int32_t timeFormat);

// "Default", "HH:MM" ... "Decimal" with the locale separators filled in;
// "Unknown time format" for other numbers.
std::string GetTimeFormatName(std::int32_t timeFormat);
