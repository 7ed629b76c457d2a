#include "calibration/editors/form_kvr_calib_wheel.h"

#include "app/dialogs/dialog_seam.h"
#include "calibration/calibration_factory.h"
#include "calibration/editors/calibration_file_dialogs.h"
#include "calibration/editors/form_kvr_calib_default.h"
#include "calibration/pin_helpers.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "platform/conversion_errors.h"

TFormKVRCalibWheel::TFormKVRCalibWheel(IInputPin* pin, QWidget* owner) : TFormCalibWheel(owner), Pin(pin)
{
    setObjectName("FormKVRCalibWheel");
    if (Pin) {
        TimeoutCopy = Pin->GetTimeout();
        if (!Pin->GetCalibration())
            CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(Pin);
    }
    Calibration = Pin ? InterfaceOf<IDigWheelCalibration>(Pin->GetCalibration()) : nullptr;
}

TFormKVRCalibWheel::~TFormKVRCalibWheel() = default;

std::string TFormKVRCalibWheel::GetCalibrationTitle()
{
    return GetPinChannelText(Pin);
}

DisplayUnits TFormKVRCalibWheel::GetCircumferenceUnits()
{
    if (!Calibration)
        return DisplayUnits(22, 0, 0, -1);
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    Calibration->GetCircumferenceFormat(dataType, unit, exponent);
    return DisplayUnits(dataType, static_cast<std::int16_t>(unit), exponent, -1);
}

bool TFormKVRCalibWheel::IsCustomCalibration()
{
    ICalibration* calibration = Pin ? Pin->GetCalibration() : nullptr;
    return calibration && calibration->IsCustom();
}

bool TFormKVRCalibWheel::IsCalibrated()
{
    return IsPinCalibrated(Pin);
}

std::int16_t TFormKVRCalibWheel::GetSampleTeeth()
{
    return Calibration ? static_cast<std::int16_t>(Calibration->GetSampleTeeth()) : 0;
}

std::int16_t TFormKVRCalibWheel::GetPulsesPerRev()
{
    return Calibration ? Calibration->GetPulsesPerRev() : 0;
}

std::int16_t TFormKVRCalibWheel::GetCircumference()
{
    return Calibration ? Calibration->GetCircumference() : 0;
}

std::int16_t TFormKVRCalibWheel::GetTimeoutOverride()
{
    return static_cast<std::int16_t>(TimeoutCopy / 10);
}

bool TFormKVRCalibWheel::LoadTableFile()
{
    return LoadCalibrationFile(Pin, this);
}

void TFormKVRCalibWheel::SetCircumferenceUnits(std::int16_t unitId)
{
    if (Calibration)
        Calibration->SetCircumferenceUnit(unitId);
}

void TFormKVRCalibWheel::StoreValues(int teeth, int pulses, std::int16_t circumference)
{
    if (!Calibration
        || !Calibration->SetWheel(static_cast<std::int16_t>(teeth), static_cast<std::int16_t>(pulses), circumference,
                                  static_cast<std::int16_t>(TimeoutCopy), !IsPinCalibrated(Pin)))
        throw EConvertError("Value out of range.");
}

void TFormKVRCalibWheel::SetSampleTeeth(int teeth)
{
    if (Calibration)
        Calibration->SetSampleTeeth(static_cast<std::uint16_t>(teeth));
}

void TFormKVRCalibWheel::SetTimeoutOverride(int hundredths)
{
    TimeoutCopy = hundredths * 10;
}

bool TFormKVRCalibWheel::EditCustomCalibration()
{
    TFormKVRCalibDefault form(Pin, nullptr);
    return ExecDialog(form) == QDialog::Accepted;
}
