#include "calibration/editors/form_kvr_calib_default.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/channel_config_services.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "calibration/calibration_factory.h"
#include "calibration/editors/calibrate_table_and_graph.h"
#include "calibration/editors/calibration_file_dialogs.h"
#include "calibration/editors/pin_input_helpers.h"
#include "calibration/editors/pullup_resistance_seam.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/ui/channel_select_filter.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/hardware_checks.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <climits>
#include <cmath>
#include <optional>

namespace {

// The sample count a store gives a speed calibration.
constexpr int kDefaultSampleCount = 1;

constexpr int kTemperature = 0;
constexpr int kLastMethod = 14; // past the end of a pin type's method list

const char* const kOwnChannelText =
    "A thermocouple input cannot use itself as a compensation channel.\n\nPlease select a different "
    "compensation channel.";
const char* const kCompensationTypeText =
    "The thermocouple measurement method can only use 1dp temperature channels for compensation.\n\nPlease "
    "select a different compensation channel.";

bool IsOneDpTemperature(const CHANNEL_LIST_ENTRY& entry)
{
    return entry.DataType == kTemperature && entry.DecimalExponent == -1;
}

int TruncatedIn(const DisplayUnits& units, const char* text)
{
    try {
        return static_cast<int>(std::trunc(units.TextToValue(text)));
    } catch (const Exception&) {
        return 0;
    }
}

CDeviceConfig* ConfigOf(const IInputPin* pin)
{
    IQuarnDevice* device = pin ? pin->GetDevice() : nullptr;
    return device ? device->GetConfig() : nullptr;
}

} // namespace

const char* TFormKVRCalibDefault::MethodName(int code)
{
    static const char* const names[] = {"Off",       "Ratiometric (5V)",    "Absolute voltage", "Logic",
                                        "Frequency", "Period",              "Variable resistance", "Lambda",
                                        "Thermocouple", "Beacon (WNX)",     "Count",            "Pulse width",
                                        "Phase reference", "Phase value"};
    return code >= 0 && code < kLastMethod ? names[code] : "";
}

DisplayUnits TFormKVRCalibDefault::TimeoutUnits()
{
    static const DisplayUnits units(2, 2, -3, -1);
    return units;
}

TFormKVRCalibDefault::TFormKVRCalibDefault(IInputPin* pin, QWidget* owner) : TFormCalibDefault(owner), Pin(pin)
{
    setObjectName("FormKVRCalibDefault");
    LabelCompensation = new QLabel("Compensation :", GroupBoxCalibrationSettings);
    LabelCompensation->setObjectName("LabelCompensation");
    EditChanReference = new TStdChannelField(GroupBoxCalibrationSettings);
    EditChanReference->setObjectName("EditChanReference");
    EditChanReference->setReadOnly(true);
    EditChanReference->installEventFilter(this);
    ButtonSelectJunctionTemp = new TStdButton("&Select...", GroupBoxCalibrationSettings);
    ButtonSelectJunctionTemp->setObjectName("ButtonSelectJunctionTemp");
    if (auto* grid = qobject_cast<QGridLayout*>(GroupBoxCalibrationSettings->layout())) {
        grid->addWidget(LabelCompensation, 2, 0);
        grid->addWidget(EditChanReference, 2, 1);
        grid->addWidget(ButtonSelectJunctionTemp, 2, 2);
    }
    ComboBoxGain = new TStdComboBox(GroupBoxAnalog);
    ComboBoxGain->setObjectName("ComboBoxGain");
    LabelRange->setBuddy(ComboBoxGain);
    if (auto* grid = qobject_cast<QGridLayout*>(GroupBoxAnalog->layout()))
        grid->addWidget(ComboBoxGain, 1, 1, 1, 3);
    LabelCompensation->hide();
    EditChanReference->hide();
    ButtonSelectJunctionTemp->hide();
    connect(ComboBoxGain, &QComboBox::activated, this, [this] { ComboBoxGainChange(); });
    connect(ButtonSelectJunctionTemp, &QPushButton::clicked, this, [this] { ButtonSelectJunctionTempClick(); });

    if (Pin && Pin->GetMethod() == 0) {
        if (!Pin->GetCalibration())
            CSingleton<CCalibrationFactory>::Instance()->CreateDefaultForPin(Pin);
        if (Pin->IsAnalog())
            Pin->SetMethod(2);
        else if (Pin->IsDigital())
            Pin->SetMethod(4);
        if (ICalibration* calibration = Pin->GetCalibration())
            calibration->Reset();
    }
    FillGainList();
}

