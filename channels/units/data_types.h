#pragma once

#include <cstdint>
#include <set>

// The kinds of quantity a value can be; a data type travels as an int32 0-24.
enum eDATA_TYPE : std::int32_t {
    dtTemperature = 0,
    dtPressure = 1,
    dtTime = 2,
    dtLength = 3,
    dtSpeed = 4,
    dtAcceleration = 5,
    dtWeight = 6,
    dtAnglePercentage = 7,
    dtAngle = 8,
    dtRotationalSpeed = 9,
    dtRotationalAcceleration = 10,
    dtTorque = 11,
    dtPower = 12,
    dtVolume = 13,
    dtVolumeFlow = 14,
    dtMassFlow = 15,
    dtVoltage = 16,
    dtCurrent = 17,
    dtResistance = 18,
    dtOffOn = 19,
    dtAirFuelRatio = 20,
    dtRatio = 21,
    dtUnitless = 22,
    dtEnum = 23,
    dtMassConsumption = 24,
};

constexpr std::int32_t kDataTypeCount = 25;

// Inserts every data type number; members already in the set stay.
void GetAllDataTypes(std::set<std::int32_t>& dataTypes);
