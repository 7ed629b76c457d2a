#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class DisplayUnits;
class IInputPin;

// Measurement methods of an input pin.
namespace method {
constexpr std::int16_t kOff = 0;
constexpr std::int16_t kRatiometric = 1;
constexpr std::int16_t kAbsoluteVoltage = 2;
constexpr std::int16_t kLogic = 3;
constexpr std::int16_t kFrequency = 4;
constexpr std::int16_t kPeriod = 5;
constexpr std::int16_t kVariableResistance = 6;
constexpr std::int16_t kLambda = 7;
constexpr std::int16_t kThermocouple = 8;
constexpr std::int16_t kBeacon = 9;
constexpr std::int16_t kCount = 10;
constexpr std::int16_t kPulseWidth = 11;
constexpr std::int16_t kPhaseReference = 12;
constexpr std::int16_t kPhaseValue = 13;
} // namespace method

// Channel data types the calibrations look at.
namespace caldata {
constexpr std::int32_t kTime = 2;
constexpr std::int32_t kLength = 3;
constexpr std::int32_t kSpeed = 4;
constexpr std::int32_t kAcceleration = 5;
constexpr std::int32_t kAnglePercentage = 7;
constexpr std::int32_t kRotationalSpeed = 9;
constexpr std::int32_t kVoltage = 16;
constexpr std::int32_t kResistance = 18;
constexpr std::int32_t kOffOn = 19;
constexpr std::int32_t kAirFuelRatio = 20;
constexpr std::int32_t kUnitless = 22;
} // namespace caldata

// Ratiometric, absolute voltage, logic and thermocouple inputs measure volts.
bool IsVoltageMethod(std::int16_t m);

// The name of a calibration file's method code, or null for a code that is
// not one.
const char* GetSensorTypeTable(std::int16_t code);

// The units of the device side of a table read from a second-generation
// configuration or table file with that method code.
DisplayUnits GetFileMethodUnits(int code);

// Data type, unit and exponent of the engineering side of the pin's table
// for a measurement method.
void GetCalTableFormat(const IInputPin* pin, std::int16_t method, std::int32_t& dataType, std::int32_t& unit,
                       std::int16_t& exponent);

// The electrical parameters of an analog input.
struct CGexnetAVPinParameters {
    std::int32_t DeviceMin = 0;
    std::int32_t DeviceMax = 0;
    double VoltsMin = 0.0;
    double VoltsMax = 0.0;
    double InputImpedance = 0.0;
    double Bias = 0.0;
    double PullUpResistance = 0.0;
    double PullUpSupply = 0.0;
    double Resolution = 0.0;
    bool ResolutionDerived = false;
    std::int16_t Decimals = 0;
    std::vector<double> Gains;
};

// False, leaving the record alone, when the pin is not analog.
bool GetInputPinRange(const IInputPin* pin, CGexnetAVPinParameters& parameters);

// The timing parameters of a digital input type.
struct DigitalInputParameters {
    double Clock = 0.0;
    double FrequencyScale = 0.0;
    double MinFrequency = 0.0;
    double MaxFrequency = 0.0;
    double ShortestPeriod = 0.0;
    double LongestPeriod = 0.0;
    double ClockPeriod = 0.0;
    double PhaseStep = 0.0;
    double CountMin = 0.0;
    double CountMax = 0.0;
    double PhaseMin = 0.0;
    double PhaseMax = 0.0;
};

// False, leaving the record alone, for input types without timing.
bool GetDigitalInputParameters(int inputType, DigitalInputParameters& parameters);
bool GetPinDigitalInputParameters(const IInputPin* pin, DigitalInputParameters& parameters);

// Engineering value (volts, ohms, hertz, seconds, a count or a phase) to the
// pin's device value; clamped tells whether it had to be limited. False for
// a method the pin cannot convert. Never throws.
bool EngineeringToDeviceValue(const IInputPin* pin, double value, std::int32_t& device, bool& clamped);
bool DeviceToEngineeringValue(const IInputPin* pin, std::int32_t device, double& value);

// The interval i with table[i] <= value < table[i + 1] (reversed for a
// falling table) of count breakpoints, searched from the hint, which it
// updates. A count below 2 gives 0; a hint out of range starts at 0.
std::int16_t FindTableInterval(std::int32_t value, const std::int32_t* table, std::int16_t count,
                               std::int16_t* hint);

// Linear interpolation; false for a zero-width interval.
bool InterpolateLinear(double y0, double y1, double x0, double x1, double x, double& y);

using CalPoint = std::pair<double, double>;
using CalPoint16 = std::pair<std::int16_t, std::int16_t>;

// Appends each point scaled by 10^trunc(exponent) per column.
void ScaleIntCalPoints(const std::vector<CalPoint16>& points, double xExponent, double yExponent,
                       std::vector<CalPoint>& output);
void ScaleRealCalPoints(const std::vector<CalPoint>& points, double xExponent, double yExponent,
                        std::vector<CalPoint>& output);
// Clamps each channel value that does not fit int16; true when any did.
bool ClampCalPointValues(std::vector<CalPoint>& points);

struct CalPointCheck {
    bool Failed = false;
    bool Clamped = false;
};
// Whether every point's engineering value converts for the pin.
CalPointCheck ConvertCalPointsToDevice(const std::vector<CalPoint>& points, const IInputPin* pin);
