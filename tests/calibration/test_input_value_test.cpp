/*
 * Checks how a raw device reading becomes a displayed test-input value and which units go with it.
 * Pin 0 interpolates between the ends of its input range, while pin 5 computes from its timing
 * clock according to the pin's method. The return value and the output argument are checked
 * separately, because a false result can still come with the raw number written out. Units are
 * checked on pin 0, with the method as the only thing varied.
 */
#include "calibration/test_input_value.h"

#include "calibration/measurement_methods.h"
#include "tests/calibration/calibration_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using caltest::CCalPin;

TEST(TestInputValue, AnalogReadingsInterpolateOverTheRangeWhateverTheMethod)
{
    CCalPin pin(0);
    CGexnetAVPinParameters range;
    ASSERT_TRUE(GetInputPinRange(&pin, range));
    // Both methods share one pin and range, so matching results show that the method does not
    // alter the scaling here; on pin 5 kLogic passes the raw number through instead.
    for (const std::int16_t m : {method::kRatiometric, method::kLogic}) {
        pin.Method = m;
        double value = -1.0;
        ASSERT_TRUE(GetTestInputValue(&pin, range.DeviceMin, value)) << m;
        EXPECT_DOUBLE_EQ(value, range.VoltsMin);
        ASSERT_TRUE(GetTestInputValue(&pin, range.DeviceMax, value));
        EXPECT_DOUBLE_EQ(value, range.VoltsMax);
        // Far outside the range the offset is taken in 64 bits.
        ASSERT_TRUE(GetTestInputValue(&pin, INT32_MIN, value));
        // DeviceMax is made a double first so that the span is computed in floating point and
        // cannot overflow an integer.
        const double perStep = (range.VoltsMax - range.VoltsMin) / (double(range.DeviceMax) - range.DeviceMin);
        EXPECT_NEAR(value, range.VoltsMin + perStep * (double(INT32_MIN) - range.DeviceMin), 1e-6);
    }
    pin.Method = method::kOff;
    double untouched = 7.0;
    EXPECT_FALSE(GetTestInputValue(&pin, 100, untouched));
    EXPECT_EQ(untouched, 7.0);
}

TEST(TestInputValue, TimedReadingsByMethod)
{
    CCalPin pin(5);
    DigitalInputParameters timing;
    ASSERT_TRUE(GetPinDigitalInputParameters(&pin, timing));
    const double clock = timing.Clock;
    // The cast drops any fraction, so the kPeriod row divides by this same truncated count instead
    // of expecting exactly 4.
    const auto quarter = static_cast<std::int32_t>(clock / 4);
    struct Case {
        std::int16_t method;
        std::int32_t raw;
        bool converted;
        double expected;
    };
    // The converted column is the expected return value, not whether a value is stored: kCount and
    // kLogic return false yet write the raw number. The kPhaseValue row works out as 255 *
    // 0.3905882352941176 - 50, about 49.6.
    const Case cases[] = {
        {method::kFrequency, 1000, true, 1000.0 * clock / 100000000.0},
        {method::kPhaseReference, 500, true, 500.0 * clock / 100000000.0},
        {method::kPeriod, quarter, true, clock / quarter},
        {method::kPulseWidth, 0, true, 0.0},
        {method::kPhaseValue, 255, true, 255 * 0.3905882352941176 - 50.0},
        {method::kCount, 42, false, 42.0},
        {method::kLogic, -3, false, -3.0},
    };
    for (const Case& c : cases) {
        pin.Method = c.method;
        double value = -99.0;
        EXPECT_EQ(GetTestInputValue(&pin, c.raw, value), c.converted) << c.method;
        EXPECT_NEAR(value, c.expected, 1e-9) << c.method;
    }
    // Here false also means the output is left alone, unlike kCount and kLogic above.
    pin.Method = method::kBeacon;
    double untouched = 5.0;
    EXPECT_FALSE(GetTestInputValue(&pin, 10, untouched));
    EXPECT_EQ(untouched, 5.0);
}

TEST(TestInputValue, UnitsFollowTheMethod)
{
    struct Case {
        std::int16_t method;
        std::int32_t dataType;
        std::int16_t unit;
        std::int16_t exponent;
        std::int32_t precision;
    };
    const Case cases[] = {
        {method::kRatiometric, 16, 1, 0, 3}, {method::kThermocouple, 16, 1, 0, 3},
        {method::kVariableResistance, 16, 1, 0, 3}, {method::kFrequency, 9, 0, 0, 2},
        {method::kPulseWidth, 9, 0, 0, 2}, {method::kPhaseValue, 22, 0, -1, -1},
        {method::kCount, 22, 0, 0, -1}, {method::kOff, 22, 0, 0, -1},
    };
    for (const Case& c : cases) {
        CCalPin pin(0);
        pin.Method = c.method;
        const DisplayUnits units = GetTestInputUnits(&pin);
        EXPECT_EQ(units.GetDataType(), c.dataType) << c.method;
        EXPECT_EQ(units.GetUnits(), c.unit) << c.method;
        EXPECT_EQ(units.GetDecimalExponent(), c.exponent) << c.method;
        EXPECT_EQ(units.GetPrecision(), c.precision) << c.method;
    }
}

} // namespace
