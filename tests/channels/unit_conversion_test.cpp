/*
 * Checks the floating-point records that convert a value from one display unit to another of the
 * same data type. GetConversion fills a UNITS_CONVERSION, whose getters yield a factor and an
 * offset and report whether each is needed. Compose folds a second conversion into the first,
 * after which the offset is held ready to add. The Apply helper uses a record in the order the
 * offsets assume: multiply, then add.
 */
#include "channels/units/unit_conversion.h"

#include "units_test_support.h"

#include <algorithm>
#include <limits>

namespace {

// The getters' return values decide which steps run, so an identity record returns x untouched.
float Apply(const UNITS_CONVERSION& c, float x)
{
    float factor = 0.0f;
    float offset = 0.0f;
    if (c.GetFactor(factor))
        x = x * factor;
    if (c.GetOffset(offset))
        x = x + offset;
    return x;
}

UNITS_CONVERSION Convert(const DisplayUnits& from, const DisplayUnits& to)
{
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. If
    // the conversion is refused, the test is marked failed and goes on with whatever the record
    // holds.
    UNITS_CONVERSION c;
    EXPECT_TRUE(DisplayUnits::GetConversion(from, to, c));
    return c;
}

const DisplayUnits kCelsius(0, 0, 0, -1);
const DisplayUnits kFahrenheit(0, 1, 0, -1);
const DisplayUnits kKelvin(0, 2, 0, -1);
const DisplayUnits kKilopascal(1, 1, 0, -1);
const DisplayUnits kPsi(1, 5, 0, -1);
const DisplayUnits kBar(1, 4, 0, -1);
const DisplayUnits kMetre(3, 2, 0, -1);
const DisplayUnits kMile(3, 8, 0, -1);

} // namespace

