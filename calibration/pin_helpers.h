#pragma once

#include <cstdint>
#include <string>

class IDevicePin;
class IInputPin;

// Helpers over one input pin that the calibrations and the calibration
// windows share.

// The device measurement method of a calibration file's method code. Raises
// EConvertError naming the code for one the logger does not measure.
bool TranslateMeasurementMethod(std::int16_t fileCode, std::int16_t& deviceMethod);

// The trigger-threshold converter of a speed input type: counts 0 to
// HighestCount span LowestVolts to HighestVolts.
struct ThresholdConverter {
    double LowestVolts = 0.0;
    double HighestVolts = 0.0;
    std::int32_t HighestCount = 0;
};
// False, leaving the converter alone, for a type without one.
bool GetThresholdConverter(int inputType, ThresholdConverter& converter);

// A voltage as trigger-threshold counts of the input type's converter,
// clamped into its range; false, leaving counts alone, for a type without one.
bool VoltsToThresholdCounts(int inputType, double volts, std::int32_t& counts);
// Counts, clamped into the converter's range, as volts; false, leaving volts
// alone, for a type without a converter.
bool ThresholdCountsToVolts(int inputType, std::int32_t counts, double& volts);

// After a switch calibration changed: the method that suits an on/off
// calibration of the pin. Nothing for null or for a pin that is no input pin.
void SelectSwitchMeasurementMethod(IDevicePin* pin);

// The name of the pin's channel; "** Channel does not exist **" without one.
std::string GetPinChannelText(const IInputPin* pin);

// The decimals of the pin's measured value for its method; false, leaving
// decimals alone, for a method without.
bool GetMeasurementDecimals(const IInputPin* pin, std::int32_t& decimals);

// The names of state 1 and state 0 of the pin's two-state channel ("On" and
// "Off" for "Off/On"); "1" and "0" for any other channel or none.
std::string FormatCalibrationLevel(const IInputPin* pin);
std::string FormatCalibrationInactiveLevel(const IInputPin* pin);

// A method, a channel and a usable calibration: a custom table needs a row,
// any other calibration its own validity test. Installed as the device
// model's IsPinCalibrated check.
bool CheckPinCalibrated(const IInputPin* pin);

// A raw device value through the pin's table: linear between the two Input
// rows that hold it. False without a table calibration or outside the table.
bool CalibratePinValue(const IInputPin* pin, std::int32_t raw, double& value);
// The device value the pin's table maps to a calibrated value, rounded half
// up and clamped to 32 bits; the interval is found by the value truncated to
// an integer. False without a table calibration or outside the table.
bool UncalibratePinValue(const IInputPin* pin, double value, std::int32_t& raw);