TFormKVRCalibDefault::~TFormKVRCalibDefault() = default;

bool TFormKVRCalibDefault::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditChanReference && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectJunctionTempClick();
        return true;
    }
    return TFormCalibDefault::eventFilter(watched, event);
}

ICalTableStyleCalibration* TFormKVRCalibDefault::Table() const
{
    return Pin ? InterfaceOf<ICalTableStyleCalibration>(Pin->GetCalibration()) : nullptr;
}

std::string TFormKVRCalibDefault::GetCalibrationTitle()
{
    return GetPinChannelText(Pin);
}

void TFormKVRCalibDefault::FillMethodList(QComboBox* combo)
{
    const int type = Pin ? Pin->GetInputType() : -1;
    for (int i = 0;; ++i) {
        const int code = PinTypeMeasurementKind(type, i);
        if (code < 0 || code >= kLastMethod)
            break;
        combo->addItem(MethodName(code), code);
    }
}

bool TFormKVRCalibDefault::FillReferencePinList(QComboBox* combo)
{
    if (CurrentMethod != 13)
        return false;
    const int ref = Pin && (Pin->IsSpeed() || Pin->IsDigital()) ? Pin->GetPhaseReferencePin() : -1;
    combo->clear();
    std::vector<IInputPin*> pins;
    IQuarnDevice* device = Pin ? Pin->GetDevice() : nullptr;
    if (IPinsManager* manager = InterfaceOf<IPinsManager>(device))
        manager->GetInputPins(pins);
    int speedNumber = 1;
    int digitalNumber = 1;
    for (int i = 0; i < static_cast<int>(pins.size()); ++i) {
        IInputPin* pin = pins[static_cast<std::size_t>(i)];
        if (!pin || !(pin->IsSpeed() || pin->IsDigital()))
            continue;
        const bool speed = pin->IsSpeed();
        const int number = speed ? speedNumber++ : digitalNumber++;
        if (pin->GetMethod() != 12 && !(ref > 0 && ref == i))
            continue;
        QString text = QString(speed ? "SPD " : "Dig ") + QString::number(number);
        CHANNEL_LIST_ENTRY entry {};
        if (pin->GetChannelEntry(&entry) && entry.DataType >= 0 && entry.Units >= 0 && entry.Name[0] != 0)
            text += " - " + AnsiToUnicode(GetPinChannelText(pin));
        combo->addItem(text, i);
    }
    // Nothing is selected when the stored reference is not listed.
    if (!SelectComboObject(*combo, ref))
        combo->setCurrentIndex(-1);
    return true;
}

std::uint16_t TFormKVRCalibDefault::GetMeasurementMethod()
{
    return Pin ? static_cast<std::uint16_t>(Pin->GetMethod()) : 0;
}

std::string TFormKVRCalibDefault::GetCalibrationName()
{
    ICalibration* calibration = Pin ? Pin->GetCalibration() : nullptr;
    return calibration ? calibration->GetName() : std::string();
}

bool TFormKVRCalibDefault::IsDigitalInput()
{
    return Pin && Pin->IsDigital();
}

bool TFormKVRCalibDefault::IsAnalogInput()
{
    return Pin && Pin->IsAnalog();
}

