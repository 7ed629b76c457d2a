/*
 * Converts between a pin's integer device values and volts, ohms, hertz, seconds, counts or phase,
 * using parameters looked up by input type. Both conversion directions try the analog range first
 * and fall back to the digital timing parameters, so the two must keep using the same formulas to
 * stay inverse to each other. Success is reported apart from the value, and an output may have
 * been written even when the result is false. The remaining functions search breakpoint tables,
 * interpolate, and scale or check calibration points.
 */
#include "calibration/measurement_methods.h"

#include "channels/units/display_units.h"
#include "device/device_pin.h"
#include "device/hardware_checks.h"
#include "foundation/clamped_rounding.h"

#include <cmath>
#include <cstddef>

namespace {

struct SensorTypeName {
    std::int32_t Code;
    const char* Name;
};

// These are file codes, not the numbers in namespace method: Logic is 30 here and 3 there. The
// null name of -1 makes it look the same to callers as an unknown code.
constexpr SensorTypeName kSensorTypes[] = {
    {-1, nullptr},
    {0, "Off"},
    {10, "Ratiometric (5V)"},
    {20, "Absolute voltage"},
    {30, "Logic"},
    {40, "Volts"},
    {50, "Quarn wide band sensor"},
    {60, "Narrow band oxygen sensor"},
    {70, "Frequency"},
    {80, "Period 1usec"},
    {90, "Period 100usec"},
    {100, "Pulse Width 1usec"},
    {110, "Pulse Width 100usec"},
    {120, "Count"},
    {130, "Beacon"},
    {140, "Variable resistance"},
    {150, "Phase Diff reference"},
    {160, "Phase Diff value"},
};

// DeviceMin to DeviceMax maps linearly onto VoltsMin to VoltsMax. Type 16 maps -1500..7500 onto
// -1.5..7.5, so one count is 0.001 V. Resolution is a separate figure and need not equal that
// step; type 16 lists 0.004.
struct AnalogRow {
    int Type;
    std::int32_t DeviceMin, DeviceMax;
    double VoltsMin, VoltsMax, Impedance, Bias, Resolution;
    std::int16_t Decimals;
};

// Resolution 0: derived from the range.
constexpr AnalogRow kAnalogRows[] = {
    {0, 0, 15300, 0.0, 15.3, 100000.0, 0.0, 0.00374, 3},
    {1, 0, 5500, 0.0, 5.5, 100000.0, 0.0, 0.00135, 3},
    {2, 0, 15300, 0.0, 15.3, 100000.0, 0.0, 0.00374, 3},
    {7, 0, 4095, 0.0, 5.0, 66000.0, 0.0, 0.0, 3},
    {11, 0, 15000, 0.0, 15.0, 100000.0, 0.0, 0.0, 3},
    {16, -1500, 7500, -1.5, 7.5, 1.0, 0.0, 0.004, 3},
    {17, 0, 4095, 0.0, 15.0, 100000.0, 0.0, 0.003663, 3},
    {18, 0, 4095, 0.0, 5.458, 100000.0, 0.0, 0.001333, 3},
    {19, 0, 4095, 0.0, 2.5, 1.0, 0.0, 0.000611, 3},
    {20, 0, 4095, 0.0, 15.0, 100000.0, 0.0, 0.003663, 3},
    {21, 0, 4095, 0.0, 2.5, 1.0, 0.0, 0.0006105, 3},
    {22, 0, 4095, -1.33, 10.93, 100000.0, 0.0, 0.002993, 3},
    {23, 0, 4095, 0.0, 237.5, 1.0, 0.0, 0.057983, 1},
    {27, 0, 5000, 0.0, 5.0, 100000.0, 0.0, 0.001, 3},
    {28, -800, 5000, -0.8, 5.0, 1.0, 0.0, 0.001, 3},
    {31, 0, 4095, 0.0, 55.22727, 100000.0, 0.0, 0.013487, 3},
    {32, 0, 4095, 0.0, 2.5, 100000.0, 0.0, 0.013487, 4},
    {33, 0, 4095, 0.0, 3.97929, 100000.0, 0.0, 0.013487, 4},
    {34, 0, 4095, 0.0, 7.381657, 100000.0, 0.0, 0.013487, 3},
};

// The pin's range value indexes both this table and kGainDecimals, so the two and kGainCount must
// keep the same length.
constexpr double kGains[] = {1, 2, 4, 8, 16, 32, 64};
constexpr std::int16_t kGainDecimals[] = {4, 5, 5, 5, 5, 6, 6};
constexpr int kGainCount = 7;

constexpr double kFrequencyScale = 100000000.0;
// Sets the lowest frequency and longest period a clock can measure: at 786432 Hz about 0.094 Hz
// and 10.7 s.
constexpr double kCounterMax = 8388607.0;
constexpr double kPhaseMin = -50.0;
constexpr double kPhaseMax = 49.6;
// Has to stay kPhaseMax - kPhaseMin, since both phase conversions scale by it.
constexpr double kPhaseSpan = 99.6;
constexpr double kPhaseCounts = 255.0;
constexpr double kOpenCircuitOhms = 1000000.0;

// Rounds into the int32 range; true when it clamped.
bool RoundDevice(double value, std::int32_t& device)
{
    return DoubleToInt32Clamped(value, device);
}

} // namespace

