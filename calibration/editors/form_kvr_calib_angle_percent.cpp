#include "calibration/editors/form_kvr_calib_angle_percent.h"

#include "app/dialogs/dialog_seam.h"
#include "calibration/calibration_factory.h"
#include "calibration/editors/calibration_file_dialogs.h"
#include "calibration/editors/form_kvr_calib_default.h"
#include "calibration/editors/pin_input_helpers.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/sensor_interfaces.h"
#include "channels/dictionary/channel_list_entry.h"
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

} // namespace

TFormKVRCalibAnglePercent::TFormKVRCalibAnglePercent(IInputPin* pin, QWidget* owner)
    : TFormCalibAnglePercent(owner), Pin(pin)
{
    setObjectName("FormKVRCalibAnglePercent");
    if (Pin && !Pin->GetCalibration())
        CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(Pin);
    Calibration = Pin ? InterfaceOf<IAvAnglePercentCalibration>(Pin->GetCalibration()) : nullptr;
    if (Pin && Pin->GetMethod() == method::kOff && Calibration)
        Pin->SetMethod(method::kRatiometric);
}

TFormKVRCalibAnglePercent::~TFormKVRCalibAnglePercent() = default;

std::string TFormKVRCalibAnglePercent::GetPinName()
{
    return Pin ? Pin->GetPinName() : std::string();
}

std::string TFormKVRCalibAnglePercent::GetPinNumber()
{
    return Pin ? Pin->GetConnectorPin() : std::string();
}

std::string TFormKVRCalibAnglePercent::GetCalibrationTitle()
{
    return GetPinChannelText(Pin);
}

DisplayUnits TFormKVRCalibAnglePercent::GetInputUnits()
{
    std::int32_t dataType = 22;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCalTableFormat(Pin, method::kRatiometric, dataType, unit, exponent);
    std::int32_t decimals = 0;
    GetMeasurementDecimals(Pin, decimals);
    return DisplayUnits(dataType, static_cast<std::int16_t>(unit), 0, decimals);
}

DisplayUnits TFormKVRCalibAnglePercent::GetChannelUnits()
{
    CHANNEL_LIST_ENTRY entry {};
    if (!Pin || !Pin->GetChannelEntry(&entry))
        return DisplayUnits(22, 0, 0, -1);
    return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
}

bool TFormKVRCalibAnglePercent::IsCustomCalibration()
{
    ICalibration* calibration = Pin ? Pin->GetCalibration() : nullptr;
    return calibration && calibration->IsCustom();
}

bool TFormKVRCalibAnglePercent::IsCalibrated()
{
    return IsPinCalibrated(Pin);
}

double TFormKVRCalibAnglePercent::DeviceValue(std::int32_t device)
{
    double value = device;
    DeviceToEngineeringValue(Pin, device, value);
    return value;
}

double TFormKVRCalibAnglePercent::GetClosedValue()
{
    return Calibration ? DeviceValue(Calibration->GetClosedValue()) : 0.0;
}

double TFormKVRCalibAnglePercent::GetOpenValue()
{
    return Calibration ? DeviceValue(Calibration->GetOpenValue()) : 0.0;
}

double TFormKVRCalibAnglePercent::GetRangeLow()
{
    double value = 0.0;
    GetPinRangeLow(Pin, value);
    return value;
}

double TFormKVRCalibAnglePercent::GetRangeHigh()
{
    double value = 0.0;
    GetPinRangeHigh(Pin, value);
    return value;
}

double TFormKVRCalibAnglePercent::SnapInputValue(double value)
{
    std::int32_t device = 0;
    bool clamped = false;
    if (!EngineeringToDeviceValue(Pin, value, device, clamped))
        return value;
    double snapped = value;
    DeviceToEngineeringValue(Pin, device, snapped);
    return snapped;
}

bool TFormKVRCalibAnglePercent::LoadTableFile()
{
    return LoadCalibrationFile(Pin, this);
}

void TFormKVRCalibAnglePercent::ApplyValues()
{
    if (Initialising || IsCustomCalibration())
        return;
    StoreValues(ClosedValue, OpenValue);
}

bool TFormKVRCalibAnglePercent::StoreValues(double closed, double open)
{
    if (Calibration)
        Calibration->SetClosedOpenValues(DeviceOf(Pin, closed), DeviceOf(Pin, open));
    return true;
}

bool TFormKVRCalibAnglePercent::EditCustomCalibration()
{
    TFormKVRCalibDefault form(Pin, nullptr);
    return ExecDialog(form) == QDialog::Accepted;
}

bool TFormKVRCalibAnglePercent::ReadDeviceValue(double& value)
{
    return ReadPinInputValue(Pin, value);
}

bool TFormKVRCalibAnglePercent::ReadDeviceValueOver(CDashComms* comms, double& value)
{
    return comms && ReadPinInputValueOver(Pin, *comms, value);
}