TEST(UnitConversion, FactorsAndOffsets)
{
    struct Case {
        const char* what;
        DisplayUnits from;
        DisplayUnits to;
        bool hasFactor;
        float factor;
        bool hasOffset;
        float offset;
    };
    // Offsets are in the target unit and are added after the factor. F to K is (x - 32) * 5 / 9 +
    // 273, so its offset is 273 - 17.78, about 255.22. The last row shows that moving between kPa
    // and kPa gauge adds no atmospheric pressure.
    const Case cases[] = {
        {"C to F", kCelsius, kFahrenheit, true, 1.8f, true, 32.0f},
        {"F to K", kFahrenheit, kKelvin, true, 5.0f / 9.0f, true, 273.0f - 32.0f * 5.0f / 9.0f},
        {"F to C", kFahrenheit, kCelsius, true, 5.0f / 9.0f, true, -32.0f * 5.0f / 9.0f},
        {"K to C", kKelvin, kCelsius, false, 1.0f, true, -273.0f},
        {"kPa to psi", kKilopascal, kPsi, true, 0.145f, false, 0.0f},
        {"bar to psi", kBar, kPsi, true, 14.5f, false, 0.0f},
        {"psi to bar", kPsi, kBar, true, 0.1f / 1.45f, false, 0.0f},
        {"m to mile", kMetre, kMile, true, 151.0f / 243.0f / 1000.0f, false, 0.0f},
        {"m to m", kMetre, kMetre, false, 1.0f, false, 0.0f},
        {"kPa to kPa gauge", kKilopascal, DisplayUnits(1, 8, 0, -1), false, 1.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        const UNITS_CONVERSION conversion = Convert(c.from, c.to);
        // The -1 presets show that the getters write a neutral 1 or 0 even when they return false.
        float factor = -1.0f;
        float offset = -1.0f;
        EXPECT_EQ(conversion.GetFactor(factor), c.hasFactor) << c.what;
        EXPECT_NEAR(factor, c.factor, 1e-5f * std::max(1.0f, c.factor)) << c.what;
        EXPECT_EQ(conversion.GetOffset(offset), c.hasOffset) << c.what;
        EXPECT_NEAR(offset, c.offset, 1e-3f) << c.what;
    }
}

TEST(UnitConversion, AppliedValues)
{
    EXPECT_NEAR(Apply(Convert(kFahrenheit, kKelvin), 212.0f), 373.0f, 1e-3f);
    EXPECT_NEAR(Apply(Convert(kFahrenheit, kCelsius), 212.0f), 100.0f, 1e-3f);
    EXPECT_NEAR(Apply(Convert(kFahrenheit, kCelsius), 32.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(Apply(Convert(kCelsius, kFahrenheit), -40.0f), -40.0f, 1e-3f);
    EXPECT_NEAR(Apply(Convert(kPsi, kBar), 14.5f), 1.0f, 1e-5f);
    // Neither side is the metre, the base unit of this type, so the result depends on two steps
    // through it: a factor of one millionth in all.
    EXPECT_NEAR(Apply(Convert(DisplayUnits(3, 0, 0, -1), DisplayUnits(3, 3, 0, -1)), 2500.0f), 0.0025f, 1e-8f);
}

TEST(UnitConversion, OnlyTheUnitsTakePart)
{
    // Decimal exponents and precisions do not change the conversion.
    const UNITS_CONVERSION plain = Convert(kCelsius, kFahrenheit);
    const UNITS_CONVERSION scaled = Convert(DisplayUnits(0, 0, -1, 2), DisplayUnits(0, 1, 3, -1));
    EXPECT_EQ(scaled.Multiplier, plain.Multiplier);
    EXPECT_EQ(scaled.Divisor, plain.Divisor);
    EXPECT_EQ(scaled.Offset, plain.Offset);
    EXPECT_EQ(scaled.Exponent, plain.Exponent);

    // Differences convert without the offset.
    DisplayUnits relativeF = kFahrenheit;
    relativeF.MakeRelative();
    DisplayUnits relativeC = kCelsius;
    relativeC.MakeRelative();
    const UNITS_CONVERSION difference = Convert(relativeF, relativeC);
    float offset = -1.0f;
    EXPECT_FALSE(difference.GetOffset(offset));
    EXPECT_EQ(offset, 0.0f);
    EXPECT_NEAR(Apply(difference, 18.0f), 10.0f, 1e-4f);
}

TEST(UnitConversion, RefusedAcrossDataTypes)
{
    UNITS_CONVERSION c;
    // Values other than the defaults, so that a refused GetConversion can be seen to leave the
    // record as it was.
    c.Multiplier = 7.0f;
    c.Offset = 3.0f;
    EXPECT_FALSE(DisplayUnits::IsConvertible(kCelsius, kMetre));
    EXPECT_FALSE(DisplayUnits::GetConversion(kCelsius, kMetre, c));
    EXPECT_EQ(c.Multiplier, 7.0f);
    EXPECT_EQ(c.Divisor, 1.0f);
    EXPECT_EQ(c.Offset, 3.0f);
    EXPECT_FALSE(c.Composed);
    EXPECT_TRUE(DisplayUnits::IsConvertible(kKilopascal, kPsi));
}

TEST(UnitConversion, ComposeChainsTwoPlainConversions)
{
    // In numbers, the first step is 20x + 30 and the second y / 40 + 0.5, so the chain is 0.5x +
    // 1.25; x = 100 gives 51.25. The object Compose is called on is applied first and its argument
    // second, and swapping them would give another offset.
    UNITS_CONVERSION first;  // x * 2 * 10 + 3 * 10
    first.Multiplier = 2.0f;
    first.Offset = 3.0f;
    first.Exponent = 1.0f;
    UNITS_CONVERSION second;  // y / 4 / 10 + 5 / 10
    second.Divisor = 4.0f;
    second.Offset = 5.0f;
    second.Exponent = -1.0f;
    for (const float x : {0.0f, 1.0f, -7.5f, 100.0f}) {
        const float chained = Apply(second, Apply(first, x));
        UNITS_CONVERSION composed = first;
        composed.Compose(second);
        EXPECT_TRUE(composed.Composed);
        EXPECT_NEAR(Apply(composed, x), chained, 1e-4f) << x;
    }
}

TEST(UnitConversion, PresenceRules)
{
    UNITS_CONVERSION c;
    float factor = 0.0f;
    float offset = 0.0f;
    EXPECT_FALSE(c.GetFactor(factor));
    EXPECT_EQ(factor, 1.0f);
    EXPECT_FALSE(c.GetOffset(offset));

    // The zero stays in place for the rest of the test. With it, the multiplier alone makes up the
    // factor.
    c.Divisor = 0.0f;  // never divided by
    c.Multiplier = 3.0f;
    EXPECT_TRUE(c.GetFactor(factor));
    EXPECT_EQ(factor, 3.0f);

    c.Multiplier = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(c.GetFactor(factor));
    EXPECT_EQ(factor, 1.0f);

    c.Offset = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(c.GetOffset(offset));
    EXPECT_EQ(offset, 0.0f);

    // A plain record scales its offset by the exponent; a composed one holds
    // it ready to add.
    c.Offset = 2.0f;
    // The exponent scales the factor as well, so it is set only after the factor checks. Here 2 *
    // 10 gives 20 until Composed is set, and then 2 is returned as stored.
    c.Exponent = 1.0f;
    EXPECT_TRUE(c.GetOffset(offset));
    EXPECT_EQ(offset, 20.0f);
    c.Composed = true;
    EXPECT_TRUE(c.GetOffset(offset));
    EXPECT_EQ(offset, 2.0f);
}