// Both conversion functions return this as their result for analog pins not measuring resistance,
// so a method added here becomes convertible on analog pins. GetMeasurementDecimals spells out the
// same four methods and has to follow.
bool IsVoltageMethod(std::int16_t m)
{
    return m == method::kRatiometric || m == method::kAbsoluteVoltage || m == method::kLogic
        || m == method::kThermocouple;
}

const char* GetSensorTypeTable(std::int16_t code)
{
    for (const SensorTypeName& row : kSensorTypes) {
        if (row.Code == code)
            return row.Name;
    }
    return nullptr;
}

DisplayUnits GetFileMethodUnits(int code)
{
    // The third argument is the decimal exponent. Codes 80 and 100 count in steps of 10^-6 s, 90
    // and 110 in steps of 10^-4 s, matching the names in kSensorTypes. Unlisted codes are taken as
    // voltages with exponent -3.
    switch (code) {
    case 40:
        return DisplayUnits(caldata::kVoltage, 1, -4, -1);
    case 70:
    case 150:
        return DisplayUnits(caldata::kRotationalSpeed, 0, -1, -1);
    case 80:
    case 100:
        return DisplayUnits(caldata::kTime, 1, -6, -1);
    case 90:
    case 110:
        return DisplayUnits(caldata::kTime, 1, -4, -1);
    case 120:
        return DisplayUnits(caldata::kUnitless, 0, 0, -1);
    case 140:
        return DisplayUnits(caldata::kResistance, 0, 0, -1);
    case 160:
        return DisplayUnits(caldata::kUnitless, 0, -1, -1);
    default:
        return DisplayUnits(caldata::kVoltage, 1, -3, -1);
    }
}

void GetCalTableFormat(const IInputPin* pin, std::int16_t m, std::int32_t& dataType, std::int32_t& unit,
                       std::int16_t& exponent)
{
    // These defaults stand for a null pin and for methods not handled below, such as beacon.
    dataType = caldata::kVoltage;
    unit = 1;
    exponent = 0;
    if (!pin)
        return;
    if (pin->IsAnalog()) {
        if (IsVoltageMethod(m)) {
            CGexnetAVPinParameters parameters;
            // A full scale below one volt switches to the other voltage unit. On types 8 to 10 a
            // gain of 4 gives 1.25 V and keeps unit 1, while a gain of 8 gives 0.625 V and takes
            // unit 0.
            if (GetInputPinRange(pin, parameters) && parameters.VoltsMax < 1.0)
                unit = 0;
        } else if (m == method::kVariableResistance) {
            dataType = caldata::kResistance;
            unit = 0;
        }
    } else if (pin->IsDigital()) {
        if (m == method::kFrequency || m == method::kPhaseReference) {
            dataType = caldata::kRotationalSpeed;
            unit = 0;
        } else if (m == method::kPeriod || m == method::kPulseWidth) {
            dataType = caldata::kTime;
            unit = 1;
        } else if (m == method::kCount || m == method::kPhaseValue) {
            dataType = caldata::kUnitless;
            unit = 0;
        }
    }
}

