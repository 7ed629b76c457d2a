#include "calibration/editors/pin_input_helpers.h"

#include "calibration/measurement_methods.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "device/device_pin.h"
#include "device/quarn_device.h"
#include "foundation/vclfunc.h"

#include <cstdint>
#include <set>

namespace {

constexpr std::uint32_t kPinsPerDevice = 57;
constexpr double kOpenCircuitOhms = 1000000.0;

bool GetPinRange(const IInputPin* pin, double& low, double& high)
{
    if (!pin)
        return false;
    const std::int16_t m = pin->GetMethod();
    CGexnetAVPinParameters analog;
    if (GetInputPinRange(pin, analog)) {
        if (m == method::kVariableResistance) {
            std::int32_t device = 0;
            bool clamped = false;
            double top = kOpenCircuitOhms;
            if (!EngineeringToDeviceValue(pin, kOpenCircuitOhms, device, clamped)
                || !DeviceToEngineeringValue(pin, device, top))
                return false;
            low = 0.0;
            high = top;
            return true;
        }
        if (!IsVoltageMethod(m))
            return false;
        low = analog.VoltsMin;
        high = analog.VoltsMax;
        return true;
    }
    DigitalInputParameters digital;
    if (!GetPinDigitalInputParameters(pin, digital))
        return false;
    switch (m) {
    case method::kFrequency:
    case method::kPhaseReference:
        low = digital.MinFrequency;
        high = digital.MaxFrequency;
        return true;
    case method::kPeriod:
    case method::kPulseWidth:
        low = digital.ShortestPeriod;
        high = digital.LongestPeriod;
        return true;
    case method::kCount:
        low = digital.CountMin;
        high = digital.CountMax;
        return true;
    case method::kPhaseValue:
        low = digital.PhaseMin;
        high = digital.PhaseMax;
        return true;
    default:
        return false;
    }
}

} // namespace

bool GetPinRangeLow(const IInputPin* pin, double& value)
{
    double low = 0.0;
    double high = 0.0;
    if (!GetPinRange(pin, low, high))
        return false;
    value = low;
    return true;
}

bool GetPinRangeHigh(const IInputPin* pin, double& value)
{
    double low = 0.0;
    double high = 0.0;
    if (!GetPinRange(pin, low, high))
        return false;
    value = high;
    return true;
}

bool ReadPinInputValue(const IInputPin* pin, double& value)
{
    AppWaitCursor wait;
    try {
        CDashComms comms(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr, {});
        return ReadPinInputValueOver(pin, comms, value);
    } catch (const CCommsException&) {
        return false;
    }
}

bool ReadPinInputValueOver(const IInputPin* pin, CDashComms& comms, double& value)
{
    if (!comms.IsExpectedDeviceType())
        throw CCommsBadDeviceException();
    if (!pin)
        return false;
    const IQuarnDevice* device = pin->GetDevice();
    const std::uint32_t deviceIndex = device ? static_cast<std::uint32_t>(device->GetTreePosition()) : 0;
    const std::uint32_t offset = (pin->GetIndex() + kPinsPerDevice * deviceIndex) * 4;
    std::uint16_t words[2] = {};
    comms.ReadSwapped(reinterpret_cast<std::uint8_t*>(words), sizeof words, MemoryArea::LiveInputs, offset);
    const auto raw = static_cast<std::int32_t>((std::uint32_t(words[0]) << 16) | words[1]);
    return DeviceToEngineeringValue(pin, raw, value);
}
