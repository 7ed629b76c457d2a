/*
 * Checks small lookups on device, pin and group codes, and the default units of outputs. The
 * device type mapping depends on the global DisplayModuleMode, which the tests switch directly and
 * the fixture turns off again after each one.
 */
#include "device/display_module.h"
#include "device/hardware_types.h"
#include "device/output_units.h"
#include "device/speed_pin_group.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class DisplayModuleTest : public ::testing::Test {
protected:
    // The flag belongs to the whole process, so a test that left it on could change the result of
    // later ones.
    void TearDown() override { DisplayModuleMode = false; }
};

TEST_F(DisplayModuleTest, DeviceTypeCodesChangeOnlyInTheMode)
{
    struct Case {
        int code;
        int plain;
        int module;
    };
    // Only 18 and 28 change. 35 is itself a result of the mapping and stays 35 when mapped again.
    const Case cases[] = {{18, 18, 35}, {28, 28, 34}, {19, 19, 19}, {35, 35, 35}, {0, 0, 0}, {-1, -1, -1}};
    for (const Case& c : cases) {
        DisplayModuleMode = false;
        EXPECT_EQ(MapDisplayModuleDeviceType(c.code), c.plain) << c.code;
        DisplayModuleMode = true;
        EXPECT_EQ(MapDisplayModuleDeviceType(c.code), c.module) << c.code;
    }
}

TEST_F(DisplayModuleTest, OptionDependentPinsOfRqv3AndNqv3)
{
    const std::set<int> rqv3 = {21, 22, 23, 24, 47, 48};
    const std::set<int> nqv3 = {5, 6};
    // The ranges go past both ends, so negative and too large codes must answer false as well.
    for (std::int16_t type = -1; type <= 11; ++type) {
        for (int pin = -1; pin <= 60; ++pin) {
            bool expected = false;
            if (type == 3)
                expected = rqv3.count(pin) != 0;
            else if (type == 10)
                expected = nqv3.count(pin) != 0;
            EXPECT_EQ(IsOptionDependentPin(type, pin), expected) << type << " " << pin;
        }
    }
    DisplayModuleMode = true;
    EXPECT_TRUE(IsOptionDependentPin(3, 21));
}

TEST(SpeedPinGroupTest, PulseInputGroupsAnswerZero)
{
    const std::set<int> speed = {5, 12, 13, 15, 26, 30};
    // The answer is 0 for a member and -1 otherwise. Used directly as a condition it would read
    // the wrong way round, since -1 counts as true.
    for (int group = -1; group <= 40; ++group)
        EXPECT_EQ(IsSpeedPinGroup(group), speed.count(group) ? 0 : -1) << group;
}

TEST(OutputUnitsTest, DutyAndFrequencyUnits)
{
    const DisplayUnits duty = OutputDutyUnits();
    EXPECT_EQ(duty.GetDataType(), 9);
    EXPECT_EQ(duty.GetUnits(), 0);
    EXPECT_EQ(duty.GetDecimalExponent(), 0);
    EXPECT_EQ(duty.GetPrecision(), -1);
    const DisplayUnits frequency = OutputFrequencyUnits();
    EXPECT_EQ(frequency.GetDataType(), 21);
    EXPECT_EQ(frequency.GetUnits(), 0);
    EXPECT_EQ(frequency.GetDecimalExponent(), -2);
    EXPECT_EQ(frequency.GetPrecision(), -1);
}

} // namespace