bool GetInputPinRange(const IInputPin* pin, CGexnetAVPinParameters& p)
{
    if (!pin || !pin->IsAnalog())
        return false;
    // Has to be cleared for a reused record: the gain types set no resolution of their own, and
    // the zero makes the code below derive one.
    p.Resolution = 0.0;
    p.Gains.clear();
    const int type = pin->GetInputType();
    // Type 2 has a fixed pull-up; the pin's own setting is ignored for it.
    p.PullUpResistance = type == 2 ? 1000.0 : pin->GetPullupResistance();
    if (type == 8 || type == 9 || type == 10) {
        // The gain index comes from the file or the user: out of range it
        // falls back to the first gain rather than reading past the tables.
        int index = pin->GetRange();
        if (index < 0 || index >= kGainCount)
            index = 0;
        const double gain = kGains[index];
        // Type 8 is bipolar. With gain 2 it maps -32767..32767 onto -2.5..2.5 V, while types 9 and
        // 10 map 0..32767 onto 0..2.5 V.
        p.DeviceMin = type == 8 ? -32767 : 0;
        p.DeviceMax = 32767;
        p.VoltsMin = type == 8 ? -5.0 / gain : 0.0;
        p.VoltsMax = 5.0 / gain;
        p.InputImpedance = 100000.0;
        p.Bias = 2.5;
        p.Decimals = kGainDecimals[index];
        p.Gains.assign(std::begin(kGains), std::end(kGains));
    } else {
        const AnalogRow* found = nullptr;
        for (const AnalogRow& row : kAnalogRows) {
            if (row.Type == type)
                found = &row;
        }
        // An unlisted analog type fails here, after the resolution, gains and pull-up of the
        // record have been written.
        if (!found)
            return false;
        p.DeviceMin = found->DeviceMin;
        p.DeviceMax = found->DeviceMax;
        p.VoltsMin = found->VoltsMin;
        p.VoltsMax = found->VoltsMax;
        p.InputImpedance = found->Impedance;
        p.Bias = found->Bias;
        p.Resolution = found->Resolution;
        p.Decimals = found->Decimals;
    }
    p.PullUpSupply = 5.0;
    if (p.Resolution == 0.0) {
        // For type 7 this is 5.0 / 4095, about 0.00122 V per count.
        p.Resolution = (p.VoltsMax - p.VoltsMin) / (p.DeviceMax - p.DeviceMin);
        p.ResolutionDerived = true;
    } else {
        p.ResolutionDerived = false;
    }
    return true;
}

bool GetDigitalInputParameters(int inputType, DigitalInputParameters& p)
{
    // The clock is looked up before the record is touched, so an unknown type leaves it unchanged.
    double clock = 0.0;
    switch (inputType) {
    case 5:
    case 6:
    case 15:
        clock = 786432.0;
        break;
    case 12:
        clock = 1875000.0;
        break;
    case 13:
    case 14:
    case 25:
    case 26:
        clock = 750000.0;
        break;
    case 29:
        clock = 2000000.0;
        break;
    case 30:
        clock = 1560000.0;
        break;
    default:
        return false;
    }
    const double divider = PinTypeTimerScale(inputType);
    p.Clock = clock;
    p.FrequencyScale = kFrequencyScale;
    p.MinFrequency = clock / kCounterMax;
    p.MaxFrequency = clock / divider;
    p.ShortestPeriod = divider / clock;
    p.LongestPeriod = kCounterMax / clock;
    p.ClockPeriod = 1.0 / clock;
    p.PhaseStep = 0.390625;
    p.CountMin = 0.0;
    p.CountMax = 65535.0;
    p.PhaseMin = kPhaseMin;
    p.PhaseMax = kPhaseMax;
    return true;
}

bool GetPinDigitalInputParameters(const IInputPin* pin, DigitalInputParameters& parameters)
{
    return pin && GetDigitalInputParameters(pin->GetInputType(), parameters);
}

