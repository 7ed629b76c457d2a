#pragma once

#include <array>
#include <cstdint>
#include <string>

class CDeviceConfig;
class IInputPin;
class IQuarnDevice;

// A calibration table a new peripheral's internal sensor pins start with.
struct DefaultCalibrationTable {
    static constexpr int kMaxPoints = 21;

    const char* Name;
    std::int32_t MeasurementMethod; // 1 ratiometric (5 V), 2 absolute voltage
    bool Custom;                    // shown by name in the pin lists
    std::int16_t Count;
    std::array<double, kMaxPoints> X;       // volts
    std::array<std::int32_t, kMaxPoints> Y; // channel raw units
};

constexpr int kDefaultCalibrationTableCount = 4;
// Indexed by the table index of the hardware-type rows (their Kind field).
const DefaultCalibrationTable& GetDefaultCalibrationTable(int index);

// Gives a peripheral just added to a configuration's tree its internal
// sensor channels: battery voltage and temperature (kinds 1 and 2) as one
// pair at the lowest position free in both candidate lists, every other kind
// its first free candidate. A candidate is free when the configuration's
// dictionary lists it and nothing uses it. Each channel set is recorded as
// added at the configuration's open change level.
void ApplyDefaultPins(IQuarnDevice& device, CDeviceConfig& config);

// Gives an input pin the channel and the table's calibration, named after
// the hardware and the table, as a new peripheral's sensor pins get theirs;
// the channel is recorded as added at the configuration's open change level.
void AssignSensorInput(IInputPin& pin, std::int16_t channel, const DefaultCalibrationTable& table,
                       const std::string& hardwareName, CDeviceConfig& config);
