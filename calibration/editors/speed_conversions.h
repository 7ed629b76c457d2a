#pragma once

#include <cstdint>

class IInputPin;

// The conversions of a speed input's trigger settings: the period values its
// speed calibration stores to and from speeds in raw channel units, through
// the pin's calibration table. Trigger levels convert through the model's
// threshold converter (VoltsToThresholdCounts, ThresholdCountsToVolts).

// The lowest and highest trigger level of the pin's input type; false for a
// type without level conversion.
bool GetLevelVoltsMin(const IInputPin* pin, double& volts);
bool GetLevelVoltsMax(const IInputPin* pin, double& volts);

// Through the calibration table's interval that holds the value; false when
// the pin's calibration has no table or the interval has no width.
bool DeviceToSpeed(const IInputPin* pin, std::int32_t device, double& speed);
bool SpeedToDevice(const IInputPin* pin, double speed, std::int32_t& device);

// A period value is the device value itself for Period and Pulse width and
// 100,000,000 / device value for Frequency; a pin without timer parameters
// stores 0. False for any other method.
bool PeriodToSpeed(const IInputPin* pin, std::int32_t period, double& speed);
bool SpeedToPeriod(const IInputPin* pin, double speed, std::int32_t& period);
