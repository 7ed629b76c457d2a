#include "foundation/time_text.h"
#include "platform/conversion_errors.h"
#include "platform/locale_separators.h"

#include <gtest/gtest.h>

TEST(TimeText, ParseSecondsHundredths)
{
    struct Case { std::string text; std::uint16_t seconds, hundredths; };
    const Case cases[] = {
        {"95.23", 95, 23},
        {"95.2", 95, 20},
        {"95.234", 95, 23},
        {"95.239", 95, 23}, // no rounding
        {"95", 95, 0},
        {"95.", 95, 0},
        {".5", 0, 50},
        {" 95 . 2 ", 95, 20},
        {"65535.99", 65535, 99},
        {"", 0, 0},
        {"0007.07", 7, 7},
        {"\t12\r", 12, 0},
    };
    for (const auto& c : cases) {
        std::uint16_t seconds = 1, hundredths = 1;
        ParseSecondsHundredths(c.text, seconds, hundredths);
        EXPECT_EQ(seconds, c.seconds) << c.text;
        EXPECT_EQ(hundredths, c.hundredths) << c.text;
    }
}

TEST(TimeText, ParseRejectsNonDigitsAndLeavesOutputs)
{
    for (const std::string text : {"1:30", "-1", "9.5x", "1.2.3", "9 5", "+3", "1.-2", "x"}) {
        std::uint16_t seconds = 11, hundredths = 22;
        try {
            ParseSecondsHundredths(text, seconds, hundredths);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message().toStdString(), "'" + text + "' is not a valid entry");
        }
        EXPECT_EQ(seconds, 11) << text;
        EXPECT_EQ(hundredths, 22) << text;
    }
}

TEST(TimeText, ParseOverflow)
{
    for (const std::string text : {"65536", "65536.5", "99999"}) {
        std::uint16_t seconds = 11, hundredths = 22;
        try {
            ParseSecondsHundredths(text, seconds, hundredths);
            ADD_FAILURE() << "accepted " << text;
        } catch (const EIntOverflow& e) {
            EXPECT_EQ(e.Message().toStdString(), "Integer Overflow");
        }
        EXPECT_EQ(seconds, 11);
        EXPECT_EQ(hundredths, 22);
    }
    // Beyond 32 bits the integer conversion itself refuses the text.
    std::uint16_t seconds = 0, hundredths = 0;
    try {
        ParseSecondsHundredths("99999999999.5", seconds, hundredths);
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message().toStdString(), "'99999999999' is not a valid integer value");
    }
}

TEST(TimeText, FormatSecondsHundredths)
{
    struct Case { std::uint16_t seconds, hundredths; std::string text; };
    const Case cases[] = {
        {95, 5, "95.05"},
        {0, 0, "0.00"},
        {65535, 100, "65535.00"},
        {65535, 199, "65535.99"},
        {1, 99, "1.99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSecondsHundredths(c.seconds, c.hundredths), c.text);
}

TEST(TimeText, FormatSecondsHMSUsesLocaleSeparator)
{
    struct Case { std::uint32_t seconds; std::string text; };
    {
        ScopedLocaleSeparators colon({'.', ':'});
        const Case cases[] = {
            {3725, "01:02:05"},
            {360000, "100:00:00"},
            {0, "00:00:00"},
            {86399, "23:59:59"},
            {86400, "24:00:00"},
            {4294967295u, "1193046:28:15"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(FormatSecondsHMS(c.seconds), c.text) << c.seconds;
    }
    ScopedLocaleSeparators dot({',', '.'});
    EXPECT_EQ(FormatSecondsHMS(3725), "01.02.05");
}

TEST(TimeText, FormatSecondsDHMS)
{
    struct Case { std::uint32_t seconds; std::string text; };
    const Case cases[] = {
        {93784, "01d02h03m04s"},
        {0, "00d00h00m00s"},
        {59, "00d00h00m59s"},
        {8640000, "100d00h00m00s"},
        {4294967295u, "49710d06h28m15s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSecondsDHMS(c.seconds), c.text) << c.seconds;
}
