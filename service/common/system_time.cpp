#include "service/common/system_time.h"

#include <cstdio>
#include <cstdlib>

namespace qrn {

namespace {

constexpr std::int32_t kMaxDaySpan = 3615897;
constexpr double kFirstDate = -657434;      // 1 January 100
constexpr double kPastLastDate = 2958466;   // 1 January 10000

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsDate(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Days from 1 January 1970 of a proleptic Gregorian date (H. Hinnant's rule).
long DaysFromCivil(long year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + long(dayOfEra) - 719468;
}

// What the system accepts as a file time: the years 1601 to 30827.
bool IsFileTime(const SYSTEMTIME& t)
{
    return t.wYear >= 1601 && t.wYear <= 30827 && IsDate(t.wYear, t.wMonth, t.wDay) && t.wHour < 24 &&
           t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

} // namespace

void FormatSystemTime(const SYSTEMTIME& time, std::string& text)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d.%03d", time.wDay, time.wMonth, time.wYear,
                  time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    text = buffer;
}

bool ParseSystemTime(const std::string& text, SYSTEMTIME& time)
{
    time = SYSTEMTIME{};
    short day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    const int read = std::sscanf(text.c_str(), "%hd/%hd/%hd %hd:%hd:%hd.%hd", &day, &month, &year, &hour, &minute,
                                 &second, &millisecond);
    time.wDay = std::uint16_t(day);
    time.wMonth = std::uint16_t(month);
    time.wYear = std::uint16_t(year);
    time.wHour = std::uint16_t(hour);
    time.wMinute = std::uint16_t(minute);
    time.wSecond = std::uint16_t(second);
    time.wMilliseconds = std::uint16_t(millisecond);
    if (read != 7)
        return false;
    if (IsFileTime(time)) {
        // 1 January 1970 was a Thursday (4).
        const long days = DaysFromCivil(time.wYear, time.wMonth, time.wDay);
        time.wDayOfWeek = std::uint16_t(((days % 7) + 7 + 4) % 7);
    }
    return true;
}

AutomationDate MakeDate(const SYSTEMTIME& time)
{
    if (time.wYear < 100 || time.wYear > 9999 || !IsDate(time.wYear, time.wMonth, time.wDay))
        return {};
    return {double(DaysFromCivil(time.wYear, time.wMonth, time.wDay) - DaysFromCivil(1899, 12, 30)), true};
}

AutomationDate AddDays(const AutomationDate& date, std::int32_t days)
{
    if (!date.valid || std::abs(std::int64_t(days)) > kMaxDaySpan)
        return {};
    const double sum = date.days + days;
    if (sum < kFirstDate || sum >= kPastLastDate)
        return {};
    return {sum, true};
}

} // namespace qrn
