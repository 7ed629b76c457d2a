#include "calibration/editors/form_calib_wheel.h"

#include "app/controls/std_controls.h"
#include "calibration/editors/calib_editor_frame.h"
#include "calibration/editors/field_exit_check.h"
#include "calibration/editors/form_calib_rotation.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/conversion_errors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <list>

namespace {

const char* const kOutOfRangeText = "The values for Pulses per Rev and Wheel Circumference are out of range.\nYou "
                                    "should change one or both of the values";
constexpr std::int32_t kLengthType = 3;
constexpr std::int16_t kDefaultTimeout = 200;

QSpinBox* NewUpDown(QLineEdit* edit, const char* name, QWidget* parent)
{
    auto* upDown = new QSpinBox(parent);
    upDown->setObjectName(name);
    upDown->setFixedWidth(18);
    QObject::connect(upDown, &QSpinBox::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
    return upDown;
}

const DisplayUnits& TimeoutUnits()
{
    return TFormCalibRotation::TimeoutUnits();
}

} // namespace

TFormCalibWheel::TFormCalibWheel(QWidget* owner) : TSetupDialog(owner), CircumferenceUnits(22, 0, 0, -1)
{
    HelpContext = 1050;
    setObjectName("FormCalibWheel");
    setWindowTitle("Wheel Speed Calibration");

    GroupBoxSensor = new QGroupBox("Sensor", this);
    GroupBoxSensor->setObjectName("GroupBoxSensor");
    LabelSampleTeeth = new QLabel("&Sample Teeth :", GroupBoxSensor);
    LabelSampleTeeth->setObjectName("LabelSampleTeeth");
    EditSampleTeeth = new TStdEdit(GroupBoxSensor);
    EditSampleTeeth->setObjectName("EditSampleTeeth");
    LabelSampleTeeth->setBuddy(EditSampleTeeth);
    UpDownSampleTeeth = NewUpDown(EditSampleTeeth, "UpDownSampleTeeth", GroupBoxSensor);
    LabelTimeout = new QLabel("&Timeout :", GroupBoxSensor);
    LabelTimeout->setObjectName("LabelTimeout");
    EditTimeout = new TStdEdit(GroupBoxSensor);
    EditTimeout->setObjectName("EditTimeout");
    LabelTimeout->setBuddy(EditTimeout);
    LabelTimeoutUnits = new QLabel("s", GroupBoxSensor);
    LabelTimeoutUnits->setObjectName("LabelTimeoutUnits");
    CheckBoxTimeout = new TStdCheckBox("&Override", GroupBoxSensor);
    CheckBoxTimeout->setObjectName("CheckBoxTimeout");
    auto* sensor = new QGridLayout(GroupBoxSensor);
    sensor->addWidget(LabelSampleTeeth, 0, 0);
    auto* teeth = new QHBoxLayout;
    teeth->setSpacing(0);
    teeth->addWidget(EditSampleTeeth);
    teeth->addWidget(UpDownSampleTeeth);
    sensor->addLayout(teeth, 0, 1);
    sensor->addWidget(LabelTimeout, 1, 0);
    sensor->addWidget(EditTimeout, 1, 1);
    sensor->addWidget(LabelTimeoutUnits, 1, 2);
    sensor->addWidget(CheckBoxTimeout, 1, 3);
    sensor->setColumnStretch(1, 1);

    GroupBoxCalibration = new QGroupBox("Calibration", this);
    GroupBoxCalibration->setObjectName("GroupBoxCalibration");
    LabelPulsesPerRev = new QLabel("&Pulses per Revolution :", GroupBoxCalibration);
    LabelPulsesPerRev->setObjectName("LabelPulsesPerRev");
    EditPulsesPerRev = new TStdEdit(GroupBoxCalibration);
    EditPulsesPerRev->setObjectName("EditPulsesPerRev");
    LabelPulsesPerRev->setBuddy(EditPulsesPerRev);
    UpDownPulsesPerRev = NewUpDown(EditPulsesPerRev, "UpDownPulsesPerRev", GroupBoxCalibration);
    LabelCircumference = new QLabel("&Rolling Circumference :", GroupBoxCalibration);
    LabelCircumference->setObjectName("LabelCircumference");
    EditCircumference = new TStdEdit(GroupBoxCalibration);
    EditCircumference->setObjectName("EditCircumference");
    EditCircumference->setText("0");
    LabelCircumference->setBuddy(EditCircumference);
    LabelUnits = new QLabel("&Units :", GroupBoxCalibration);
    LabelUnits->setObjectName("LabelUnits");
    ComboBoxUnits = new TStdComboBox(GroupBoxCalibration);
    ComboBoxUnits->setObjectName("ComboBoxUnits");
    LabelUnits->setBuddy(ComboBoxUnits);
    MakeCustomCalibrationControls(GroupBoxCalibration, CheckBoxEnableCustom, ButtonChangeCustom, ButtonLoad,
                                  QStringLiteral("Cust&om Calibration"));
    auto* calibration = new QGridLayout(GroupBoxCalibration);
    calibration->addWidget(LabelPulsesPerRev, 0, 0);
    auto* pulses = new QHBoxLayout;
    pulses->setSpacing(0);
    pulses->addWidget(EditPulsesPerRev);
    pulses->addWidget(UpDownPulsesPerRev);
    calibration->addLayout(pulses, 0, 1, 1, 2);
    calibration->addWidget(LabelCircumference, 1, 0);
    calibration->addWidget(EditCircumference, 1, 1, 1, 2);
    calibration->addWidget(LabelUnits, 2, 0);
    calibration->addWidget(ComboBoxUnits, 2, 1, 1, 2);
    calibration->addWidget(CheckBoxEnableCustom, 3, 0);
    calibration->addWidget(ButtonChangeCustom, 3, 1);
    calibration->addWidget(ButtonLoad, 3, 2);
    calibration->setColumnStretch(1, 1);

    QHBoxLayout* buttons = MakeCalibButtonRow(this, ButtonOk, ButtonCancel, nullptr, ButtonHelp);
    // Help, Cancel, OK is the order the keyboard goes.
    setTabOrder(ButtonHelp, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxSensor);
    layout->addWidget(GroupBoxCalibration);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // The up-downs would rewrite their empty fields while their limits change.
    UpDownPulsesPerRev->setRange(1, 2000);
    UpDownSampleTeeth->setRange(1, 100);
    EditPulsesPerRev->setText("1");
    EditSampleTeeth->setText("0");

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(CheckBoxEnableCustom, &QCheckBox::clicked, this, [this] { CheckBoxEnableCustomClick(); });
    connect(CheckBoxTimeout, &QCheckBox::clicked, this, [this] { CheckBoxTimeoutClick(); });
    connect(ButtonChangeCustom, &QPushButton::clicked, this, [this] { ButtonChangeCustomClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
    connect(ComboBoxUnits, &QComboBox::activated, this, [this] { ComboBoxUnitsChange(); });
    OnFieldExit(this, {EditCircumference}, ButtonCancel, [this](QLineEdit*) { EditCircumferenceExit(); });
}

TFormCalibWheel::~TFormCalibWheel() = default;

void TFormCalibWheel::FormShow()
{
    // Filled on the first show only.
    if (Shown)
        return;
    Shown = true;
    CircumferenceUnits = GetCircumferenceUnits();
    setWindowTitle(AnsiToUnicode(GetCalibrationTitle() + " Calibration"));
    ComboBoxUnits->clear();
    std::list<std::int16_t> ids;
    DisplayUnits::GetUnitsInfoList(kLengthType, ids);
    for (const std::int16_t id : ids)
        ComboBoxUnits->addItem(AnsiToUnicode(DisplayUnits(kLengthType, id, 0, -1).GetUnitsDescription()), id);
    CheckBoxEnableCustom->setChecked(IsCustomCalibration());
    LoadValues();
    UpdateEnabled();
    CenterFormOnOwner(this);
}

void TFormCalibWheel::LoadPulsesAndCircumference()
{
    if (IsCustomCalibration() || !IsCalibrated()) {
        EditPulsesPerRev->clear();
        EditCircumference->clear();
    } else {
        EditPulsesPerRev->setText(QString::number(std::max<int>(GetPulsesPerRev(), 1)));
        EditCircumference->setText(AnsiToUnicode(CircumferenceUnits.Raw16ToText(GetCircumference(), false)));
    }
    SelectComboObjectOrFirst(*ComboBoxUnits, CircumferenceUnits.GetUnits());
}

void TFormCalibWheel::LoadValues()
{
    LoadPulsesAndCircumference();
    if (IsCustomCalibration() || IsCalibrated())
        EditSampleTeeth->setText(QString::number(GetSampleTeeth()));
    else
        EditSampleTeeth->setText("1");
    std::int16_t timeout = GetTimeoutOverride();
    CheckBoxTimeout->setChecked(timeout >= 1);
    if (timeout < 1)
        timeout = kDefaultTimeout;
    EditTimeout->setText(AnsiToUnicode(TimeoutUnits().Raw16ToText(timeout, false)));
}

void TFormCalibWheel::UpdateEnabled()
{
    const bool custom = CheckBoxEnableCustom->isChecked();
    ButtonChangeCustom->setEnabled(custom);
    for (QWidget* control :
         {static_cast<QWidget*>(EditPulsesPerRev), static_cast<QWidget*>(UpDownPulsesPerRev),
          static_cast<QWidget*>(ComboBoxUnits), static_cast<QWidget*>(EditCircumference),
          static_cast<QWidget*>(EditSampleTeeth), static_cast<QWidget*>(UpDownSampleTeeth),
          static_cast<QWidget*>(CheckBoxTimeout)})
        control->setEnabled(!custom);
    EditTimeout->setEnabled(CheckBoxTimeout->isEnabled() && CheckBoxTimeout->isChecked());
    ButtonOk->setEnabled(!custom || IsCustomCalibration());
}

void TFormCalibWheel::CheckBoxEnableCustomClick()
{
    if (CheckBoxEnableCustom->isChecked()) {
        EditPulsesPerRev->clear();
        EditCircumference->clear();
    } else {
        LoadPulsesAndCircumference();
    }
    UpdateEnabled();
}

void TFormCalibWheel::CheckBoxTimeoutClick()
{
    if (!CheckBoxTimeout->isChecked())
        EditTimeout->setText(AnsiToUnicode(TimeoutUnits().Raw16ToText(kDefaultTimeout, false)));
    UpdateEnabled();
}

void TFormCalibWheel::EditCircumferenceExit()
{
    try {
        const std::int16_t raw = CircumferenceUnits.TextToRaw16(UnicodeToAnsi(EditCircumference->text()));
        EditCircumference->setText(AnsiToUnicode(CircumferenceUnits.Raw16ToText(raw, false)));
    } catch (const Exception&) {
        // Left as typed; OK reports it.
    }
}

void TFormCalibWheel::ComboBoxUnitsChange()
{
    std::int16_t raw = 0;
    bool parsed = true;
    try {
        raw = CircumferenceUnits.TextToRaw16(UnicodeToAnsi(EditCircumference->text()));
    } catch (const Exception&) {
        parsed = false;
    }
    CircumferenceUnits = DisplayUnits(CircumferenceUnits.GetDataType(),
                                      static_cast<std::int16_t>(GetComboObject(*ComboBoxUnits)),
                                      CircumferenceUnits.GetDecimalExponent(), CircumferenceUnits.GetPrecision());
    if (parsed)
        EditCircumference->setText(AnsiToUnicode(CircumferenceUnits.Raw16ToText(raw, false)));
    else
        EditCircumference->clear();
}

void TFormCalibWheel::ButtonChangeCustomClick()
{
    if (!ConfirmChangeToCustom(this, IsCustomCalibration()))
        return;
    if (!EditCustomCalibration())
        return;
    LoadValues();
    UpdateEnabled();
}

void TFormCalibWheel::ButtonLoadClick()
{
    if (!LoadTableFile())
        return;
    CheckBoxEnableCustom->setChecked(true);
    UpdateEnabled();
}

bool TFormCalibWheel::Store()
{
    if (!ValidateSpinEdit(EditPulsesPerRev, *UpDownPulsesPerRev, "Pulses per Revolution", this, true)
        || !ValidateSpinEdit(EditSampleTeeth, *UpDownSampleTeeth, "Sample Teeth", this, true)
        || !ValidateUnitsShortEdit(EditCircumference, 1, 32767, "Rolling Circumference", this, CircumferenceUnits,
                                   true, false)
        || !ValidateUnitsShortEdit(EditTimeout, 0, 3276, "Timeout", this, TimeoutUnits(), true, false))
        return false;
    if (!EditTimeout->isEnabled()) {
        SetTimeoutOverride(0);
    } else {
        int raw = TimeoutUnits().TextToRaw16(UnicodeToAnsi(EditTimeout->text()));
        if (raw < 0 || raw == kDefaultTimeout)
            raw = 0;
        SetTimeoutOverride(raw);
    }
    // A refusal leaves the calibration as it was, its unit included.
    const std::int16_t previousUnit = GetCircumferenceUnits().GetUnits();
    SetCircumferenceUnits(static_cast<std::int16_t>(GetComboObject(*ComboBoxUnits)));
    CircumferenceUnits = GetCircumferenceUnits();
    try {
        const std::int16_t circumference = CircumferenceUnits.TextToRaw16(UnicodeToAnsi(EditCircumference->text()));
        StoreValues(EditSampleTeeth->text().trimmed().toInt(), EditPulsesPerRev->text().trimmed().toInt(),
                    circumference);
    } catch (const EConvertError&) {
        SetCircumferenceUnits(previousUnit);
        EditPulsesPerRev->selectAll();
        ShowMessageBox(kOutOfRangeText, windowTitle(), MB_OK | MB_ICONINFORMATION);
        EditPulsesPerRev->setFocus();
        return false;
    }
    return true;
}

void TFormCalibWheel::ButtonOkClick()
{
    setResult(0);
    if (CheckBoxEnableCustom->isChecked() || Store())
        accept();
}
