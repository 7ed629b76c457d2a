#include "service/common/system_time.h"

#include <gtest/gtest.h>

using namespace qrn;

namespace {

SYSTEMTIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0)
{
    SYSTEMTIME time;
    time.wYear = std::uint16_t(year);
    time.wMonth = std::uint16_t(month);
    time.wDay = std::uint16_t(day);
    time.wHour = std::uint16_t(hour);
    time.wMinute = std::uint16_t(minute);
    time.wSecond = std::uint16_t(second);
    time.wMilliseconds = std::uint16_t(millisecond);
    return time;
}

TEST(SystemTimeTest, FormatAndParseRoundTrip)
{
    std::string text;
    FormatSystemTime(Time(2014, 3, 5, 7, 8, 9, 10), text);
    EXPECT_EQ(text, "05/03/2014 07:08:09.010");

    SYSTEMTIME parsed;
    parsed.wDayOfWeek = 6;
    ASSERT_TRUE(ParseSystemTime(text, parsed));
    EXPECT_EQ(parsed.wDay, 5);
    EXPECT_EQ(parsed.wMonth, 3);
    EXPECT_EQ(parsed.wYear, 2014);
    EXPECT_EQ(parsed.wHour, 7);
    EXPECT_EQ(parsed.wMinute, 8);
    EXPECT_EQ(parsed.wSecond, 9);
    EXPECT_EQ(parsed.wMilliseconds, 10);
    EXPECT_EQ(parsed.wDayOfWeek, 3); // a Wednesday
}

TEST(SystemTimeTest, ParseNeedsAllSevenFields)
{
    SYSTEMTIME parsed = Time(1999, 1, 1, 1, 1, 1, 1);
    EXPECT_FALSE(ParseSystemTime("05/03/2014 07:08", parsed));
    EXPECT_EQ(parsed.wSecond, 0); // cleared first
    EXPECT_EQ(parsed.wMilliseconds, 0);
    EXPECT_FALSE(ParseSystemTime("", parsed));
}

TEST(SystemTimeTest, AnImpossibleTimeIsLeftAsRead)
{
    SYSTEMTIME parsed;
    ASSERT_TRUE(ParseSystemTime("31/02/2014 25:00:00.000", parsed));
    EXPECT_EQ(parsed.wDay, 31);
    EXPECT_EQ(parsed.wHour, 25);
    EXPECT_EQ(parsed.wDayOfWeek, 0);
}

TEST(SystemTimeTest, DatesCountDaysFromTheLastDayOf1899)
{
    struct Case {
        SYSTEMTIME time;
        double days;
    };
    for (const Case& c : {Case{Time(1899, 12, 30), 0}, Case{Time(1900, 1, 1), 2}, Case{Time(2014, 3, 5, 23, 59), 41703},
                          Case{Time(1899, 12, 29), -1}, Case{Time(100, 1, 1), -657434},
                          Case{Time(9999, 12, 31), 2958465}}) {
        const AutomationDate date = MakeDate(c.time);
        EXPECT_TRUE(date.valid) << c.time.wYear;
        EXPECT_EQ(date.days, c.days) << c.time.wYear;
    }
    EXPECT_FALSE(MakeDate(Time(2014, 2, 29)).valid);
    EXPECT_TRUE(MakeDate(Time(2012, 2, 29)).valid);
    EXPECT_FALSE(MakeDate(Time(99, 12, 31)).valid);
    EXPECT_FALSE(MakeDate(Time(2014, 13, 1)).valid);
}

TEST(SystemTimeTest, AddDaysRefusesSpansBeyondTheLongestOne)
{
    const AutomationDate first = MakeDate(Time(100, 1, 1));
    const AutomationDate longest = AddDays(first, 3615897);
    EXPECT_TRUE(longest.valid);
    EXPECT_EQ(longest.days, first.days + 3615897);
    EXPECT_FALSE(AddDays(first, 3615898).valid);
    EXPECT_FALSE(AddDays(MakeDate(Time(9999, 12, 31)), -3615898).valid);
    EXPECT_EQ(AddDays(MakeDate(Time(2014, 3, 5)), -41703).days, 0);
    // Within the span, but past the last date there is.
    EXPECT_FALSE(AddDays(MakeDate(Time(9999, 12, 31)), 1).valid);
    EXPECT_FALSE(AddDays(AutomationDate{}, 1).valid);
}

} // namespace