bool TFormKVRCalibDefault::IsLambdaInput()
{
    return Pin && Pin->IsLambda();
}

bool TFormKVRCalibDefault::IsAnalogTempInput()
{
    return Pin && Pin->IsAnalogTemp();
}

double TFormKVRCalibDefault::GetPullup()
{
    return Pin ? Pin->GetPullupResistance() : 0.0;
}

void TFormKVRCalibDefault::SetPullup(double value)
{
    if (Pin)
        Pin->SetPullupResistance(value);
}

DisplayUnits TFormKVRCalibDefault::GetPullupUnits()
{
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCalTableFormat(Pin, 6, dataType, unit, exponent);
    return DisplayUnits(dataType, static_cast<std::int16_t>(unit), exponent, -1);
}

bool TFormKVRCalibDefault::HasSampleCount()
{
    return CheckPinCalibrated(Pin);
}

// The model's speed calibration keeps no sample count: the window shows the
// count every store gives it, so that OK takes the defaults.
int TFormKVRCalibDefault::GetSampleCount()
{
    return kDefaultSampleCount;
}

void TFormKVRCalibDefault::SetSampleCount(int)
{
}

bool TFormKVRCalibDefault::MethodUsesSamples(std::uint16_t method)
{
    return method == 4 || method == 5 || method == 11 || method == 12 || method == 13;
}

int TFormKVRCalibDefault::GetTimeoutOverride()
{
    return Pin ? Pin->GetTimeout() : 0;
}

bool TFormKVRCalibDefault::MethodUsesTimeout(std::uint16_t method)
{
    return method == 4 || method == 5 || method == 11;
}

bool TFormKVRCalibDefault::IsIgnTimingOn()
{
    return Pin && (Pin->IsDigital() || Pin->IsSpeed()) && Pin->GetIgnitionTiming();
}

int TFormKVRCalibDefault::GetDefaultBaseTiming()
{
    return TruncatedIn(GetOutputUnits(), "60");
}

bool TFormKVRCalibDefault::IsBaseTimingValid()
{
    const std::string text = UnicodeToAnsi(EditBaseTiming->text());
    if (text.empty())
        return false;
    const DisplayUnits units = GetOutputUnits();
    try {
        const int value = static_cast<int>(std::trunc(units.TextToValue(text)));
        const int top = static_cast<int>(std::trunc(units.TextToValue("100")));
        return value >= 0 && value <= top;
    } catch (const Exception&) {
        return false;
    }
}

int TFormKVRCalibDefault::GetBaseTiming()
{
    ICalTableStyleCalibration* table = Table();
    return table ? std::abs(table->GetChannelValue(0)) : 0;
}

double TFormKVRCalibDefault::SnapInputValue(double value)
{
    std::int32_t device = 0;
    bool clamped = false;
    if (!EngineeringToDeviceValue(Pin, value, device, clamped))
        return value;
    double snapped = value;
    DeviceToEngineeringValue(Pin, device, snapped);
    return snapped;
}

int TFormKVRCalibDefault::GetMaxRows()
{
    ICalTableStyleCalibration* table = Table();
    return table ? table->GetMaxRows() : 21;
}

double TFormKVRCalibDefault::GetInputMax()
{
    const std::uint16_t method = CurrentMethod;
    if (Pin && Pin->IsAnalog()) {
        if (method == 6)
            return 1000000.0;
        double value = 0.0;
        if (DeviceToEngineeringValue(Pin, INT32_MAX, value))
            return value;
    } else if (Pin && Pin->IsDigital()) {
        return method == 13 ? 49.6 : 2147483647.0;
    }
    return 2147483647.0;
}

double TFormKVRCalibDefault::GetInputMin()
{
    const std::uint16_t method = CurrentMethod;
    if (Pin && Pin->IsAnalog()) {
        if (method == 6)
            return 0.0;
        double value = 0.0;
        if (DeviceToEngineeringValue(Pin, INT32_MIN, value))
            return value;
    } else if (Pin && Pin->IsDigital()) {
        return method == 13 ? -50.0 : 0.0;
    }
    return -2147483646.0;
}

