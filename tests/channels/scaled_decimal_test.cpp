/*
 * Checks the arithmetic that carries a channel value between a raw integer, a display mantissa
 * with a power-of-ten exponent, and text. Raw values pass through the unit's factor and offset
 * into a pair that fits the mantissa's width, then into text; the reverse path parses text and
 * brings a pair back to a given raw exponent. Several tests preset outputs to marker values, so
 * that a refused call can be seen to leave them alone.
 */
#include "channels/units/display_units.h"
#include "channels/units/scaled_decimal.h"
#include "platform/conversion_errors.h"

#include "units_test_support.h"

#include <limits>
#include <string>

namespace {

UNITS_INFO Unit(std::int32_t type, std::int16_t id)
{
    return DisplayUnits::FindUnitsInfo(type, id);
}

// These rows are looked up during static initialisation. FindUnitsInfo raises for an unknown id,
// and an exception at that point ends the whole program instead of failing one test, so each pair
// must name an existing data type and unit id.
const UNITS_INFO kCelsius = Unit(0, 0);
const UNITS_INFO kFahrenheit = Unit(0, 1);
const UNITS_INFO kKelvin = Unit(0, 2);
const UNITS_INFO kPsi = Unit(1, 5);
const UNITS_INFO kKilopascal = Unit(1, 1);
const UNITS_INFO kInchesMercury = Unit(1, 7);
const UNITS_INFO kMetre = Unit(3, 2);

class ScaledDecimal : public UnitsTest {};

} // namespace

