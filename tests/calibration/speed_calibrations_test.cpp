/*
 * Checks CSpeedImplCalibration, which wraps another calibration class and adds a Hall threshold, a
 * magnetic flag and trigger levels. The default threshold depends on the device behind the pin, so
 * the tests attach a device of a chosen hardware type before building the calibration. Operations
 * of the wrapped class may reset the added settings, and saved bodies hold both parts one after
 * the other. Equality requires the same class on both sides.
 */
#include "calibration_test_support.h"

#include "calibration/speed_calibrations.h"
#include "device/concrete_devices.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "foundation/stream_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace caltest;

namespace {

// A device of the hardware type, owning the pins added to it.
template <int HardwareType>
using CSpeedDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<HardwareType, 1, 0>, qrn::CNullTypeChild2, HardwareType>;

// Any hardware value other than 0 or 3 selects the type 6 device. The casts give the three
// unrelated device types one common pointer type, which the conditional operator needs. The device
// must be attached before the calibration is constructed, since the threshold is read straight
// afterwards.
std::int16_t DefaultThreshold(std::int16_t hardware, int inputType)
{
    CSpeedDevice<0> rqv2;
    CSpeedDevice<3> rqv3;
    CSpeedDevice<6> kvr;
    CCalPin pin(inputType);
    pin.Device = hardware == 0 ? static_cast<IQuarnDevice*>(&rqv2)
               : hardware == 3 ? static_cast<IQuarnDevice*>(&rqv3)
                               : static_cast<IQuarnDevice*>(&kvr);
    CSpeedImplCalibration<CDigWheelCalibration> calibration(&pin);
    EXPECT_FALSE(calibration.GetIsMagnetic());
    EXPECT_EQ(calibration.GetTriggerLevelCount(), 0);
    EXPECT_EQ(calibration.GetInputPin(), static_cast<IInputPin*>(&pin));
    return calibration.GetHallThreshold();
}

TEST(SpeedCalibration, DefaultHallThresholdByHardwareAndInputType)
{
    struct Case {
        std::int16_t hardware;
        int inputType;
        std::int16_t threshold;
    };
    // Neither key is enough alone: input type 13 gives 1500, 3000 or 0 depending on the hardware,
    // and hardware 3 gives four thresholds for four input types.
    const Case cases[] = {{3, 13, 1500}, {3, 12, 220}, {3, 26, 120}, {3, 30, 57},
                          {0, 13, 3000}, {0, 26, 184}, {6, 26, 56}, {6, 13, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DefaultThreshold(c.hardware, c.inputType), c.threshold) << c.hardware << "/" << c.inputType;
}

TEST(SpeedCalibration, LevelCountIsBoundedWhereUsed)
{
    CSpeedImplCalibration<CDigBoolCalibration> calibration;
    // Counts above eight are cut to eight, but a negative count is kept as given.
    calibration.SetTriggerLevelCount(12);
    EXPECT_EQ(calibration.GetTriggerLevelCount(), 8);
    calibration.SetTriggerLevelCount(-1);
    EXPECT_EQ(calibration.GetTriggerLevelCount(), -1);
    calibration.SetTriggerLevelCount(2);
    // Level 5 can be written and read although the count is 2. Indexes outside 0 to 7 read as 0.
    calibration.SetTriggerLevelSpeed(5, 700);
    EXPECT_EQ(calibration.GetTriggerLevelSpeed(5), 700);
    EXPECT_EQ(calibration.GetTriggerLevelThreshold(8), 0);
    EXPECT_EQ(calibration.GetTriggerLevelThreshold(-1), 0);
    CSpeedImplCalibration<CDigBoolCalibration> other;
    other.SetTriggerLevelCount(2);
    EXPECT_FALSE(other.IsEqual(&calibration)) << "rows past the count count";
}

TEST(SpeedCalibration, BoolBodyRoundTripsExactly)
{
    CSpeedImplCalibration<CDigBoolCalibration> source;
    source.SetName("spd");
    source.SetHallThreshold(321);
    source.SetIsMagnetic(true);
    source.SetTriggerLevelSpeed(0, 1000);
    source.SetTriggerLevelThreshold(7, -5);
    source.SetTriggerLevelCount(3);
    source.SetActiveLevel(1);
    source.SetInactiveLevel(0);
    const std::string body = SaveBody(source);
    const std::string common = CommonBlock("spd");
    // The layout is a common block, 53 bytes of speed settings, a second common block and the
    // wrapped class's eight bytes of levels. Both common blocks carry the same name.
    ASSERT_EQ(body.size(), common.size() + 53 + common.size() + 8);
    EXPECT_EQ(body.substr(0, common.size()), common);
    EXPECT_EQ(body.substr(common.size() + 53, common.size()), common);
    CSpeedImplCalibration<CDigBoolCalibration> target;
    LoadBody(target, body);
    EXPECT_TRUE(target.IsEqual(&source));
    // Level 7 lies past the count of 3 and still has to survive the round trip.
    EXPECT_EQ(target.GetTriggerLevelThreshold(7), -5);
    EXPECT_EQ(SaveBody(target), body);
}

TEST(SpeedCalibration, CopyOfAStoredTwelveHasEightAndIsUnequal)
{
    CSpeedImplCalibration<CDigRotSpeedCalibration> source;
    std::string body = SaveBody(source);
    // The level count sits right before the second common block.
    const std::size_t countAt = CommonBlock().size() + 51;
    // The count takes the last two of the 53 bytes, so it starts at 51.
    body[countAt] = 12;
    CSpeedImplCalibration<CDigRotSpeedCalibration> loaded;
    LoadBody(loaded, body);
    EXPECT_EQ(SaveBody(loaded), body) << "the stored count saves back as stored";
    // Loading keeps the count of twelve, but cloning applies the limit of eight. The copy
    // therefore differs from its source.
    CalibrationPtr copy(loaded.Clone(nullptr));
    EXPECT_EQ(InterfaceOf<ISpeedCalibration>(copy.get())->GetTriggerLevelCount(), 8);
    EXPECT_FALSE(copy->IsEqual(&loaded));
}

TEST(SpeedCalibration, TheOperationsOfTResetTheTriggerSetting)
{
    CSpeedDevice<3> device;
    CCalPin pin(13);
    pin.Device = &device;
    pin.WithChannel(19);
    CSpeedImplCalibration<CDigBoolCalibration> calibration(&pin);
    calibration.SetIsMagnetic(true);
    calibration.SetTriggerLevelCount(3);
    calibration.SetHallThreshold(9);
    // Resetting restores the default for hardware 3 and input type 13, so the threshold returns to
    // 1500 and not to zero.
    calibration.SetActiveHigh(true);
    EXPECT_FALSE(calibration.GetIsMagnetic());
    EXPECT_EQ(calibration.GetTriggerLevelCount(), 0);
    EXPECT_EQ(calibration.GetHallThreshold(), 1500);
    EXPECT_TRUE(calibration.IsActiveHigh());
    EXPECT_EQ(calibration.GetSupportedSensorTypes(), 0);

    CCalPin wheelPin(13);
    wheelPin.Device = &device;
    CSpeedImplCalibration<CDigWheelCalibration> wheel(&wheelPin);
    wheel.SetIsMagnetic(true);
    // With the reset turned off, SetWheel leaves the magnetic flag alone.
    ASSERT_TRUE(wheel.SetWheel(1, 4, 19500, 0, false));
    EXPECT_TRUE(wheel.GetIsMagnetic());
    EXPECT_EQ(wheel.GetSupportedSensorTypes(), 2);
}

TEST(SpeedCalibration, InterfacesAndExactClassEquality)
{
    CDigWheelCalibration plain;
    CSpeedImplCalibration<CDigWheelCalibration> speed;
    ICalibration* askedPlain = &plain;
    ICalibration* askedSpeed = &speed;
    EXPECT_EQ(InterfaceOf<ISpeedCalibration>(askedPlain), nullptr);
    EXPECT_EQ(InterfaceOf<ISpeedCalibration>(askedSpeed), static_cast<ISpeedCalibration*>(&speed));
    EXPECT_EQ(InterfaceOf<IDigWheelCalibration>(askedSpeed), static_cast<IDigWheelCalibration*>(&speed));
    // Going from the speed interface back to ICalibration must end at the same object, so that
    // queries can be chained in either direction.
    EXPECT_EQ(InterfaceOf<ICalibration>(InterfaceOf<ISpeedCalibration>(askedSpeed)), static_cast<ICalibration*>(&speed));
    EXPECT_FALSE(plain.IsEqual(&speed));
    EXPECT_FALSE(speed.IsEqual(&plain));
    CSpeedImplCalibration<CBasicRotWheelStyleCalibration> basic;
    EXPECT_FALSE(speed.IsEqual(&basic));
    EXPECT_EQ(speed.GetDescription(), "0 pulses/rev, circ. = 0.0 mm");
}

TEST(SpeedCalibration, SpeedInputIndexCountsTheSpeedPinsBefore)
{
    CSpeedDevice<6> device;
    std::vector<CCalPin*> pins;
    for (int i = 0; i < 6; ++i) {
        auto* pin = new CCalPin(13);
        // Pin 1 is the one pin that is not a speed input. Pins 0, 2 and 3 come before pin 4, which
        // gives index 3.
        pin->Speed = i != 1;
        pin->Device = &device;
        device.AddPin(pin);
        pins.push_back(pin);
    }
    CSpeedImplCalibration<CDigRotSpeedCalibration> calibration(pins[4]);
    EXPECT_EQ(calibration.GetSpeedInputIndex(), 3);
    CCalPin outside(13);
    outside.Device = &device;
    // A pin that was not added to the device is never met in the list, so all five speed pins are
    // counted. With no pin at all the index is 0.
    calibration.SetInputPin(&outside);
    EXPECT_EQ(calibration.GetSpeedInputIndex(), 5);
    calibration.SetInputPin(nullptr);
    EXPECT_EQ(calibration.GetSpeedInputIndex(), 0);
}

} // namespace