double TFormKVRCalibDefault::GetRangeHigh(std::uint16_t)
{
    double value = 0.0;
    GetPinRangeHigh(Pin, value);
    return value;
}

double TFormKVRCalibDefault::GetRangeLow(std::uint16_t)
{
    double value = 0.0;
    GetPinRangeLow(Pin, value);
    return value;
}

double TFormKVRCalibDefault::GetResolution()
{
    CGexnetAVPinParameters analog;
    if (Pin && Pin->IsAnalog() && GetInputPinRange(Pin, analog))
        return analog.Resolution;
    DigitalInputParameters digital;
    if (Pin && Pin->IsDigital() && GetPinDigitalInputParameters(Pin, digital))
        return CurrentMethod == 13 ? digital.PhaseStep : digital.ClockPeriod;
    return 0.0;
}

std::string TFormKVRCalibDefault::GetResolutionText()
{
    CGexnetAVPinParameters analog;
    return GetInputPinRange(Pin, analog) && analog.ResolutionDerived ? "steps" : "resolution";
}

bool TFormKVRCalibDefault::IsThermocouplePinType()
{
    return Pin && Pin->GetInputType() == 8;
}

bool TFormKVRCalibDefault::IsReferencePinSet(QComboBox* combo)
{
    return CurrentMethod != 13 || combo->currentIndex() >= 0;
}

bool TFormKVRCalibDefault::IsValueWithinTimeout(std::uint16_t method, int timeout, double value)
{
    switch (method) {
    case 4:
        return value == 0 || 1.0 / value < timeout * 0.001;
    case 5:
    case 11:
        return value < timeout;
    default:
        return true;
    }
}

double TFormKVRCalibDefault::GetTimeoutForValue(std::uint16_t method, double value)
{
    switch (method) {
    case 4:
        return value == 0 ? 0.0 : 1000.0 / value;
    case 5:
    case 11:
        return value;
    default:
        return 0.0;
    }
}

DisplayUnits TFormKVRCalibDefault::GetColumnUnits(int column, std::uint16_t method)
{
    return column == 1 ? GetOutputUnits() : GetInputUnits(method);
}

std::string TFormKVRCalibDefault::GetColumnTitle(int column, std::uint16_t method)
{
    if (method == 13)
        return column == 0 ? "Duty" : "Diff";
    return TFormCalibDefault::GetColumnTitle(column, method);
}

std::uint16_t TFormKVRCalibDefault::GetRowCount()
{
    ICalTableStyleCalibration* table = Table();
    return table ? static_cast<std::uint16_t>(table->GetRowCount()) : 0;
}

double TFormKVRCalibDefault::GetCellValue(int column, int row)
{
    ICalTableStyleCalibration* table = Table();
    if (!table || row < 0 || row >= table->GetMaxRows())
        throw Exception("Invalid row reference.");
    if (column == 1)
        return table->GetChannelValue(row);
    const std::int32_t device = table->GetDeviceValue(row);
    double value = device;
    if (!DeviceToEngineeringValue(Pin, device, value))
        value = device;
    return value;
}

void TFormKVRCalibDefault::SetCellValue(int column, int row, double value)
{
    ICalTableStyleCalibration* table = Table();
    if (!table || row < 0 || row >= table->GetMaxRows())
        throw Exception("Invalid row reference.");
    if (column == 1) {
        table->SetChannelValue(row, static_cast<std::int32_t>(std::trunc(value)));
        return;
    }
    std::int32_t device = 0;
    bool clamped = false;
    if (!EngineeringToDeviceValue(Pin, value, device, clamped))
        device = static_cast<std::int32_t>(std::trunc(value));
    table->SetDeviceValue(row, device);
}