TEST_F(ScaledDecimal, ScalePow10)
{
    struct Case {
        std::int32_t value;
        std::int32_t n;
        bool ok;
        std::int32_t result;
    };
    // The limit is exact: 214748364 times 10 fits, while 214748365 times 10 is 2147483650 and is
    // refused. Negative exponents cut towards zero, so -1999 with -3 gives -1, not -2. Zero passes
    // even with exponent 10, a power that does not itself fit 32 bits.
    const Case cases[] = {
        {5, -10, true, 0},
        {5, 10, false, 0},
        {0, 10, true, 0},
        {123, 0, true, 123},
        {214748364, 1, true, 2147483640},
        {214748365, 1, false, 0},
        {-214748364, 1, true, -2147483640},
        {-214748365, 1, false, 0},
        {-7, -1, true, 0},
        {-1999, -3, true, -1},
        {2, 9, true, 2000000000},
        {3, 9, false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t result = 4242;
        EXPECT_EQ(ScalePow10(c.value, c.n, result), c.ok) << c.value << " " << c.n;
        EXPECT_EQ(result, c.ok ? c.result : 4242) << c.value << " " << c.n;
    }
}

TEST_F(ScaledDecimal, ScalePow10Int64)
{
    // Unlike ScalePow10, this version returns the result and reports overflow by raising
    // EIntOverflow. Zero, or a far negative exponent, must give 0 even at 100000, a power no
    // 64-bit integer can hold.
    EXPECT_EQ(ScalePow10Int64(5, 18), 5000000000000000000LL);
    EXPECT_EQ(ScalePow10Int64(922337203685477580LL, 1), 9223372036854775800LL);
    EXPECT_EQ(ScalePow10Int64(0, 100000), 0);
    EXPECT_EQ(ScalePow10Int64(-123456, -2), -1234);
    EXPECT_EQ(ScalePow10Int64(7, -100000), 0);
    EXPECT_EQ(MessageOf<EIntOverflow>([] { ScalePow10Int64(922337203685477581LL, 1); }),
              "Integer Overflow");
    EXPECT_EQ(MessageOf<EIntOverflow>([] { ScalePow10Int64(-10, 18); }), "Integer Overflow");
}

TEST_F(ScaledDecimal, Raw16ToDisplayPairAndText)
{
    struct Case {
        const char* what;
        UNITS_INFO unit;
        std::int16_t rawExponent;
        std::int16_t raw;
        std::int16_t mantissa;
        std::int16_t exponent;
        const char* text;
    };
    // 20002 kPa is about 5906.6 inHg; with one decimal the mantissa would pass 32767, so that
    // digit is rounded away and 5907 remains. 32767 celsius is 59012.6 F, which needs exponent 1,
    // hence "59010". The kelvin offset is brought to the raw exponent before it is added: 300 +
    // 2730 = 3030.
    const Case cases[] = {
        {"celsius", kCelsius, -1, 235, 235, -1, "23.5"},
        {"fahrenheit", kFahrenheit, -1, 235, 743, -1, "74.3"},
        {"fahrenheit below zero", kFahrenheit, -1, -400, -400, -1, "-40.0"},
        {"kelvin offset scaled first", kKelvin, -1, 300, 3030, -1, "303.0"},
        {"psi", kPsi, 0, 1000, 1450, -1, "145.0"},
        {"inHg drops a decimal", kInchesMercury, 0, 20000, 5906, 0, "5906"},
        {"dropped digit rounds up", kInchesMercury, 0, 20002, 5907, 0, "5907"},
        {"fahrenheit drops a digit", kFahrenheit, 0, 32767, 5901, 1, "59010"},
        {"negative keeps its sign", kFahrenheit, 0, -32768, -5895, 1, "-58950"},
        {"lowest raw", kCelsius, 0, -32768, -32768, 0, "-32768"},
    };
    for (const Case& c : cases) {
        std::int16_t mantissa = 0;
        std::int16_t exponent = 0;
        ASSERT_TRUE(RawToMantissa16(c.raw, c.unit, c.rawExponent, mantissa, exponent)) << c.what;
        EXPECT_EQ(mantissa, c.mantissa) << c.what;
        EXPECT_EQ(exponent, c.exponent) << c.what;
        EXPECT_EQ(MantissaToText16(mantissa, exponent), c.text) << c.what;
    }
}

TEST_F(ScaledDecimal, RawToDisplayFailuresLeaveOutputs)
{
    std::int16_t mantissa = 11;
    std::int16_t exponent = 22;
    // The offset 273 cannot be brought to ten decimals.
    EXPECT_FALSE(RawToMantissa16(1, kKelvin, -10, mantissa, exponent));
    EXPECT_EQ(mantissa, 11);
    EXPECT_EQ(exponent, 22);

    std::uint32_t um = 33;
    // 32 added to a value beyond the unsigned range.
    EXPECT_FALSE(RawToMantissaU32(4294967295u, kFahrenheit, 0, um, exponent));
    EXPECT_EQ(um, 33u);
    EXPECT_EQ(exponent, 22);
}

TEST_F(ScaledDecimal, Raw32ToDisplayDropsDigitsOfWideProducts)
{
    std::uint32_t um = 0;
    std::int32_t m = 0;
    std::int16_t e = 0;
    // 4294967295 times 0.145 is 622770257.775. Keeping one decimal would take 6227702578, beyond
    // 32 bits, so the value is rounded to a whole number.
    ASSERT_TRUE(RawToMantissaU32(4294967295u, kPsi, 0, um, e));
    EXPECT_EQ(um, 622770258u);
    EXPECT_EQ(e, 0);
    ASSERT_TRUE(RawToMantissa32(2147483647, kPsi, 0, m, e));
    EXPECT_EQ(m, 311385129);
    EXPECT_EQ(e, 0);
    // Written as a subtraction because 2147483648 does not fit an int, so a plain minus sign in
    // front of it would not give an int.
    ASSERT_TRUE(RawToMantissa32(-2147483647 - 1, kPsi, 0, m, e));
    EXPECT_EQ(m, -311385129);
    EXPECT_EQ(e, 0);
    ASSERT_TRUE(RawToMantissa32(-400, kFahrenheit, -1, m, e));
    EXPECT_EQ(m, -400);
    EXPECT_EQ(e, -1);
}

TEST_F(ScaledDecimal, DisplayPairToRaw16)
{
    struct Case {
        const char* what;
        UNITS_INFO unit;
        std::int16_t rawExponent;
        std::int16_t mantissa;
        std::int16_t exponent;
        bool ok;
        std::int16_t raw;
    };
    // Two roundings differ here. Bringing the mantissa to the raw exponent cuts surplus digits, so
    // -23.49 becomes -234; dividing by the unit factor rounds to nearest, so 0.1 psi, about 0.69
    // kPa, becomes 1. The offset comes off before the division: (743 - 320) / 1.8 = 235.
    const Case cases[] = {
        {"extra digit truncated", kCelsius, -1, 2345, -2, true, 234},
        {"negative extra digit truncated", kCelsius, -1, -2349, -2, true, -234},
        {"fahrenheit", kFahrenheit, -1, 743, -1, true, 235},
        {"fahrenheit below zero", kFahrenheit, -1, -40, 0, true, -400},
        {"kelvin", kKelvin, -1, 3030, -1, true, 300},
        {"psi", kPsi, 0, 1450, -1, true, 1000},
        {"psi rounds half away from zero", kPsi, 0, 1, -1, true, 1},
        {"negative psi", kPsi, 0, -1, -1, true, -1},
        {"beyond the raw range", kCelsius, -1, 4000, 0, false, 0},
        {"scaling beyond 32 bits", kCelsius, 0, 5, 10, false, 0},
    };
    for (const Case& c : cases) {
        std::int16_t raw = 777;
        EXPECT_EQ(MantissaToRaw16(c.mantissa, c.exponent, c.unit, c.rawExponent, raw), c.ok) << c.what;
        EXPECT_EQ(raw, c.ok ? c.raw : 777) << c.what;
    }
}

TEST_F(ScaledDecimal, DisplayPairToRaw32)
{
    std::int32_t raw = 0;
    std::uint32_t uraw = 99;
    ASSERT_TRUE(MantissaToRaw32(-40, 0, kFahrenheit, -1, raw));
    EXPECT_EQ(raw, -400);
    ASSERT_TRUE(MantissaToRawU32(4294967295u, 0, kMetre, 0, uraw));
    EXPECT_EQ(uraw, 4294967295u);
    // 0 F is below zero celsius: no unsigned raw value.
    uraw = 99;
    EXPECT_FALSE(MantissaToRawU32(0, 0, kFahrenheit, 0, uraw));
    EXPECT_EQ(uraw, 99u);
    // Overflow has two outcomes. 3000000000 is past the 32-bit raw range but fits 64 bits, so the
    // call returns false; the powers in the next two calls go past 64 bits and raise EIntOverflow.
    // Callers have to expect both.
    EXPECT_FALSE(MantissaToRaw32(300000000, 1, kMetre, 0, raw));
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { MantissaToRaw32(1000000000, 11, kMetre, 0, raw); }),
              "Integer Overflow");
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { MantissaToRawU32(5, 30, kKilopascal, 0, uraw); }),
              "Integer Overflow");
}

