#include "calibration/editors/speed_conversions.h"

#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "foundation/clamped_rounding.h"

#include <cmath>

namespace {

constexpr double kFrequencyPeriods = 100000000.0;
// The period stored for a frequency of 0: the longest the logger measures.
constexpr std::int32_t kLongestPeriod = 0x7FFFFF;

bool HasTimerParameters(const IInputPin* pin)
{
    PinGroupTimerParameters parameters;
    return GetPinGroupTimerParameters(pin->GetInputType(), parameters);
}

bool PeriodToDevice(const IInputPin* pin, std::int32_t period, std::int32_t& device)
{
    if (!HasTimerParameters(pin)) {
        device = 0;
        return true;
    }
    switch (pin->GetMethod()) {
    case method::kFrequency:
        if (period == 0)
            device = 0;
        else
            DoubleToInt32Clamped(kFrequencyPeriods / period, device);
        return true;
    case method::kPeriod:
    case method::kPulseWidth:
        device = period;
        return true;
    default:
        return false;
    }
}

bool DeviceToPeriod(const IInputPin* pin, std::int32_t device, std::int32_t& period)
{
    if (!HasTimerParameters(pin)) {
        period = 0;
        return true;
    }
    switch (pin->GetMethod()) {
    case method::kFrequency:
        if (device == 0)
            period = kLongestPeriod;
        else
            DoubleToInt32Clamped(kFrequencyPeriods / device, period);
        return true;
    case method::kPeriod:
    case method::kPulseWidth:
        period = device;
        return true;
    default:
        return false;
    }
}

ICalTableStyleCalibration* TableOf(const IInputPin* pin)
{
    return InterfaceOf<ICalTableStyleCalibration>(pin->GetCalibration());
}

// Interpolates over the interval of `from` that holds the key, from `from`
// to `to`; false outside the rows in use or across an interval without width.
bool Interpolate(const ICalTableStyleCalibration& table, const std::int32_t* from, const std::int32_t* to,
                 std::int32_t key, double value, double& result)
{
    const std::int16_t rows = table.GetRowCount();
    const std::int16_t i = FindTableInterval(key, from, rows, nullptr);
    if (i < 0 || i > rows - 1)
        return false;
    return InterpolateLinear(to[i], to[i + 1], from[i], from[i + 1], value, result);
}

bool LevelRange(const IInputPin* pin, ThresholdConverter& converter)
{
    return pin && GetThresholdConverter(pin->GetInputType(), converter);
}

} // namespace

bool GetLevelVoltsMin(const IInputPin* pin, double& volts)
{
    ThresholdConverter converter;
    if (!LevelRange(pin, converter))
        return false;
    volts = converter.LowestVolts;
    return true;
}

bool GetLevelVoltsMax(const IInputPin* pin, double& volts)
{
    ThresholdConverter converter;
    if (!LevelRange(pin, converter))
        return false;
    volts = converter.HighestVolts;
    return true;
}

bool DeviceToSpeed(const IInputPin* pin, std::int32_t device, double& speed)
{
    ICalTableStyleCalibration* table = TableOf(pin);
    if (!table)
        return false;
    return Interpolate(*table, table->GetDeviceValues(), table->GetChannelValues(), device, device, speed);
}

bool SpeedToDevice(const IInputPin* pin, double speed, std::int32_t& device)
{
    ICalTableStyleCalibration* table = TableOf(pin);
    if (!table)
        return false;
    // The search takes whole channel values; the interpolation the exact speed.
    const double key = std::trunc(speed);
    std::int32_t searchKey = 0;
    DoubleToInt32Clamped(key, searchKey);
    double value = 0.0;
    if (!Interpolate(*table, table->GetChannelValues(), table->GetDeviceValues(), searchKey, speed, value))
        return false;
    DoubleToInt32Clamped(value, device);
    return true;
}

bool PeriodToSpeed(const IInputPin* pin, std::int32_t period, double& speed)
{
    std::int32_t device = 0;
    return PeriodToDevice(pin, period, device) && DeviceToSpeed(pin, device, speed);
}

bool SpeedToPeriod(const IInputPin* pin, double speed, std::int32_t& period)
{
    std::int32_t device = 0;
    return SpeedToDevice(pin, speed, device) && DeviceToPeriod(pin, device, period);
}