DisplayUnits TFormKVRCalibDefault::GetInputUnits(std::uint16_t method)
{
    std::int32_t dataType = 16;
    std::int32_t unit = 1;
    std::int16_t exponent = 0;
    GetCalTableFormat(Pin, static_cast<std::int16_t>(method), dataType, unit, exponent);
    std::int32_t decimals = 0;
    GetMeasurementDecimals(Pin, decimals);
    return DisplayUnits(dataType, static_cast<std::int16_t>(unit), 0, decimals);
}

DisplayUnits TFormKVRCalibDefault::GetOutputUnits()
{
    CHANNEL_LIST_ENTRY entry {};
    if (Pin && Pin->GetChannelEntry(&entry))
        return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
    return DisplayUnits(22, 0, 0, -1);
}

void TFormKVRCalibDefault::BeginStore()
{
    if (ICalibration* calibration = Pin ? Pin->GetCalibration() : nullptr)
        calibration->SetCustom(true);
}

void TFormKVRCalibDefault::EndStore()
{
    SelectSwitchMeasurementMethod(Pin);
}

void TFormKVRCalibDefault::ApplyMeasurementMethod(std::uint16_t method)
{
    if (!Pin)
        return;
    bool ok = true;
    bool thermocouple = false;
    if (method == 8) {
        CHANNEL_LIST_ENTRY entry {};
        if (!Pin->GetChannelEntry(&entry))
            entry = CHANNEL_LIST_ENTRY {};
        if (!IsOneDpTemperature(entry)) {
            ShowMessageBox("The thermocouple measurement method can only be used with 1dp temperature channels.\n",
                           "Incompatible Thermocouple Channel", MB_OK | MB_ICONINFORMATION);
            ok = false;
        }
        if (ok) {
            ComboBoxGain->setCurrentIndex(ComboBoxGain->count() - 1);
            ok = GainChanged();
        }
        if (!ok) {
            const std::int16_t previous = Pin->GetMethod() == 8 ? 2 : Pin->GetMethod();
            SelectComboObjectOrFirst(*ComboBoxMethod, previous);
            ComboBoxGain->setCurrentIndex(Pin->GetRange());
            MethodChanged();
        }
        thermocouple = ok;
    }
    LabelCompensation->setVisible(thermocouple);
    EditChanReference->setVisible(thermocouple);
    ButtonSelectJunctionTemp->setVisible(thermocouple);
    ShowCompensationChannel();
    ComboBoxGain->setEnabled(!thermocouple);
    if (ok) {
        Pin->SetMethod(static_cast<std::int16_t>(method));
        FillGainList();
    }
}

void TFormKVRCalibDefault::ShowCompensationChannel()
{
    if (Pin)
        ShowChannelName(ConfigOf(Pin), EditChanReference, Pin->GetCompensationChannel());
}

void TFormKVRCalibDefault::FillGainList()
{
    ComboBoxGain->clear();
    CGexnetAVPinParameters range;
    if (Pin && GetInputPinRange(Pin, range) && !range.Gains.empty()) {
        const std::int16_t gain = Pin->GetRange();
        for (std::size_t i = 0; i < range.Gains.size(); ++i) {
            Pin->SetRange(static_cast<std::int16_t>(i));
            const DisplayUnits input = GetInputUnits(CurrentMethod);
            const std::string text = input.ValueToText(GetRangeLow(CurrentMethod), false) + " to "
                                   + input.ValueToText(GetRangeHigh(CurrentMethod), true) + ", "
                                   + DisplayUnits(16, 0, 0, 6).ValueToText(GetResolution(), true) + " "
                                   + GetResolutionText();
            ComboBoxGain->addItem(AnsiToUnicode(text));
        }
        Pin->SetRange(gain);
        ComboBoxGain->setCurrentIndex(gain);
    }
    ComboBoxGain->setVisible(ComboBoxGain->count() > 0);
    LabelAVCharacteristics->setVisible(ComboBoxGain->count() == 0);
}

