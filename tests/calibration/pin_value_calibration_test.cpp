/*
 * Checks the conversion between a pin's raw device values and calibrated values through the table
 * attached to the pin. GiveTable builds and attaches a table, then CalibratePinValue goes from raw
 * to calibrated and UncalibratePinValue goes back. Both report failure by returning false and
 * leave the output untouched.
 */
#include "calibration_test_support.h"

#include "calibration/levels_calibrations.h"
#include "calibration/pin_helpers.h"
#include "calibration/table_style_calibration.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using caltest::CCalPin;

// Both lists need the same length, because the outputs are indexed by the size of the inputs. The
// table is handed to the pin and is not deleted here.
void GiveTable(CCalPin& pin, const std::vector<std::int32_t>& inputs, const std::vector<std::int32_t>& outputs)
{
    auto* table = new CBasicCalTableStyleCalibration(&pin);
    table->SetRowCount(static_cast<std::int16_t>(inputs.size()));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        table->SetDeviceValue(static_cast<int>(i), inputs[i]);
        table->SetChannelValue(static_cast<int>(i), outputs[i]);
    }
    pin.SetCalibration(table);
}

TEST(PinValueCalibration, RawValuesInterpolateBetweenTheRowsThatHoldThem)
{
    CCalPin pin;
    // 300 lies a quarter of the way from 100 to 900 and gives 200. 950 lies halfway between 900
    // and 1000, so it gives 600, midway between 800 and 400. 99 and 1001 fall outside the rows and
    // are refused.
    GiveTable(pin, {100, 900, 1000}, {0, 800, 400});
    struct Case {
        std::int32_t Raw;
        bool Found;
        double Value;
    };
    for (const Case& c : {Case {100, true, 0}, Case {300, true, 200}, Case {900, true, 800}, Case {950, true, 600},
                          Case {1000, true, 400}, Case {99, false, -1}, Case {1001, false, -1}}) {
        SCOPED_TRACE(c.Raw);
        double value = -1;
        EXPECT_EQ(CalibratePinValue(&pin, c.Raw, value), c.Found);
        EXPECT_DOUBLE_EQ(value, c.Value);
    }
    // A falling table is searched the same way.
    GiveTable(pin, {900, 100}, {0, 800});
    double value = 0;
    ASSERT_TRUE(CalibratePinValue(&pin, 700, value));
    EXPECT_DOUBLE_EQ(value, 200);
}

TEST(PinValueCalibration, CalibratedValuesMapBackRoundedAndClamped)
{
    CCalPin pin;
    GiveTable(pin, {0, 3}, {0, 10});
    std::int32_t raw = -1;
    ASSERT_TRUE(UncalibratePinValue(&pin, 5.0, raw));
    EXPECT_EQ(raw, 2); // 1.5 rounds up
    ASSERT_TRUE(UncalibratePinValue(&pin, 10.0, raw));
    EXPECT_EQ(raw, 3);
    // The interval is found by the truncated value: 10.5 searches as 10.
    ASSERT_TRUE(UncalibratePinValue(&pin, 10.5, raw));
    EXPECT_EQ(raw, 3);
    raw = -1;
    EXPECT_FALSE(UncalibratePinValue(&pin, 11.0, raw));
    EXPECT_FALSE(UncalibratePinValue(&pin, std::numeric_limits<double>::quiet_NaN(), raw));
    EXPECT_EQ(raw, -1);

    // The top of the 32-bit range must come back exactly; rounding must not push it past the
    // largest integer.
    GiveTable(pin, {0, 2147483647}, {0, 1});
    ASSERT_TRUE(UncalibratePinValue(&pin, 1.0, raw));
    EXPECT_EQ(raw, 2147483647);
}

TEST(PinValueCalibration, PinsWithoutATableGiveNothing)
{
    CCalPin pin;
    double value = 7;
    std::int32_t raw = 7;
    EXPECT_FALSE(CalibratePinValue(nullptr, 0, value));
    EXPECT_FALSE(CalibratePinValue(&pin, 0, value));
    // A two-level calibration has no rows to search, so it is refused just like a missing pin, a
    // missing calibration and a table with zero rows.
    pin.SetCalibration(new CAvBoolCalibration(&pin));
    EXPECT_FALSE(CalibratePinValue(&pin, 0, value));
    EXPECT_FALSE(UncalibratePinValue(&pin, 0, raw));
    GiveTable(pin, {}, {});
    EXPECT_FALSE(CalibratePinValue(&pin, 0, value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(raw, 7);
}

} // namespace