TEST_F(ScaledDecimal, TextToMantissa16)
{
    struct Case {
        std::string text;
        bool ok;
        std::int16_t mantissa;
        std::int16_t exponent;
        std::string rest;
    };
    // Digits are rounded off until the mantissa fits, each adding one to the exponent. 327675
    // loses two, since 32767.5 rounds to 32768, one too large, which leaves 3277 with exponent 2.
    // The last row is refused because its exponent would be near 40000, beyond 16 bits.
    const Case cases[] = {
        {"  12.5  ", true, 125, -1, ""},
        {"\t7\r\n", true, 7, 0, ""},
        {".5", true, 5, -1, ""},
        {"5.", true, 5, 0, ""},
        {"-0.05", true, -5, -2, ""},
        {"12 kPa", true, 12, 0, " kPa"},
        {"12psi", true, 12, 0, "psi"},
        {"3.14159", true, 31416, -4, ""},
        {"99999", true, 10000, 1, ""},
        {"327675", true, 3277, 2, ""},
        {"32767", true, 32767, 0, ""},
        {"-32768", true, -32768, 0, ""},
        {"-327685", true, -3277, 2, ""},
        {"1.2.3", false, 0, 0, ".3"},
        {"-", false, 0, 0, ""},
        {"abc", false, 0, 0, "abc"},
        {"+5", false, 0, 0, "+5"},
        {"", false, 0, 0, ""},
        {"  ", false, 0, 0, ""},
        {"1" + std::string(40000, '0'), false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        std::int16_t mantissa = 11;
        std::int16_t exponent = 22;
        // The rest is written even when parsing fails, unlike the mantissa and exponent: "1.2.3"
        // is refused yet leaves ".3".
        std::string rest = "untouched";
        EXPECT_EQ(TextToMantissa16(c.text, mantissa, exponent, rest), c.ok) << c.text.substr(0, 20);
        EXPECT_EQ(mantissa, c.ok ? c.mantissa : 11) << c.text.substr(0, 20);
        EXPECT_EQ(exponent, c.ok ? c.exponent : 22) << c.text.substr(0, 20);
        EXPECT_EQ(rest, c.rest) << c.text.substr(0, 20);
    }
}

TEST_F(ScaledDecimal, TextToMantissa32Widths)
{
    std::uint32_t um = 0;
    std::int32_t m = 0;
    std::int16_t e = 0;
    std::string rest;
    // For an unsigned target the minus sign is not consumed, so the whole text comes back as the
    // rest.
    EXPECT_FALSE(TextToMantissaU32("-5", um, e, rest));
    EXPECT_EQ(rest, "-5");
    ASSERT_TRUE(TextToMantissaU32("4294967295", um, e, rest));
    EXPECT_EQ(um, 4294967295u);
    EXPECT_EQ(e, 0);
    ASSERT_TRUE(TextToMantissaU32("4294967296", um, e, rest));
    EXPECT_EQ(um, 429496730u);
    EXPECT_EQ(e, 1);

    ASSERT_TRUE(TextToMantissa32("2147483648", m, e, rest));
    EXPECT_EQ(m, 214748365);
    EXPECT_EQ(e, 1);
    ASSERT_TRUE(TextToMantissa32("-2147483648", m, e, rest));
    EXPECT_EQ(m, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(e, 0);
    ASSERT_TRUE(TextToMantissa32("-2147483649", m, e, rest));
    EXPECT_EQ(m, -214748365);
    EXPECT_EQ(e, 1);
    ASSERT_TRUE(TextToMantissa32("0.12345678901", m, e, rest));
    EXPECT_EQ(m, 1234567890);
    EXPECT_EQ(e, -10);
}

TEST_F(ScaledDecimal, DisplayPairToText)
{
    // A negative exponent fixes the number of decimals, also for zero, and pads with zeros after
    // the point. A positive one appends zeros, except that zero stays a single "0".
    EXPECT_EQ(MantissaToText16(5, -3), "0.005");
    EXPECT_EQ(MantissaToText16(12, 2), "1200");
    EXPECT_EQ(MantissaToText16(-5, -2), "-0.05");
    EXPECT_EQ(MantissaToText16(0, -2), "0.00");
    EXPECT_EQ(MantissaToText16(0, 0), "0");
    EXPECT_EQ(MantissaToText16(0, 3), "0");
    EXPECT_EQ(MantissaToText16(-32768, 0), "-32768");
    EXPECT_EQ(MantissaToText16(12345, -2), "123.45");
    EXPECT_EQ(MantissaToTextU32(4294967295u, -2), "42949672.95");
    EXPECT_EQ(MantissaToText32(-2147483647 - 1, -10), "-0.2147483648");
    EXPECT_EQ(MantissaToText32(1234567, 0), "1234567");
}

TEST_F(ScaledDecimal, DecimalSeparatorIsReadAtEachCall)
{
    std::int16_t m = 0;
    std::int16_t e = 0;
    std::string rest;
    {
        // The override ends with this block; the last check sees the fixture's full stop again.
        // While the comma is active a full stop simply ends the number, so "12.5" succeeds as 12
        // with a rest.
        ScopedLocaleSeparators comma({',', '.'});
        ASSERT_TRUE(TextToMantissa16("12,5", m, e, rest));
        EXPECT_EQ(m, 125);
        EXPECT_EQ(e, -1);
        ASSERT_TRUE(TextToMantissa16("12.5", m, e, rest));
        EXPECT_EQ(m, 12);
        EXPECT_EQ(rest, ".5");
        EXPECT_EQ(MantissaToText16(125, -1), "12,5");
    }
    EXPECT_EQ(MantissaToText16(125, -1), "12.5");
}