// A digital pin fails the range lookup and goes on to the timing branch. On the analog path the
// device value is written even for a method that is not convertible, so callers have to look at
// the result before using it.
bool EngineeringToDeviceValue(const IInputPin* pin, double value, std::int32_t& device, bool& clamped)
{
    clamped = false;
    CGexnetAVPinParameters p;
    if (GetInputPinRange(pin, p)) {
        const std::int16_t m = pin->GetMethod();
        double volts = value;
        bool result = IsVoltageMethod(m);
        if (m == method::kVariableResistance) {
            const double r = value;
            // Solves the node where the supply feeds through the pull-up, the bias through the
            // input impedance, and the sensor r leads to ground. On type 2 (1000 ohm pull-up,
            // 100000 ohm input, no bias) r = 1000 gives c = 2.01e8 and 5e8 / 2.01e8 = 2.488 V,
            // which is device value 2488.
            const double c = (r + p.PullUpResistance) * p.InputImpedance + r * p.PullUpResistance;
            // Written as a negation so that a NaN takes this branch too, as does a denominator too
            // small to divide by.
            if (!(c >= 1e-10)) {
                volts = p.VoltsMax;
                clamped = true;
            } else {
                volts = r * (p.PullUpSupply * p.InputImpedance + p.Bias * p.PullUpResistance) / c;
                if (volts > p.VoltsMax) {
                    volts = p.VoltsMax;
                    clamped = true;
                }
                if (volts < p.VoltsMin) {
                    volts = p.VoltsMin;
                    clamped = true;
                }
            }
            result = true;
        }
        // The subtraction is done in double, so it cannot overflow int32.
        const double span = static_cast<double>(p.DeviceMax) - p.DeviceMin;
        // Voltages are limited here to the int32 range, not to the input's range: 6 V on type 27
        // gives 6000 although DeviceMax is 5000, and clamped stays false.
        if (RoundDevice(p.DeviceMin + (volts - p.VoltsMin) * span / (p.VoltsMax - p.VoltsMin), device))
            clamped = true;
        return result;
    }
    DigitalInputParameters d;
    if (!GetPinDigitalInputParameters(pin, d))
        return false;
    switch (pin->GetMethod()) {
    case method::kFrequency:
    case method::kPhaseReference:
        // With the 2 MHz clock of type 29 one hertz is 50 counts, so 100 Hz becomes 5000.
        clamped = RoundDevice(value * d.FrequencyScale / d.Clock, device);
        return true;
    case method::kPhaseValue:
        // -50 maps to 0, 49.6 to 255, and 0 to 128.
        clamped = RoundDevice((value - kPhaseMin) * kPhaseCounts / kPhaseSpan, device);
        return true;
    case method::kPeriod:
    case method::kPulseWidth:
        // The device value is a number of clock ticks: 0.001 s on type 29 is 2000.
        clamped = RoundDevice(value * d.Clock, device);
        return true;
    case method::kCount:
        // The range and NaN checks must come before the cast, which is undefined for values that
        // do not fit. NaN fails both comparisons and reaches its own branch. A fraction is cut off
        // without setting clamped, so 12.9 gives 12.
        if (value < d.CountMin) {
            device = static_cast<std::int32_t>(d.CountMin);
            clamped = true;
        } else if (value > d.CountMax) {
            device = static_cast<std::int32_t>(d.CountMax);
            clamped = true;
        } else if (std::isnan(value)) {
            device = static_cast<std::int32_t>(d.CountMin);
            clamped = true;
        } else {
            device = static_cast<std::int32_t>(value);
        }
        return true;
    default:
        return false;
    }
}

// The inverse of EngineeringToDeviceValue. For an analog pin value holds the volts even when the
// method is not a voltage one and the result is false.
bool DeviceToEngineeringValue(const IInputPin* pin, std::int32_t device, double& value)
{
    CGexnetAVPinParameters p;
    if (GetInputPinRange(pin, p)) {
        // Widened to 64 bits because device - DeviceMin can overflow int32 when DeviceMin is
        // negative.
        const std::int64_t offset = static_cast<std::int64_t>(device) - p.DeviceMin;
        const double volts = p.VoltsMin
                           + (p.VoltsMax - p.VoltsMin) / (static_cast<double>(p.DeviceMax) - p.DeviceMin)
                                 * static_cast<double>(offset);
        value = volts;
        const std::int16_t m = pin->GetMethod();
        if (m == method::kVariableResistance) {
            // The node equation solved for the sensor. Device value 2488 on type 2 gives d =
            // 248712 and about 1000.4 ohms, the 1000 ohms that went in plus rounding.
            const double d = (p.PullUpSupply - volts) * p.InputImpedance + (p.Bias - volts) * p.PullUpResistance;
            // The denominator reaches zero at the voltage of an unconnected input and is negative
            // above it, so both are reported as the open-circuit ceiling.
            if (d < 1e-10) {
                value = kOpenCircuitOhms;
            } else {
                value = volts * p.PullUpResistance * p.InputImpedance / d;
                if (value > kOpenCircuitOhms)
                    value = kOpenCircuitOhms;
            }
            return true;
        }
        return IsVoltageMethod(m);
    }
    DigitalInputParameters d;
    if (!GetPinDigitalInputParameters(pin, d))
        return false;
    switch (pin->GetMethod()) {
    case method::kFrequency:
    case method::kPhaseReference:
        value = device / (d.FrequencyScale / d.Clock);
        return true;
    case method::kPhaseValue:
        value = device * kPhaseSpan / kPhaseCounts + kPhaseMin;
        return true;
    case method::kPeriod:
    case method::kPulseWidth:
        value = device / d.Clock;
        return true;
    case method::kCount:
        value = device;
        return true;
    default:
        return false;
    }
}

