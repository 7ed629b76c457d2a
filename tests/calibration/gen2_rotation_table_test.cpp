#include "calibration_test_support.h"

#include "calibration/gen2_rotation_table.h"
#include "calibration/rot_wheel_calibrations.h"
#include "calibration/table_style_calibration.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace caltest;

namespace {

using Record = std::array<std::uint8_t, kGen2CalTableBytes>;

void Put16(Record& record, std::size_t offset, std::int16_t value)
{
    record[offset] = static_cast<std::uint8_t>(value & 0xFF);
    record[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::int16_t Get16(const Record& record, std::size_t offset)
{
    return static_cast<std::int16_t>(record[offset] | (record[offset + 1] << 8));
}

Record TwoPoints(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, std::int16_t rows = 2)
{
    Record record {};
    Put16(record, 0, x0);
    Put16(record, 2, x1);
    Put16(record, 42, y0);
    Put16(record, 44, y1);
    Put16(record, 84, rows);
    return record;
}

} // namespace

TEST(Gen2RotationTable, APairOnALineThroughTheOriginStartsAtZero)
{
    struct Case {
        Record record;
        bool speedPin;
        int inputType;
        bool custom;
        bool normalised;
    };
    const std::vector<Case> cases {
        {TwoPoints(10, 5, 40, 20), false, 13, false, true},
        {TwoPoints(10, 5, 40, 20), true, 0, false, true},
        {TwoPoints(10, 5, 40, 21), false, 13, false, false},
        {TwoPoints(10, 5, 40, 20), false, 13, true, false},
        {TwoPoints(10, 5, 40, 20, 3), false, 13, false, false},
        {TwoPoints(10, 0, 40, 20), false, 13, false, false},
        // An analog pin is left alone whatever its table.
        {TwoPoints(10, 5, 40, 20), false, 0, false, false},
    };
    for (const Case& c : cases) {
        CCalPin pin(c.inputType);
        pin.Speed = c.speedPin;
        auto* calibration = new CDigRotSpeedCalibration(&pin);
        calibration->SetCustom(c.custom);
        pin.SetCalibration(calibration);
        Record record = c.record;
        NormaliseProportionalRotationTable(&pin, record);
        const Record want = c.normalised ? TwoPoints(0, 0, 40, 20) : c.record;
        EXPECT_EQ(record, want) << Get16(c.record, 44) << " custom " << c.custom << " type " << c.inputType;
    }
    // A table calibration that is no rotation calibration is left alone.
    CCalPin pin(13);
    pin.SetCalibration(new CBasicCalTableStyleCalibration(&pin));
    Record record = TwoPoints(10, 5, 40, 20);
    NormaliseProportionalRotationTable(&pin, record);
    EXPECT_EQ(record, TwoPoints(10, 5, 40, 20));
    NormaliseProportionalRotationTable(nullptr, record);
    EXPECT_EQ(record, TwoPoints(10, 5, 40, 20));
}
