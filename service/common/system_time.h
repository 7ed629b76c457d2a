#pragma once

#include <cstdint>
#include <string>

namespace qrn {

// A calendar time field by field, laid out as the service's records keep it.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

// An automation date: days since 30 December 1899, the time as the fraction.
struct AutomationDate {
    double days = 0;
    bool valid = false;
};

// "dd/mm/yyyy hh:mm:ss.mmm".
void FormatSystemTime(const SYSTEMTIME& time, std::string& text);
// True when all seven fields were read; a valid time also gets its day of
// the week, an invalid one is left as read.
bool ParseSystemTime(const std::string& text, SYSTEMTIME& time);

// Midnight of the time's date; invalid outside the years 100 to 9999.
AutomationDate MakeDate(const SYSTEMTIME& time);
// Invalid for a span of more than 3,615,897 days, or a result outside the
// years 100 to 9999.
AutomationDate AddDays(const AutomationDate& date, std::int32_t days);

} // namespace qrn