// The result lies between 0 and count - 2 for a count of 2 or more, so table[i + 1] can be read.
// Values outside the table get the first or last interval: with {0, 10, 20, 30}, -5 gives 0, 25
// gives 2 and 99 also gives 2.
std::int16_t FindTableInterval(std::int32_t value, const std::int32_t* table, std::int16_t count,
                               std::int16_t* hint)
{
    std::int16_t i = 0;
    if (count >= 2 && table) {
        if (hint && *hint >= 0 && *hint <= count - 2)
            i = *hint;
        // The direction is judged from the starting interval alone, so the table has to be
        // monotonic.
        const bool rising = table[i] <= table[i + 1];
        const auto before = [&](std::int32_t breakpoint) { return rising ? value < breakpoint : value > breakpoint; };
        if (before(table[i])) {
            while (i > 0 && before(table[i]))
                --i;
        } else {
            // Steps past the last breakpoint that does not lie beyond the value, then back by one.
            // Among equal breakpoints an upward search therefore ends at the later one.
            do {
                ++i;
            } while (i < count - 1 && !before(table[i]));
            --i;
        }
    }
    if (hint)
        *hint = i;
    return i;
}

bool InterpolateLinear(double y0, double y1, double x0, double x1, double x, double& y)
{
    if (x1 - x0 == 0.0)
        return false;
    // x may lie outside x0..x1, in which case the line is extended.
    y = y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    return true;
}

void ScaleIntCalPoints(const std::vector<CalPoint16>& points, double xExponent, double yExponent,
                       std::vector<CalPoint>& output)
{
    // The exponent is cut toward zero: 1.9 scales by 10 and -1.9 by 0.1.
    const double xScale = std::pow(10.0, std::trunc(xExponent));
    const double yScale = std::pow(10.0, std::trunc(yExponent));
    for (const CalPoint16& point : points)
        output.emplace_back(point.first * xScale, point.second * yScale);
}

void ScaleRealCalPoints(const std::vector<CalPoint>& points, double xExponent, double yExponent,
                        std::vector<CalPoint>& output)
{
    const double xScale = std::pow(10.0, std::trunc(xExponent));
    const double yScale = std::pow(10.0, std::trunc(yExponent));
    // points and output must be different vectors, since growing the one being iterated would
    // invalidate the loop.
    for (const CalPoint& point : points)
        output.emplace_back(point.first * xScale, point.second * yScale);
}

bool ClampCalPointValues(std::vector<CalPoint>& points)
{
    bool any = false;
    for (CalPoint& point : points) {
        std::int16_t rounded = 0;
        if (DoubleToInt16Clamped(point.second, rounded)) {
            // Values that fit are left as they are and keep their fraction: 12.5 stays 12.5, while
            // 40000 becomes 32767.
            point.second = rounded;
            any = true;
        }
    }
    return any;
}

// The device values are discarded and the flags gathered over all points, so both can be set at
// once. An empty list sets neither.
CalPointCheck ConvertCalPointsToDevice(const std::vector<CalPoint>& points, const IInputPin* pin)
{
    CalPointCheck check;
    for (const CalPoint& point : points) {
        std::int32_t device = 0;
        bool clamped = false;
        if (!EngineeringToDeviceValue(pin, point.first, device, clamped))
            check.Failed = true;
        if (clamped)
            check.Clamped = true;
    }
    return check;
}
