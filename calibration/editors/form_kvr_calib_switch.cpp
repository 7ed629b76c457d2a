#include "calibration/editors/form_kvr_calib_switch.h"

#include "calibration/calibration_factory.h"
#include "calibration/pin_helpers.h"
#include "calibration/sensor_interfaces.h"
#include "device/calibration.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"

TFormKVRCalibSwitch::TFormKVRCalibSwitch(IInputPin* pin, QWidget* owner) : TFormCalibSwitch(owner), Pin(pin)
{
    setObjectName("FormKVRCalibSwitch");
    if (Pin && !Pin->GetCalibration())
        CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(Pin);
    Calibration = Pin ? InterfaceOf<IDigBoolCalibration>(Pin->GetCalibration()) : nullptr;
}

TFormKVRCalibSwitch::~TFormKVRCalibSwitch() = default;

std::string TFormKVRCalibSwitch::GetCalibrationTitle()
{
    return GetPinChannelText(Pin);
}

std::string TFormKVRCalibSwitch::GetPolarityText(int index)
{
    return Calibration ? Calibration->GetPolarityTextFor(index == 1) : std::string();
}

bool TFormKVRCalibSwitch::IsCalibrated()
{
    return IsPinCalibrated(Pin);
}

int TFormKVRCalibSwitch::GetPolarity()
{
    return Calibration && Calibration->IsActiveHigh() ? 1 : 0;
}

void TFormKVRCalibSwitch::SetPolarity(int index)
{
    if (Calibration)
        Calibration->SetActiveHigh(index == 1);
}
