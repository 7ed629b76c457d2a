#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"

#include <cstddef>
#include <cstdint>

// The fuel prediction of the KVR logger's configuration image: 506 bytes,
// little-endian. X words and reserved bytes are carried unchanged.
struct FUEL_PREDICTION {
    CHANX RawFuelUsed; // 0 or below: the fuel used calculation is off
    CHANX FuelLevel;   // 0 or below: tank capacity minus fuel used
    CHANX FuelRemaining;
    CHANX LapsRemainingByTank;
    CHANX FuelUsed;
    CHANX FuelUsage;
    COMPARISON FuelUsedResetConditions[6];
    std::int16_t FuelUsedResetCount;
    std::int16_t FuelUsedMethod; // 0 incrementing value, 1 pulse, 2 usage value
    std::int16_t Multiplier;
    std::int16_t Divisor;
    std::int16_t Adder;
    std::uint16_t FuelLevelFilter; // milliseconds
    CHANX FuelUsedPerLap;
    CHANX LapsRemainingByLastLap;
    std::int16_t FuelUsedDecimals;
    std::int16_t IgnoreZeroValues;
    CHANX TotalFuelUsed;
    COMPARISON TotalFuelUsedResetConditions[3];
    std::int16_t TotalFuelUsedResetCount;
    std::int16_t TotalFuelUsedDecimals;
    COMPARISON SaveFuelUsedConditions[3];
    std::int16_t SaveFuelUsedCount;
    std::uint8_t Reserved394[112];
};

static_assert(sizeof(FUEL_PREDICTION) == 506);
static_assert(offsetof(FUEL_PREDICTION, FuelUsedResetConditions) == 24);
static_assert(offsetof(FUEL_PREDICTION, FuelUsedResetCount) == 192);
static_assert(offsetof(FUEL_PREDICTION, FuelLevelFilter) == 202);
static_assert(offsetof(FUEL_PREDICTION, FuelUsedPerLap) == 204);
static_assert(offsetof(FUEL_PREDICTION, TotalFuelUsed) == 216);
static_assert(offsetof(FUEL_PREDICTION, TotalFuelUsedResetCount) == 304);
static_assert(offsetof(FUEL_PREDICTION, SaveFuelUsedConditions) == 308);
static_assert(offsetof(FUEL_PREDICTION, SaveFuelUsedCount) == 392);
