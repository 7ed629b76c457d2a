#include "calibration/editors/form_kvr_calib_bool_analog.h"

#include "calibration/calibration_factory.h"
#include "calibration/editors/pin_input_helpers.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/sensor_interfaces.h"
#include "device/calibration.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"

namespace {

std::int32_t DeviceOf(const IInputPin* pin, double value)
{
    std::int32_t device = 0;
    bool clamped = false;
    if (!EngineeringToDeviceValue(pin, value, device, clamped))
        device = 0;
    return device;
}

double EngineeringOf(const IInputPin* pin, std::int32_t device)
{
    double value = device;
    DeviceToEngineeringValue(pin, device, value);
    return value;
}

} // namespace

TFormKVRCalibBoolAnalog::TFormKVRCalibBoolAnalog(IInputPin* pin, QWidget* owner)
    : TFormCalibBoolAnalog(owner), Pin(pin)
{
    setObjectName("FormKVRCalibBoolAnalog");
    if (Pin && !Pin->GetCalibration())
        CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(Pin);
    Calibration = Pin ? InterfaceOf<IAvBoolCalibration>(Pin->GetCalibration()) : nullptr;
    if (Pin && Pin->GetMethod() == method::kOff) {
        if (Pin->IsAnalog())
            Pin->SetMethod(method::kAbsoluteVoltage);
        else if (Pin->IsDigital())
            Pin->SetMethod(method::kFrequency);
        if (ICalibration* calibration = Pin->GetCalibration())
            calibration->Reset();
    }
}

TFormKVRCalibBoolAnalog::~TFormKVRCalibBoolAnalog() = default;

std::string TFormKVRCalibBoolAnalog::GetCalibrationTitle()
{
    return GetPinChannelText(Pin);
}

std::string TFormKVRCalibBoolAnalog::GetInactiveLevelName()
{
    return FormatCalibrationInactiveLevel(Pin);
}

std::string TFormKVRCalibBoolAnalog::GetActiveLevelName()
{
    return FormatCalibrationLevel(Pin);
}

DisplayUnits TFormKVRCalibBoolAnalog::GetInputUnits()
{
    std::int32_t dataType = 22;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    if (Calibration)
        Calibration->GetLevelUnits(dataType, unit, exponent);
    std::int32_t decimals = 0;
    GetMeasurementDecimals(Pin, decimals);
    return DisplayUnits(dataType, static_cast<std::int16_t>(unit), 0, decimals);
}

bool TFormKVRCalibBoolAnalog::IsCalibrated()
{
    return IsPinCalibrated(Pin);
}

double TFormKVRCalibBoolAnalog::GetInactiveValue()
{
    return Calibration ? EngineeringOf(Pin, Calibration->GetInactiveLevel()) : 0.0;
}

double TFormKVRCalibBoolAnalog::GetActiveValue()
{
    return Calibration ? EngineeringOf(Pin, Calibration->GetActiveLevel()) : 0.0;
}

double TFormKVRCalibBoolAnalog::GetRangeHigh()
{
    double value = 0.0;
    GetPinRangeHigh(Pin, value);
    return value;
}

double TFormKVRCalibBoolAnalog::GetRangeLow()
{
    double value = 0.0;
    GetPinRangeLow(Pin, value);
    return value;
}

double TFormKVRCalibBoolAnalog::SnapInputValue(double value)
{
    std::int32_t device = 0;
    bool clamped = false;
    if (!EngineeringToDeviceValue(Pin, value, device, clamped))
        return value;
    return EngineeringOf(Pin, device);
}

bool TFormKVRCalibBoolAnalog::StoreValues(double inactive, double active)
{
    if (Calibration)
        Calibration->SetLevels(DeviceOf(Pin, inactive), DeviceOf(Pin, active));
    return true;
}
