/*
 * Checks the sensor calibrations that turn a few user settings into device and channel values:
 * angle, linear acceleration, two-level, rotation speed and wheel speed. A setter typically writes
 * the rows or levels and also adjusts the pin, for instance its method, gain or timeout. Validity
 * is then judged from the calibration and the pin together, so changing the pin alone can make a
 * calibration invalid. The tests also cover descriptions, saved body sizes, interface queries and
 * equality between classes.
 */
#include "calibration_test_support.h"

#include "calibration/analog_table_calibrations.h"
#include "calibration/levels_calibrations.h"
#include "calibration/measurement_methods.h"
#include "calibration/rot_wheel_calibrations.h"
#include "device/interface_id.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace caltest;

namespace {

// The device value of a frequency on input type 13 (a 750 kHz timer).
std::int32_t FrequencyCounts(double hertz)
{
    // Adding 0.5 before floor rounds to the nearest count. For example, 3276.0 Hz gives 3276 *
    // 100000000 / 750000 = 436800.
    return static_cast<std::int32_t>(std::floor(hertz * 100000000.0 / 750000.0 + 0.5));
}

TEST(AnglePercentCalibration, ClosedAndOpenValuesBuildTheTable)
{
    CCalPin pin(0);
    pin.WithChannel(7, 0, -1);
    // Gain, name and custom flag start with values that the setter must clear, so a skipped reset
    // shows up below.
    pin.Gain = 4;
    CAvAnglePercentCalibration calibration(&pin);
    calibration.SetName("old");
    calibration.SetCustom(true);
    calibration.SetClosedOpenValues(512, 4480);
    EXPECT_EQ(calibration.GetRowCount(), 2);
    EXPECT_EQ(calibration.GetDeviceValue(0), 512);
    EXPECT_EQ(calibration.GetChannelValue(0), 0);
    EXPECT_EQ(calibration.GetDeviceValue(1), 4480);
    // 1000 is the fully open position in tenths, shown as 100.0 in the description.
    EXPECT_EQ(calibration.GetChannelValue(1), 1000);
    EXPECT_EQ(pin.Method, method::kRatiometric);
    EXPECT_EQ(pin.Gain, 0);
    EXPECT_FALSE(calibration.IsCustom());
    EXPECT_EQ(calibration.GetName(), "");
    EXPECT_EQ(calibration.GetClosedValue(), 512);
    EXPECT_EQ(calibration.GetOpenValue(), 4480);
    EXPECT_TRUE(calibration.IsValid());
    // The rows are still right here; the method alone makes the calibration invalid. Restoring it
    // and asking for three rows then shows that the row count matters too, while the open value is
    // still taken from row 1.
    pin.Method = method::kAbsoluteVoltage;
    EXPECT_FALSE(calibration.IsValid());
    pin.Method = method::kRatiometric;
    calibration.SetRowCount(3);
    EXPECT_FALSE(calibration.IsValid());
    EXPECT_EQ(calibration.GetOpenValue(), 4480);
}

TEST(AnglePercentCalibration, NothingChangesWithoutAChannel)
{
    CCalPin pin(0);
    CAvAnglePercentCalibration calibration(&pin);
    calibration.SetName("kept");
    // Without a channel the setter leaves name, rows and pin method alone, and the description is
    // empty.
    calibration.SetClosedOpenValues(1, 2);
    EXPECT_EQ(calibration.GetName(), "kept");
    EXPECT_EQ(calibration.GetRowCount(), 0);
    EXPECT_EQ(pin.Method, 0);
    EXPECT_EQ(calibration.GetDescription(), "");
    EXPECT_FALSE(calibration.IsValid());
}

TEST(AnglePercentCalibration, AnswersItsInterfaces)
{
    CAvAnglePercentCalibration calibration;
    ICalibration* asked = &calibration;
    // The query starts from the ICalibration base, and the expected side casts the object itself.
    // With several bases the addresses can differ, so this checks that the pointer to the right
    // base comes back.
    EXPECT_EQ(InterfaceOf<IAvAnglePercentCalibration>(asked), static_cast<IAvAnglePercentCalibration*>(&calibration));
    EXPECT_EQ(InterfaceOf<ICalTableStyleCalibration>(asked), static_cast<ICalTableStyleCalibration*>(&calibration));
    EXPECT_EQ(InterfaceOf<IAvLinearAccCalibration>(asked), nullptr);
}

TEST(LinearAccCalibration, ZeroAndScaleBuildThreeRows)
{
    CCalPin pin(0);
    pin.WithChannel(5, 0, -2);
    CAvLinearAccCalibration calibration(&pin);
    // The rows lie one scale step on either side of the zero: 2500 - 300 = 2200 and 2500 + 300 =
    // 2800, for -100 and 100 on the channel.
    calibration.SetZeroAndScale(method::kAbsoluteVoltage, 2500, 300);
    EXPECT_EQ(calibration.GetRowCount(), 3);
    EXPECT_EQ(calibration.GetDeviceValue(0), 2200);
    EXPECT_EQ(calibration.GetDeviceValue(1), 2500);
    EXPECT_EQ(calibration.GetDeviceValue(2), 2800);
    EXPECT_EQ(calibration.GetChannelValue(0), -100);
    EXPECT_EQ(calibration.GetChannelValue(2), 100);
    EXPECT_EQ(calibration.GetZeroValue(), 2500);
    EXPECT_EQ(calibration.GetScaleFactor(), 300);
    EXPECT_EQ(pin.Method, method::kAbsoluteVoltage);
    EXPECT_TRUE(calibration.IsValid());
    // The zero comes from the middle row and survives with two rows. The scale needs the third
    // row, so it drops to 0 without it.
    calibration.SetRowCount(2);
    EXPECT_EQ(calibration.GetZeroValue(), 2500);
    EXPECT_EQ(calibration.GetScaleFactor(), 0);
}

TEST(TwoLevelCalibrations, PolarityTextsNameTheStates)
{
    CCalPin pin(4);
    pin.WithChannel(19);
    CDigBoolCalibration calibration(&pin);
    EXPECT_FALSE(calibration.IsActiveHigh());
    EXPECT_EQ(calibration.GetPolarityText(), "Low volts = On (High volts = Off)");
    EXPECT_EQ(calibration.GetDescription(), "Low volts = On");
    CCalPin plain(4);
    plain.WithChannel(16);
    CDigBoolCalibration numbered(&plain);
    // Passing the polarity asks for its text without changing the levels. Channel 16 names its
    // states 1 and 0, whereas channel 19 uses On and Off.
    EXPECT_EQ(numbered.GetPolarityTextFor(true), "High volts = 1 (Low volts = 0)");
    // Equal levels count as active low: the active level has to be above the inactive one to be
    // active high.
    numbered.SetActiveLevel(5);
    numbered.SetInactiveLevel(5);
    EXPECT_FALSE(numbered.IsActiveHigh());
}

TEST(TwoLevelCalibrations, SetActiveHighResetsAndSelectsLogic)
{
    CCalPin pin(4);
    pin.WithChannel(19);
    CDigBoolCalibration calibration(&pin);
    calibration.SetName("n");
    calibration.SetCustom(true);
    calibration.SetActiveHigh(true);
    EXPECT_EQ(calibration.GetActiveLevel(), 1);
    EXPECT_EQ(calibration.GetInactiveLevel(), 0);
    EXPECT_EQ(calibration.GetActiveLevelText(), "High volts = On");
    EXPECT_EQ(calibration.GetName(), "");
    EXPECT_FALSE(calibration.IsCustom());
    EXPECT_EQ(pin.Method, method::kLogic);
    EXPECT_TRUE(calibration.IsValid());
    // Logic and beacon are both accepted as methods for a two-level calibration; frequency is not.
    pin.Method = method::kBeacon;
    EXPECT_TRUE(calibration.IsValid());
    pin.Method = method::kFrequency;
    EXPECT_FALSE(calibration.IsValid());
}

TEST(TwoLevelCalibrations, SetLevelsTakesTheInactiveFirst)
{
    CCalPin pin(0);
    pin.WithChannel(19);
    pin.Gain = 2;
    CAvBoolCalibration calibration(&pin);
    // The arguments run inactive, then active. Swapping them would turn the polarity round, and
    // the description would give 0.900 V for Off.
    calibration.SetLevels(100, 900);
    EXPECT_EQ(calibration.GetInactiveLevel(), 100);
    EXPECT_EQ(calibration.GetActiveLevel(), 900);
    EXPECT_EQ(pin.Method, method::kLogic);
    EXPECT_EQ(pin.Gain, 0);
    EXPECT_TRUE(calibration.IsValid());
    EXPECT_EQ(calibration.GetDescription(), "Off = 0.100 V, On = 0.900 V");
    CCalPin missing(0);
    CAvBoolCalibration unbound(&missing);
    EXPECT_EQ(unbound.GetDescription(), "");
}

TEST(TwoLevelCalibrations, BodyAndEquality)
{
    CDigBoolCalibration source;
    source.SetActiveLevel(7);
    source.SetInactiveLevel(-2);
    const std::string body = SaveBody(source);
    // The two levels take the eight bytes that follow the common block.
    EXPECT_EQ(body.size(), CommonBlock().size() + 8);
    CDigBoolCalibration target;
    LoadBody(target, body);
    EXPECT_EQ(target.GetActiveLevel(), 7);
    EXPECT_EQ(target.GetInactiveLevel(), -2);
    EXPECT_TRUE(target.IsEqual(&source));
    // Same levels but another class: equality has to fail from both sides, or the answer would
    // depend on which object is asked.
    CAvBoolCalibration analog;
    analog.SetActiveLevel(7);
    analog.SetInactiveLevel(-2);
    EXPECT_FALSE(analog.IsEqual(&source));
    EXPECT_FALSE(source.IsEqual(&analog));
}

TEST(RotationCalibration, TeethAndPulsesGiveALineThroughZero)
{
    struct Case {
        std::int16_t pulses;
        std::int32_t channel;
        double hertz;
    };
    // The top channel value is 32767 divided by the pulses, cut to a whole number: 32767 / 60
    // gives 546. The frequency is then taken from that cut value, 546 * 60 / 10 = 3276.0 Hz, so
    // the line stays exact. With 200 pulses it is 163 and 3260.0 Hz.
    for (const Case& c : {Case {60, 546, 3276.0}, Case {200, 163, 3260.0}, Case {1, 32767, 3276.7}}) {
        CCalPin pin(13);
        pin.WithChannel(9);
        CDigRotSpeedCalibration calibration(&pin);
        calibration.SetName("n");
        calibration.SetTeethAndPulses(8, c.pulses);
        EXPECT_EQ(calibration.GetRowCount(), 2);
        EXPECT_EQ(calibration.GetDeviceValue(0), 0);
        EXPECT_EQ(calibration.GetChannelValue(0), 0);
        EXPECT_EQ(calibration.GetChannelValue(1), c.channel) << c.pulses;
        EXPECT_EQ(calibration.GetDeviceValue(1), FrequencyCounts(c.hertz)) << c.pulses;
        EXPECT_EQ(calibration.GetSampleTeeth(), 8);
        EXPECT_EQ(pin.Method, method::kFrequency);
        EXPECT_EQ(calibration.GetName(), "");
        EXPECT_TRUE(calibration.IsValid());
    }
    CCalPin pin(13);
    CDigRotSpeedCalibration calibration(&pin);
    EXPECT_EQ(calibration.GetDescription(), "0 pulses/rev");
    // Zero pulses cannot be divided by, so the call leaves the calibration alone and the teeth
    // stay at 1 instead of becoming 3.
    calibration.SetTeethAndPulses(3, 0);
    EXPECT_EQ(calibration.GetSampleTeeth(), 1) << "no pulses: nothing changes";
}

TEST(WheelCalibration, SetWheelScalesToTheFullRange)
{
    struct Case {
        std::int16_t pulses;
        std::int32_t channel;
        double hertz;
    };
    // Four pulses per turn need about four times the frequency of one pulse, 1867.3 against 466.8
    // Hz, to reach nearly the same channel value just below 32767.
    for (const Case& c : {Case {4, 32766, 1867.3}, Case {1, 32764, 466.8}}) {
        CCalPin pin(13);
        pin.WithChannel(4, 0, 0, 1);
        CDigWheelCalibration calibration(&pin);
        ASSERT_TRUE(calibration.SetWheel(2, c.pulses, 19500, 1500, true));
        EXPECT_EQ(calibration.GetRowCount(), 2);
        EXPECT_EQ(calibration.GetChannelValue(1), c.channel);
        EXPECT_EQ(calibration.GetDeviceValue(1), FrequencyCounts(c.hertz));
        EXPECT_EQ(pin.Timeout, 1500);
        EXPECT_EQ(pin.Method, method::kFrequency);
        EXPECT_TRUE(calibration.IsValid());
    }
}

TEST(WheelCalibration, RefusedWheelChangesNothing)
{
    CCalPin pin(13);
    pin.WithChannel(4, 0, 0, 1);
    pin.Method = method::kPeriod;
    pin.Timeout = 7;
    CDigWheelCalibration calibration(&pin);
    // A successful call fills the table first, so there are real contents that a refused call
    // could damage. The pin settings are then moved away from what SetWheel writes, which makes an
    // unwanted write visible.
    ASSERT_TRUE(calibration.SetWheel(2, 4, 19500, 1500, true));
    pin.Method = method::kPeriod;
    pin.Timeout = 7;
    calibration.SetName("front");
    calibration.SetCustom(true);
    const std::string before = SaveBody(calibration);
    for (std::int16_t pulses : {std::int16_t {1}, std::int16_t {0}, std::int16_t {-3}}) {
        // One pulse is paired with the tiny third argument 2, so that argument causes the refusal;
        // zero and minus three pulses are refused with the usual 19500.
        EXPECT_FALSE(calibration.SetWheel(5, pulses, pulses == 1 ? 2 : 19500, 900, true)) << pulses;
        EXPECT_EQ(SaveBody(calibration), before) << pulses;
        EXPECT_EQ(pin.Method, method::kPeriod);
        EXPECT_EQ(pin.Timeout, 7);
    }
}

TEST(WheelCalibration, ResetKeepsTheUnitAndEqualityComparesIt)
{
    CDigWheelCalibration a;
    a.SetCircumferenceUnit(5);
    a.SetCircumference(300);
    a.Reset();
    EXPECT_EQ(a.GetCircumferenceUnit(), 5);
    EXPECT_EQ(a.GetCircumference(), 0);
    CDigWheelCalibration b;
    // Both circumferences are zero here, so the unit alone makes the two differ.
    EXPECT_FALSE(a.IsEqual(&b));
    b.SetCircumferenceUnit(5);
    EXPECT_TRUE(a.IsEqual(&b));
    const std::string body = SaveBody(a);
    CBasicRotWheelStyleCalibration basic;
    EXPECT_EQ(body.size(), SaveBody(basic).size() + 4);
    // The 170 bytes are the table: 42 four-byte integers make 168, plus two for the row count. The
    // rotating-wheel class adds four more, and the wheel calibration another four.
    EXPECT_EQ(SaveBody(basic).size(), CommonBlock().size() + 170 + 4);
    CDigRotSpeedCalibration rotation;
    EXPECT_FALSE(rotation.IsEqual(&basic));
    EXPECT_FALSE(basic.IsEqual(&rotation));
}

TEST(WheelCalibration, SetWheelWithoutResetKeepsNameAndCustom)
{
    CCalPin pin(13);
    CDigWheelCalibration calibration(&pin);
    calibration.SetName("rear");
    calibration.SetCustom(true);
    // The last argument turns the reset off. The table is still set, even with no channel on the
    // pin, but name, custom flag and pin method stay.
    ASSERT_TRUE(calibration.SetWheel(1, 4, 19500, 0, false));
    EXPECT_EQ(calibration.GetName(), "rear");
    EXPECT_TRUE(calibration.IsCustom());
    EXPECT_EQ(pin.Method, 0);
}

} // namespace

namespace {

TEST(SensorDescriptions, NameChannelAndMeasuredValues)
{
    CCalPin pin(0);
    pin.WithChannel(7, 0, -1);
    CAvAnglePercentCalibration angle(&pin);
    angle.SetClosedOpenValues(500, 4500);
    // Angle device values are shown in volts, 500 as 0.500 V, while the acceleration text keeps
    // whole millivolts.
    EXPECT_EQ(angle.GetDescription(), "0.0 angle% = 0.500 V, 100.0 angle% = 4.500 V");
    CCalPin accelerometer(0);
    accelerometer.WithChannel(5, 0, -2);
    CAvLinearAccCalibration linear(&accelerometer);
    linear.SetZeroAndScale(method::kAbsoluteVoltage, 2500, 300);
    EXPECT_EQ(linear.GetDescription(), "300 mV / G Zero Value = 2500 mV");
}

} // namespace