void TFormKVRCalibDefault::ComboBoxGainChange()
{
    GainChanged();
}

bool TFormKVRCalibDefault::GainChanged()
{
    if (!Pin || ComboBoxGain->currentIndex() == Pin->GetRange())
        return true;
    if (!TableEditor->IsTableEmpty()
        && ShowMessageBox("Changing the gain will cause the calibration table entries to be recalculated.\nThis may "
                          "cause some values to be clipped.\n\nAre you sure you want to continue?",
                          windowTitle(), MB_YESNO | MB_ICONINFORMATION)
               == IDNO) {
        ComboBoxGain->setCurrentIndex(Pin->GetRange());
        return false;
    }
    Pin->SetRange(static_cast<std::int16_t>(ComboBoxGain->currentIndex()));
    // Before the grid shows the table there is nothing to write back, and
    // an empty grid must not empty the table.
    if (!GridLoaded)
        return true;
    StoreGrid();
    LoadGrid(CurrentMethod);
    UpdateCharacteristics();
    TClipStringGrid& grid = Grid();
    for (int c = 0; c < std::min<int>(GetColumnCount(), grid.columnCount()); ++c) {
        const DisplayUnits units = GetColumnUnits(c, CurrentMethod);
        grid.SetCell(c, 0,
                     AnsiToUnicode(units.GetDataType() == 22 ? GetColumnTitle(c, CurrentMethod)
                                                             : units.GetAbbreviation()));
    }
    return true;
}

void TFormKVRCalibDefault::ButtonSelectJunctionTempClick()
{
    if (!Pin)
        return;
    CDeviceConfig* config = ConfigOf(Pin);
    IdentSet offered;
    if (config)
        GetChannelConfigServices().GetOutputChannels(*config, offered);
    const std::int16_t own = Pin->GetChannelId();
    for (;;) {
        TFormChannelSelect picker(this, config, true, offered, true, Pin->GetCompensationChannel());
        picker.AddFilter(std::make_unique<ChannelSelectExcludeId>(own));
        picker.AddFilter(std::make_unique<ChannelSelectMatchDataType>(kTemperature));
        picker.AddFilter(std::make_unique<ChannelSelectMatchDecimals>(1));
        if (ExecDialog(picker) != QDialog::Accepted)
            break;
        const std::int16_t id = picker.GetSelectedChannel();
        if (id == own) {
            ShowMessageBox(kOwnChannelText, "Invalid Channel", MB_OK | MB_ICONINFORMATION);
            continue;
        }
        CHANNEL_LIST_ENTRY entry {};
        const ChannelList* channels = config ? config->GetChannelList() : nullptr;
        if (!channels || !channels->TryGetChannel(id, entry))
            continue;
        if (!IsOneDpTemperature(entry)) {
            ShowMessageBox(kCompensationTypeText, "Incompatible Thermocouple Channel", MB_OK | MB_ICONINFORMATION);
            continue;
        }
        Pin->SetCompensationChannel(id);
        break;
    }
    ShowCompensationChannel();
}

void TFormKVRCalibDefault::SetTimeoutOverride(int raw)
{
    if (Pin)
        Pin->SetTimeout(raw);
}

void TFormKVRCalibDefault::SetCalibrationName(const std::string& name)
{
    if (ICalibration* calibration = Pin ? Pin->GetCalibration() : nullptr)
        calibration->SetName(name);
}

void TFormKVRCalibDefault::SetRowCount(int count)
{
    if (ICalTableStyleCalibration* table = Table())
        table->SetRowCount(static_cast<std::int16_t>(count));
}

void TFormKVRCalibDefault::SetReferencePin(QComboBox* combo)
{
    if (Pin && combo->currentIndex() >= 0)
        Pin->SetPhaseReferencePin(static_cast<std::int16_t>(GetComboObject(*combo)));
}

