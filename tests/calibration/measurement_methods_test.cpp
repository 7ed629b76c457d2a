#include "calibration_test_support.h"

#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/table_style_calibration.h"
#include "channels/units/display_units.h"
#include "foundation/clamped_rounding.h"
#include "platform/conversion_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace caltest;

namespace {

TEST(ValueConversion, VariableResistanceThroughThePullUp)
{
    CCalPin pin(0);
    pin.Method = method::kVariableResistance;
    std::int32_t device = 0;
    bool clamped = true;
    ASSERT_TRUE(EngineeringToDeviceValue(&pin, 1000.0, device, clamped));
    EXPECT_EQ(device, 2488);
    EXPECT_FALSE(clamped);
    double ohms = 0.0;
    ASSERT_TRUE(DeviceToEngineeringValue(&pin, 2488, ohms));
    EXPECT_NEAR(ohms, 1000.35, 0.005);
    ASSERT_TRUE(DeviceToEngineeringValue(&pin, 15300, ohms));
    EXPECT_EQ(ohms, 1000000.0);
}

TEST(ValueConversion, ResistanceAboveTheRangeClampsToTheTop)
{
    // An open input pulls up to almost 5 V, above this input's 2.5 V.
    CCalPin pin(32);
    pin.Method = method::kVariableResistance;
    std::int32_t device = 0;
    bool clamped = false;
    ASSERT_TRUE(EngineeringToDeviceValue(&pin, 1e9, device, clamped));
    EXPECT_TRUE(clamped);
    EXPECT_EQ(device, 4095);
}

struct DigitalCase {
    int inputType;
    std::int16_t method;
    double value;
    std::int32_t device;
    bool clamped;
};

TEST(ValueConversion, DigitalMethods)
{
    const DigitalCase cases[] = {
        {13, method::kCount, 70000.0, 65535, true},
        {13, method::kCount, -3.0, 0, true},
        {13, method::kCount, 12.9, 12, false},
        {13, method::kPhaseValue, -50.0, 0, false},
        {13, method::kPhaseValue, 49.6, 255, false},
        {13, method::kFrequency, 100.0, 13333, false},
        {13, method::kFrequency, std::numeric_limits<double>::quiet_NaN(), 0, true},
        {13, method::kCount, std::numeric_limits<double>::quiet_NaN(), 0, true},
        {5, method::kPeriod, 0.5, 393216, false},
    };
    for (const DigitalCase& c : cases) {
        CCalPin pin(c.inputType);
        pin.Method = c.method;
        std::int32_t device = -1;
        bool clamped = !c.clamped;
        ASSERT_TRUE(EngineeringToDeviceValue(&pin, c.value, device, clamped)) << c.method << " " << c.value;
        EXPECT_EQ(device, c.device) << c.method << " " << c.value;
        EXPECT_EQ(clamped, c.clamped) << c.method << " " << c.value;
    }
    CCalPin phase(13);
    phase.Method = method::kPhaseValue;
    double value = 0.0;
    ASSERT_TRUE(DeviceToEngineeringValue(&phase, 128, value));
    EXPECT_NEAR(value, -0.0047, 0.00005);
}

TEST(ValueConversion, PinsWithoutParametersDoNotConvert)
{
    CCalPin lambda(3);
    lambda.Method = method::kFrequency;
    std::int32_t device = 77;
    bool clamped = false;
    EXPECT_FALSE(EngineeringToDeviceValue(&lambda, 1.0, device, clamped));
    EXPECT_EQ(device, 77);
    CCalPin analog(0);
    analog.Method = method::kFrequency;
    EXPECT_FALSE(EngineeringToDeviceValue(&analog, 1.0, device, clamped));
    EXPECT_EQ(device, 1000) << "the device value is written even when the method does not convert";
}

TEST(PinRange, AdjustableGainAndDerivedResolution)
{
    CCalPin gain(9);
    gain.Gain = 3;
    CGexnetAVPinParameters p;
    ASSERT_TRUE(GetInputPinRange(&gain, p));
    EXPECT_EQ(p.VoltsMin, 0.0);
    EXPECT_EQ(p.VoltsMax, 0.625);
    EXPECT_EQ(p.Decimals, 5);
    EXPECT_EQ(p.Gains.size(), 7u);
    std::int32_t dataType = 0, unit = 0;
    std::int16_t exponent = 1;
    GetCalTableFormat(&gain, method::kAbsoluteVoltage, dataType, unit, exponent);
    EXPECT_EQ(dataType, 16);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(exponent, 0);
    // A gain index from outside the tables stays inside them.
    gain.Gain = 40;
    ASSERT_TRUE(GetInputPinRange(&gain, p));
    EXPECT_EQ(p.VoltsMax, 5.0);
    CCalPin seven(7);
    ASSERT_TRUE(GetInputPinRange(&seven, p));
    EXPECT_TRUE(p.ResolutionDerived);
    EXPECT_DOUBLE_EQ(p.Resolution, 5.0 / 4095);
    CCalPin digital(13);
    EXPECT_FALSE(GetInputPinRange(&digital, p));
    GetCalTableFormat(&digital, method::kPeriod, dataType, unit, exponent);
    EXPECT_EQ(dataType, 2);
    EXPECT_EQ(unit, 1);
}

TEST(TableSearch, FindTableInterval)
{
    const std::int32_t rising[] = {0, 10, 20};
    const std::int32_t falling[] = {20, 10, 0};
    std::int16_t hint = 1;
    EXPECT_EQ(FindTableInterval(5, rising, 3, &hint), 0);
    EXPECT_EQ(hint, 0);
    hint = 0;
    EXPECT_EQ(FindTableInterval(15, falling, 3, &hint), 0);
    hint = 1;
    EXPECT_EQ(FindTableInterval(25, falling, 3, &hint), 0);
    EXPECT_EQ(FindTableInterval(25, rising, 3, nullptr), 1);
    EXPECT_EQ(FindTableInterval(15, rising, 3, nullptr), 1);
    // A hint or count that cannot address the table reads nothing past it.
    hint = 9;
    EXPECT_EQ(FindTableInterval(15, rising, 3, &hint), 1);
    EXPECT_EQ(FindTableInterval(15, rising, 1, nullptr), 0);
    double y = 5.0;
    EXPECT_FALSE(InterpolateLinear(0, 1, 2, 2, 2, y));
    EXPECT_EQ(y, 5.0);
    EXPECT_TRUE(InterpolateLinear(0, 10, 0, 2, 1, y));
    EXPECT_EQ(y, 5.0);
}

TEST(PointHelpers, ClampAndScale)
{
    std::vector<CalPoint> points {{1.0, 40000.0}, {2.0, 32767.4}};
    EXPECT_TRUE(ClampCalPointValues(points));
    EXPECT_EQ(points[0].second, 32767.0);
    EXPECT_EQ(points[1].second, 32767.4);
    std::vector<CalPoint> scaled;
    ScaleIntCalPoints({{2500, 1234}}, -3.0, -1.9, scaled);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_DOUBLE_EQ(scaled[0].first, 2.5);
    EXPECT_DOUBLE_EQ(scaled[0].second, 123.4);
}

TEST(NumericHelpers, ClampedRounding)
{
    std::int32_t i32 = 0;
    EXPECT_TRUE(DoubleToInt32Clamped(3e9, i32));
    EXPECT_EQ(i32, 2147483647);
    EXPECT_TRUE(DoubleToInt32Clamped(-2147483648.5, i32));
    EXPECT_EQ(i32, -2147483647 - 1);
    EXPECT_FALSE(DoubleToInt32Clamped(-2.5, i32));
    EXPECT_EQ(i32, -2);
    std::int16_t i16 = 0;
    EXPECT_TRUE(DoubleToInt16Clamped(32767.5, i16));
    EXPECT_EQ(i16, 32767);
    EXPECT_FALSE(DoubleToInt16Clamped(32767.4, i16));
    EXPECT_TRUE(DoubleToInt16Clamped(std::numeric_limits<double>::quiet_NaN(), i16));
    EXPECT_EQ(i16, 0);
    EXPECT_EQ(RoundToNearest(2.5), 3.0);
}

TEST(MethodNames, SensorTypeTableAndTranslation)
{
    EXPECT_STREQ(GetSensorTypeTable(140), "Variable resistance");
    EXPECT_EQ(GetSensorTypeTable(145), nullptr);
    EXPECT_EQ(GetSensorTypeTable(-1), nullptr);
    std::int16_t m = -1;
    EXPECT_TRUE(TranslateMeasurementMethod(90, m));
    EXPECT_EQ(m, method::kPeriod);
    try {
        TranslateMeasurementMethod(60, m);
        FAIL() << "code 60 translated";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Measurement method 'Narrow band oxygen sensor' is not supported by the KVR");
    }
    try {
        TranslateMeasurementMethod(65, m);
        FAIL() << "code 65 translated";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Measurement method '(invalid)' is not supported by the KVR");
    }
    EXPECT_EQ(GetFileMethodUnits(140).GetDataType(), 18);
}

TEST(PinHelpers, ThresholdCountsDecimalsAndLevelNames)
{
    std::int32_t counts = -1;
    EXPECT_TRUE(VoltsToThresholdCounts(26, 0.0, counts));
    EXPECT_EQ(counts, 56);
    EXPECT_TRUE(VoltsToThresholdCounts(13, 99.0, counts));
    EXPECT_EQ(counts, 8179);
    counts = -1;
    EXPECT_FALSE(VoltsToThresholdCounts(14, 1.0, counts));
    EXPECT_EQ(counts, -1);

    CCalPin period(13);
    period.Method = method::kPeriod;
    std::int32_t decimals = -1;
    EXPECT_TRUE(GetMeasurementDecimals(&period, decimals));
    EXPECT_EQ(decimals, 6);
    period.Method = method::kLogic;
    decimals = -1;
    EXPECT_FALSE(GetMeasurementDecimals(&period, decimals));
    EXPECT_EQ(decimals, -1);

    CCalPin hot(0);
    hot.WithChannel(19, 5);
    EXPECT_EQ(FormatCalibrationInactiveLevel(&hot), "Cold");
    EXPECT_EQ(FormatCalibrationLevel(&hot), "Hot");
    CCalPin other(0);
    other.WithChannel(16);
    EXPECT_EQ(FormatCalibrationInactiveLevel(&other), "0");
    EXPECT_EQ(FormatCalibrationLevel(&other), "1");
}

} // namespace

namespace {

TEST(PinHelpers, CalibratedNeedsAMethodAChannelAndAUsableCalibration)
{
    CCalPin pin(0);
    EXPECT_FALSE(CheckPinCalibrated(&pin)) << "no method, channel or calibration";
    pin.Method = method::kAbsoluteVoltage;
    pin.WithChannel(16);
    EXPECT_FALSE(CheckPinCalibrated(&pin)) << "no calibration";
    auto* table = new CBasicCalTableStyleCalibration(&pin);
    pin.SetCalibration(table);
    EXPECT_TRUE(CheckPinCalibrated(&pin)) << "a plain table is valid with a pin";
    table->SetCustom(true);
    EXPECT_FALSE(CheckPinCalibrated(&pin)) << "a custom table needs a row";
    table->SetRowCount(1);
    EXPECT_TRUE(CheckPinCalibrated(&pin));
    pin.Method = method::kOff;
    EXPECT_FALSE(CheckPinCalibrated(&pin));
    pin.Method = method::kAbsoluteVoltage;
    pin.Channel.reset();
    EXPECT_FALSE(CheckPinCalibrated(&pin));
}

} // namespace
