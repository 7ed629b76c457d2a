#include "calibration/editors/form_kvr_calib_rotation.h"

#include "app/dialogs/dialog_seam.h"
#include "calibration/calibration_factory.h"
#include "calibration/editors/calibration_file_dialogs.h"
#include "calibration/editors/form_kvr_calib_default.h"
#include "calibration/pin_helpers.h"
#include "calibration/sensor_interfaces.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"

TFormKVRCalibRotation::TFormKVRCalibRotation(IInputPin* pin, QWidget* owner)
    : TFormCalibRotation(owner), Pin(pin)
{
    setObjectName("FormKVRCalibRotation");
    if (Pin && !Pin->GetCalibration())
        CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(Pin);
    Calibration = Pin ? InterfaceOf<IRotWheelStyleCalibration>(Pin->GetCalibration()) : nullptr;
}

TFormKVRCalibRotation::~TFormKVRCalibRotation() = default;

std::string TFormKVRCalibRotation::GetCalibrationTitle()
{
    return GetPinChannelText(Pin);
}

bool TFormKVRCalibRotation::IsSpeedInput()
{
    return Pin && Pin->IsSpeed();
}

bool TFormKVRCalibRotation::IsCustomCalibration()
{
    ICalibration* calibration = Pin ? Pin->GetCalibration() : nullptr;
    return calibration && calibration->IsCustom();
}

bool TFormKVRCalibRotation::IsCalibrated()
{
    return IsPinCalibrated(Pin);
}

std::int16_t TFormKVRCalibRotation::GetSampleTeeth()
{
    return Calibration ? static_cast<std::int16_t>(Calibration->GetSampleTeeth()) : 0;
}

std::int16_t TFormKVRCalibRotation::GetPulsesPerRev()
{
    return Calibration ? Calibration->GetPulsesPerRev() : 0;
}

std::int16_t TFormKVRCalibRotation::GetTimeoutOverride()
{
    return Pin ? static_cast<std::int16_t>(Pin->GetTimeout() / 10) : 0;
}

bool TFormKVRCalibRotation::LoadTableFile()
{
    return LoadCalibrationFile(Pin, this);
}

void TFormKVRCalibRotation::StoreTeethAndPulses(int teeth, int pulses)
{
    if (auto* rotation = InterfaceOf<IDigRotSpeedCalibration>(Pin ? Pin->GetCalibration() : nullptr))
        rotation->SetTeethAndPulses(static_cast<std::uint16_t>(teeth), static_cast<std::int16_t>(pulses));
}

void TFormKVRCalibRotation::SetSampleTeeth(int teeth)
{
    if (Calibration)
        Calibration->SetSampleTeeth(static_cast<std::uint16_t>(teeth));
}

void TFormKVRCalibRotation::SetTimeoutOverride(int hundredths)
{
    if (Pin)
        Pin->SetTimeout(hundredths * 10);
}

bool TFormKVRCalibRotation::EditCustomCalibration()
{
    TFormKVRCalibDefault form(Pin, nullptr);
    return ExecDialog(form) == QDialog::Accepted;
}