void TFormKVRCalibDefault::SetIgnTiming(bool on)
{
    if (Pin && (Pin->IsDigital() || Pin->IsSpeed()))
        Pin->SetIgnitionTiming(on);
}

void TFormKVRCalibDefault::SetBaseTiming(int raw)
{
    ICalTableStyleCalibration* table = Table();
    if (!table)
        return;
    const int step = TruncatedIn(GetOutputUnits(), "90");
    const int full = TruncatedIn(GetInputUnits(CurrentMethod), "100");
    table->SetDeviceValue(0, 0);
    table->SetChannelValue(0, raw);
    table->SetDeviceValue(1, full);
    table->SetChannelValue(1, raw + step);
    SetRowCount(2);
    for (int row = 2; row < GetMaxRows(); ++row) {
        table->SetDeviceValue(row, 0);
        table->SetChannelValue(row, 0);
    }
}

bool TFormKVRCalibDefault::ReadDeviceValue(std::uint16_t, double& value)
{
    CPWCommsExceptionHandler handler(UnicodeToAnsi(windowTitle()), 4);
    for (;;) {
        std::optional<CDashComms> comms;
        try {
            AppWaitCursor wait;
            comms.emplace(kDashCommsInteractive | kDashCommsRememberIdentity, nullptr, std::set<eHALT_REASON> {});
            return ReadPinInputValueOver(Pin, *comms, value);
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, comms ? &*comms : nullptr))
                return false;
        }
    }
}

bool TFormKVRCalibDefault::LoadTableFile()
{
    return LoadCalibrationFile(Pin, this);
}

bool TFormKVRCalibDefault::SaveTableFile()
{
    return SaveCalibrationFile(Pin, UnicodeToAnsi(EditName->text()), this);
}

bool TFormKVRCalibDefault::EditPullup()
{
    double value = GetPullup();
    if (!ShowPullupResistanceWindow(this, 100.0, value, 1000000.0, GetPullupUnits()) || value == GetPullup())
        return false;
    SetPullup(value);
    FillGainList();
    return true;
}

bool TFormKVRCalibDefault::ValidateSettings()
{
    if (!TFormCalibDefault::ValidateSettings())
        return false;
    if (!Pin || Pin->GetMethod() != 8)
        return true;
    return ThermocoupleChecks();
}

bool TFormKVRCalibDefault::ThermocoupleChecks()
{
    const std::int16_t compensation = Pin->GetCompensationChannel();
    if (compensation < 1) {
        ShowMessageBox("The thermocouple measurement method requires a compensation channel.\n\nPlease select a "
                       "compensation channel to continue.",
                       "No Compensation Channel Selected", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (compensation == Pin->GetChannelId()) {
        ShowMessageBox(kOwnChannelText, "Invalid Channel", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    TClipStringGrid& grid = Grid();
    for (int column = 0; column < grid.columnCount(); ++column) {
        std::optional<double> previous;
        for (int row = grid.FixedRows(); row < grid.rowCount(); ++row) {
            const std::optional<CGridCellDetail> detail = CellDetail(column, row);
            if (!detail || detail->Text.empty())
                continue;
            if (previous && detail->Value <= *previous) {
                ShowMessageBox("The thermocouple measurement method requires that both the input\nand output columns "
                               "of the calibration table are strictly increasing.\n\nPlease correct the calibration "
                               "table to continue.",
                               "Invalid Calibration Table", MB_OK | MB_ICONINFORMATION);
                return false;
            }
            previous = detail->Value;
        }
    }
    CDeviceConfig* config = ConfigOf(Pin);
    const ChannelList* channels = config ? config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry {};
    if (channels && channels->TryGetChannel(compensation, entry) && !IsOneDpTemperature(entry)) {
        ShowMessageBox(kCompensationTypeText, "Incompatible Thermocouple Channel", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}
