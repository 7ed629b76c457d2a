/*
 * Checks how a raw time value becomes clock text or a plain number. TimeToText takes a raw count
 * at the decimal exponent of its DisplayUnits and a format, while FormatTimeHundredths starts
 * directly from hundredths of a second. The fixture fixes the separators, and two tests override
 * them to show that both times and format names follow the locale.
 */
#include "channels/units/display_units.h"
#include "channels/units/time_format.h"
#include "platform/conversion_errors.h"

#include "units_test_support.h"

#include <limits>

namespace {

class TimeText : public UnitsTest {};

DisplayUnits Seconds(std::int16_t decimalExponent)
{
    return DisplayUnits(2, 2, decimalExponent, -1);
}

} // namespace

TEST_F(TimeText, DefaultFormatFollowsTheDecimals)
{
    struct Case {
        std::int16_t decimalExponent;
        std::int32_t raw;
        const char* text;
    };
    // With tf_DEFAULT the decimals choose the form: none gives HH:MM:SS, one or two give MM:SS.hh,
    // and three give a plain number. 1234 tenths is 123.4 s, so 02:03.40. Hours are not wrapped at
    // 24, and exponent 1 makes 372 mean 3720 s.
    const Case cases[] = {
        {-2, 12345, "02:03.45"},
        {-1, 1234, "02:03.40"},
        {0, 3725, "01:02:05"},
        {0, -3725, "-01:02:05"},
        {0, 360000, "100:00:00"},
        {1, 372, "01:02:00"},
        {-3, 12345, "12.345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Seconds(c.decimalExponent).TimeToText(c.raw, false, tf_DEFAULT), c.text) << c.raw;
    // Clock text carries no abbreviation; the plain number does when asked.
    EXPECT_EQ(Seconds(0).TimeToText(3725, true, tf_DEFAULT), "01:02:05");
    EXPECT_EQ(Seconds(-3).TimeToText(12345, true, tf_DEFAULT), "12.345 s");
}

TEST_F(TimeText, EachFormat)
{
    const DisplayUnits hundredths = Seconds(-2);
    const std::int32_t raw = 372512;  // 3725.12 s
    EXPECT_EQ(hundredths.TimeToText(raw, false, tf_HHMM), "01:02");
    EXPECT_EQ(hundredths.TimeToText(raw, false, tf_HHMMSS), "01:02:05");
    EXPECT_EQ(hundredths.TimeToText(raw, false, tf_MMSS), "62:05");
    EXPECT_EQ(hundredths.TimeToText(raw, false, tf_MMSSHH), "62:05.12");
    EXPECT_EQ(hundredths.TimeToText(raw, false, tf_SSHH), "3725.12");
    EXPECT_EQ(hundredths.TimeToText(raw, false, tf_DECIMAL), "3725.12");
    EXPECT_EQ(hundredths.TimeToText(raw, true, tf_DECIMAL), "3725.12 s");
    EXPECT_EQ(hundredths.TimeToText(-raw, false, tf_SSHH), "-3725.12");
    // An unknown format falls back to HH:MM:SS, not to the MM:SS.hh that tf_DEFAULT picks for two
    // decimals.
    EXPECT_EQ(hundredths.TimeToText(raw, false, 42), "01:02:05");
    EXPECT_EQ(Seconds(0).TimeToText(3725, true, tf_DECIMAL), "3725 s");
}

TEST_F(TimeText, ClockTextCountsFromSecondsWhateverTheShownUnit)
{
    // Milliseconds shown, raw in milliseconds: no decimals, clock text.
    const DisplayUnits milliseconds(2, 1, -3, -1);
    EXPECT_EQ(milliseconds.TimeToText(3725000, false, tf_DEFAULT), "01:02:05");
    // 3725129 ms is 372512.9 hundredths; the remainder is cut, giving .12 rather than .13.
    EXPECT_EQ(milliseconds.TimeToText(3725129, false, tf_MMSSHH), "62:05.12");
}

TEST_F(TimeText, OtherDataTypesAreNumbers)
{
    EXPECT_EQ(DisplayUnits(0, 0, -1, -1).TimeToText(235, true, tf_MMSSHH), "23.5 C");
}

TEST_F(TimeText, HundredthsBeyondInt32Overflow)
{
    EXPECT_EQ(MessageOf<EIntOverflow>([] {
                  // The maximum times 100 does not fit int32. The call raises although the default
                  // format for whole seconds shows no hundredths.
                  Seconds(0).TimeToText(std::numeric_limits<std::int32_t>::max(), false, tf_DEFAULT);
              }),
              "Integer overflow");
}

TEST_F(TimeText, FormatTimeHundredthsUsesLocaleSeparators)
{
    EXPECT_EQ(FormatTimeHundredths(12345, tf_MMSSHH), "02:03.45");
    EXPECT_EQ(FormatTimeHundredths(0, tf_HHMMSS), "00:00:00");
    // Seconds are padded to two digits, and the sign survives when the whole seconds are zero.
    EXPECT_EQ(FormatTimeHundredths(-5, tf_SSHH), "-00.05");
    ScopedLocaleSeparators other({',', '.'});
    EXPECT_EQ(FormatTimeHundredths(12345, tf_MMSSHH), "02.03,45");
    EXPECT_EQ(FormatTimeHundredths(372512, tf_HHMMSS), "01.02.05");
    EXPECT_EQ(FormatTimeHundredths(372512, tf_SSHH), "3725,12");
}

TEST_F(TimeText, FormatNames)
{
    // The index is the format's numeric value, so 0 to 6 must keep this order; 7 is the first
    // unknown one.
    const char* const names[] = {"Default", "HH:MM", "HH:MM:SS", "MM:SS",
                                 "MM:SS.hh", "SS.hh", "Decimal", "Unknown time format"};
    for (std::int32_t f = 0; f < 8; ++f)
        EXPECT_EQ(GetTimeFormatName(f), names[f]) << f;
    EXPECT_EQ(GetTimeFormatName(-1), "Unknown time format");
    ScopedLocaleSeparators other({',', '.'});
    EXPECT_EQ(GetTimeFormatName(tf_MMSSHH), "MM.SS,hh");
    EXPECT_EQ(GetTimeFormatName(tf_SSHH), "SS,hh");
}
