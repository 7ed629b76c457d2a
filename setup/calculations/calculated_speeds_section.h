#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"

#include <cstddef>
#include <cstdint>

// The speed and distance calculations of the KVR logger's configuration
// image: 430 bytes, little-endian; the image keeps 200 more behind them that
// nobody uses. Reserved bytes and the X words are carried unchanged, except
// where whole references are copied.
struct CALCULATED_SPEEDS {
    CHANX GroundLeft;
    CHANX GroundRight;
    CHANX GroundOutput;
    std::int16_t GroundMethod;    // 0 Off, 1 Left, 2 Right, 3 Fastest, 4 Average, 5 4 Wheel (ABS)
    std::int16_t LimitForAverage; // percent, with the average only
    CHANX GroundGCorrection;
    std::uint8_t Reserved20[20];
    CHANX DriveLeft;
    CHANX DriveRight;
    CHANX DriveOutput;
    std::int16_t DriveMethod;  // 0 Off, 1 Left, 2 Right, 3 Balance
    std::int16_t DriveBalance; // percent, with the balance only
    std::uint8_t Reserved56[20];
    CHANX DistanceGroundSource; // copy of GroundOutput
    CHANX LapDistanceOutput;
    CHANX TripDistanceOutput;
    std::int16_t MissedBeaconPercent;
    std::int16_t ResetLapDistance;  // 1: the missed beacon correction resets the lap distance
    std::int16_t IncreaseLapNumber; // 1: the missed beacon correction increases the lap number
    COMPARISON LapResetConditions[3];
    std::int16_t LapResetCount;
    COMPARISON TripResetConditions[3];
    std::int16_t TripResetCount;
    CHANX OdometerOutput;
    COMPARISON MissedBeaconConditions[3];
    std::int16_t MissedBeaconCount;
    std::uint8_t Reserved356[40];
    CHANX SlipGroundSource; // copy of GroundOutput
    CHANX SlipDriveSource;  // copy of DriveOutput
    CHANX SlipOutput;
    std::int16_t SlipMethod; // 0 Off, 1 Percent Difference, 2 Speed Difference
    std::uint8_t Reserved410[20];
};
static_assert(sizeof(CALCULATED_SPEEDS) == 430);
static_assert(offsetof(CALCULATED_SPEEDS, DriveLeft) == 40);
static_assert(offsetof(CALCULATED_SPEEDS, DistanceGroundSource) == 76);
static_assert(offsetof(CALCULATED_SPEEDS, LapResetConditions) == 94);
static_assert(offsetof(CALCULATED_SPEEDS, TripResetCount) == 264);
static_assert(offsetof(CALCULATED_SPEEDS, OdometerOutput) == 266);
static_assert(offsetof(CALCULATED_SPEEDS, MissedBeaconCount) == 354);
static_assert(offsetof(CALCULATED_SPEEDS, SlipGroundSource) == 396);
static_assert(offsetof(CALCULATED_SPEEDS, SlipMethod) == 408);
