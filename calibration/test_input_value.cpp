/*
 * Turns a raw pin reading into the value and units shown for it. A pin with an analog range is
 * scaled linearly whatever its method; otherwise the method picks a formula based on the pin's
 * digital timing.
 */
#include "calibration/test_input_value.h"

#include "calibration/measurement_methods.h"
#include "device/device_pin.h"

namespace {

constexpr double kPhaseStep = 0.3905882352941176; // 99.6 / 255

} // namespace

bool GetTestInputValue(const IInputPin* pin, std::int32_t raw, double& value)
{
    if (pin == nullptr || pin->GetMethod() == method::kOff)
        return false;
    CGexnetAVPinParameters range;
    if (GetInputPinRange(pin, range)) {
        // A range without width converts nothing.
        if (range.DeviceMax == range.DeviceMin)
            return false;
        // Subtracted in 64 bits, so distant values cannot overflow. With device 0 to 1000 and
        // volts 0 to 5, raw 500 gives 2.5.
        const std::int64_t offset = static_cast<std::int64_t>(raw) - range.DeviceMin;
        value = range.VoltsMin
              + (range.VoltsMax - range.VoltsMin)
                    / (static_cast<double>(range.DeviceMax) - static_cast<double>(range.DeviceMin))
                    * static_cast<double>(offset);
        return true;
    }
    DigitalInputParameters timing;
    if (!GetPinDigitalInputParameters(pin, timing))
        return false;
    switch (pin->GetMethod()) {
    case method::kFrequency:
    case method::kPhaseReference:
        if (timing.Clock <= 0.0)
            return false;
        // With a scale of 100 and a clock of 10, raw 50 gives 50 / (100 / 10) = 5.
        value = raw / (timing.FrequencyScale / timing.Clock);
        return true;
    case method::kPhaseValue:
        // Raw 0 gives -50 and raw 255 gives 49.6.
        value = raw * kPhaseStep - 50.0;
        return true;
    case method::kPeriod:
    case method::kPulseWidth: {
        if (timing.Clock <= 0.0)
            return false;
        // The raw count is a time in clock ticks: 200 at a clock of 1000 is 0.2 s, shown as 5 Hz.
        // Raw 0 gives 0 instead of a division by zero.
        const double seconds = raw / timing.Clock;
        value = seconds == 0.0 ? 0.0 : 1.0 / seconds;
        return true;
    }
    case method::kLogic:
    case method::kCount:
        // The one false result that still writes the value.
        value = raw;
        return false;
    default:
        return false;
    }
}

DisplayUnits GetTestInputUnits(const IInputPin* pin)
{
    // A null pin counts as kOff and ends in the unitless default.
    switch (pin != nullptr ? pin->GetMethod() : method::kOff) {
    case method::kRatiometric:
    case method::kAbsoluteVoltage:
    case method::kLogic:
    case method::kVariableResistance:
    case method::kThermocouple:
        return DisplayUnits(caldata::kVoltage, 1, 0, 3);
    case method::kFrequency:
    case method::kPeriod:
    case method::kPulseWidth:
    case method::kPhaseReference:
        return DisplayUnits(caldata::kRotationalSpeed, 0, 0, 2);
    case method::kPhaseValue:
        return DisplayUnits(caldata::kUnitless, 0, -1, -1);
    default:
        return DisplayUnits(caldata::kUnitless, 0, 0, -1);
    }
}
