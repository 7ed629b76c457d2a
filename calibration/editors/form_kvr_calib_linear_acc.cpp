#include "calibration/editors/form_kvr_calib_linear_acc.h"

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
#include "device/hardware_checks.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QComboBox>

#include <climits>

namespace {

constexpr int kVariableResistance = 6;
constexpr int kLastMethod = 14;

double EngineeringOf(const IInputPin* pin, std::int32_t device)
{
    double value = device;
    DeviceToEngineeringValue(pin, device, value);
    return value;
}

} // namespace

TFormKVRCalibLinearAcc::TFormKVRCalibLinearAcc(IInputPin* pin, QWidget* owner)
    : TFormCalibLinearAcc(owner), Pin(pin)
{
    setObjectName("FormKVRCalibLinearAcc");
    if (Pin && !Pin->GetCalibration())
        CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(Pin);
    Calibration = Pin ? InterfaceOf<IAvLinearAccCalibration>(Pin->GetCalibration()) : nullptr;
    if (Pin && Pin->GetMethod() == method::kOff) {
        if (Pin->IsAnalog())
            Pin->SetMethod(method::kRatiometric);
        if (ICalibration* calibration = Pin->GetCalibration())
            calibration->Reset();
    }
}

TFormKVRCalibLinearAcc::~TFormKVRCalibLinearAcc() = default;

std::string TFormKVRCalibLinearAcc::GetPinName()
{
    return Pin ? Pin->GetPinName() : std::string();
}

std::string TFormKVRCalibLinearAcc::GetPinNumber()
{
    return Pin ? Pin->GetConnectorPin() : std::string();
}

std::string TFormKVRCalibLinearAcc::GetCalibrationTitle()
{
    return GetPinChannelText(Pin);
}

void TFormKVRCalibLinearAcc::FillMethodList(QComboBox* combo)
{
    combo->clear();
    const int type = Pin ? Pin->GetInputType() : -1;
    for (int i = 0;; ++i) {
        const int code = PinTypeMeasurementKind(type, i);
        if (code < 0 || code >= kLastMethod)
            break;
        if (code != kVariableResistance)
            combo->addItem(TFormKVRCalibDefault::MethodName(code), code);
    }
}

std::uint16_t TFormKVRCalibLinearAcc::GetMeasurementMethod()
{
    return Pin ? static_cast<std::uint16_t>(Pin->GetMethod()) : 0;
}

DisplayUnits TFormKVRCalibLinearAcc::GetInputUnits()
{
    std::int32_t dataType = 22;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCalTableFormat(Pin, static_cast<std::int16_t>(GetMeasurementMethod()), dataType, unit, exponent);
    std::int32_t decimals = 0;
    GetMeasurementDecimals(Pin, decimals);
    return DisplayUnits(dataType, static_cast<std::int16_t>(unit), 0, decimals);
}

DisplayUnits TFormKVRCalibLinearAcc::GetChannelUnits()
{
    CHANNEL_LIST_ENTRY entry {};
    if (!Pin || !Pin->GetChannelEntry(&entry))
        return DisplayUnits(22, 0, 0, -1);
    return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
}

bool TFormKVRCalibLinearAcc::IsCustomCalibration()
{
    ICalibration* calibration = Pin ? Pin->GetCalibration() : nullptr;
    return calibration && calibration->IsCustom();
}

bool TFormKVRCalibLinearAcc::IsCalibrated()
{
    return IsPinCalibrated(Pin);
}

double TFormKVRCalibLinearAcc::GetZeroValue()
{
    return Calibration ? EngineeringOf(Pin, Calibration->GetZeroValue()) : 0.0;
}

double TFormKVRCalibLinearAcc::GetScaleFactor()
{
    return Calibration ? EngineeringOf(Pin, Calibration->GetScaleFactor()) : 0.0;
}

double TFormKVRCalibLinearAcc::GetInputMin()
{
    const std::uint16_t method = SelectedMethod();
    if (Pin && Pin->IsAnalog()) {
        if (method == kVariableResistance)
            return 0.0;
        double value = 0.0;
        if (DeviceToEngineeringValue(Pin, INT32_MIN, value))
            return value;
    } else if (Pin && Pin->IsDigital()) {
        return method == method::kPhaseValue ? -50.0 : 0.0;
    }
    return -2147483646.0;
}

double TFormKVRCalibLinearAcc::GetInputMax()
{
    const std::uint16_t method = SelectedMethod();
    if (Pin && Pin->IsAnalog()) {
        if (method == kVariableResistance)
            return 1000000.0;
        double value = 0.0;
        if (DeviceToEngineeringValue(Pin, INT32_MAX, value))
            return value;
    } else if (Pin && Pin->IsDigital()) {
        return method == method::kPhaseValue ? 49.6 : 2147483647.0;
    }
    return 2147483647.0;
}

bool TFormKVRCalibLinearAcc::LoadTableFile()
{
    return LoadCalibrationFile(Pin, this);
}

void TFormKVRCalibLinearAcc::ApplyValues()
{
    if (Initialising || IsCustomCalibration())
        return;
    StoreValues(SelectedMethod(), ZeroValue, ScaleFactor);
}

double TFormKVRCalibLinearAcc::SnapInputValue(double value)
{
    std::int32_t device = 0;
    bool clamped = false;
    if (!EngineeringToDeviceValue(Pin, value, device, clamped))
        return value;
    return EngineeringOf(Pin, device);
}

bool TFormKVRCalibLinearAcc::StoreValues(std::uint16_t method, double zero, double scale)
{
    double low = 0.0;
    double high = 0.0;
    GetPinRangeLow(Pin, low);
    bool outcome = GetPinRangeHigh(Pin, high);
    if (zero < low || zero > high) {
        const DisplayUnits units = GetInputUnits();
        const std::string text = "The zero value is outside the input range for this pin.\n"
                                 "The input range of the pin is "
                               + units.ValueToText(low, true) + " to " + units.ValueToText(high, true);
        outcome = ShowMessageBox(AnsiToUnicode(text), windowTitle(), MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    }
    if (!outcome || !Calibration)
        return false;
    std::int32_t zeroDevice = 0;
    std::int32_t scaleDevice = 0;
    bool clamped = false;
    if (!EngineeringToDeviceValue(Pin, zero, zeroDevice, clamped)
        || !EngineeringToDeviceValue(Pin, scale, scaleDevice, clamped))
        return false;
    Calibration->SetZeroAndScale(static_cast<std::int16_t>(method), zeroDevice, scaleDevice);
    return true;
}

bool TFormKVRCalibLinearAcc::EditCustomCalibration()
{
    TFormKVRCalibDefault form(Pin, nullptr);
    return ExecDialog(form) == QDialog::Accepted;
}

bool TFormKVRCalibLinearAcc::ReadDeviceValue(std::uint16_t, double& value)
{
    return ReadPinInputValue(Pin, value);
}

bool TFormKVRCalibLinearAcc::ReadDeviceValueOver(CDashComms* comms, std::uint16_t, double& value)
{
    return comms && ReadPinInputValueOver(Pin, *comms, value);
}
