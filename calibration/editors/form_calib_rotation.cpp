#include "calibration/editors/form_calib_rotation.h"

#include "app/controls/std_controls.h"
#include "calibration/editors/calib_editor_frame.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {


QSpinBox* NewUpDown(QLineEdit* edit, const char* name, QWidget* parent)
{
    auto* upDown = new QSpinBox(parent);
    upDown->setObjectName(name);
    upDown->setFixedWidth(18);
    QObject::connect(upDown, &QSpinBox::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
    return upDown;
}

} // namespace

const DisplayUnits& TFormCalibRotation::TimeoutUnits()
{
    static const DisplayUnits units(2, 2, -2, -1);
    return units;
}

TFormCalibRotation::TFormCalibRotation(QWidget* owner) : TSetupDialog(owner)
{
    HelpContext = 1043;
    setObjectName("FormCalibRotation");
    setWindowTitle("Rotational Speed Calibration");

    GroupBoxSensor = new QGroupBox("Sensor", this);
    GroupBoxSensor->setObjectName("GroupBoxSensor");
    LabelSampleTeeth = new QLabel("&Sample Teeth :", GroupBoxSensor);
    LabelSampleTeeth->setObjectName("LabelSampleTeeth");
    EditSampleTeeth = new TStdEdit(GroupBoxSensor);
    EditSampleTeeth->setObjectName("EditSampleTeeth");
    EditSampleTeeth->setText("0");
    LabelSampleTeeth->setBuddy(EditSampleTeeth);
    UpDownSampleTeeth = NewUpDown(EditSampleTeeth, "UpDownSampleTeeth", GroupBoxSensor);
    LabelTimeout = new QLabel("&Timeout :", GroupBoxSensor);
    LabelTimeout->setObjectName("LabelTimeout");
    EditTimeout = new TStdEdit(GroupBoxSensor);
    EditTimeout->setObjectName("EditTimeout");
    LabelTimeout->setBuddy(EditTimeout);
    LabelTimeoutUnits = new QLabel("s", GroupBoxSensor);
    LabelTimeoutUnits->setObjectName("LabelTimeoutUnits");
    CheckBoxTimeout = new TStdCheckBox(GroupBoxSensor);
    CheckBoxTimeout->setText("&Override");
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
    EditPulsesPerRev->setText("1");
    LabelPulsesPerRev->setBuddy(EditPulsesPerRev);
    UpDownPulsesPerRev = NewUpDown(EditPulsesPerRev, "UpDownPulsesPerRev", GroupBoxCalibration);
    MakeCustomCalibrationControls(GroupBoxCalibration, CheckBoxEnableCustom, ButtonChangeCustom, ButtonLoad);
    auto* calibration = new QGridLayout(GroupBoxCalibration);
    calibration->addWidget(LabelPulsesPerRev, 0, 0);
    auto* pulses = new QHBoxLayout;
    pulses->setSpacing(0);
    pulses->addWidget(EditPulsesPerRev);
    pulses->addWidget(UpDownPulsesPerRev);
    calibration->addLayout(pulses, 0, 1, 1, 2);
    calibration->addWidget(CheckBoxEnableCustom, 1, 0);
    calibration->addWidget(ButtonChangeCustom, 1, 1);
    calibration->addWidget(ButtonLoad, 1, 2);
    calibration->setColumnStretch(1, 1);

    QHBoxLayout* buttons = MakeCalibButtonRow(this, ButtonOk, ButtonCancel, nullptr, ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxSensor);
    layout->addWidget(GroupBoxCalibration);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(CheckBoxEnableCustom, &QCheckBox::clicked, this, [this] { CheckBoxEnableCustomClick(); });
    connect(CheckBoxTimeout, &QCheckBox::clicked, this, [this] { CheckBoxTimeoutClick(); });
    connect(ButtonChangeCustom, &QPushButton::clicked, this, [this] { ButtonChangeCustomClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
}

TFormCalibRotation::~TFormCalibRotation() = default;

void TFormCalibRotation::FormShow()
{
    // Filled on the first show only.
    if (Shown)
        return;
    Shown = true;
    HelpContext = IsSpeedInput() ? 1044 : 1043;
    // The up-downs would rewrite their fields while their limits change.
    const QString pulses = EditPulsesPerRev->text();
    const QString teeth = EditSampleTeeth->text();
    UpDownPulsesPerRev->setRange(1, 200);
    UpDownSampleTeeth->setRange(1, 100);
    EditPulsesPerRev->setText(pulses);
    EditSampleTeeth->setText(teeth);
    setWindowTitle(AnsiToUnicode(GetCalibrationTitle() + " Calibration"));
    CheckBoxEnableCustom->setChecked(IsCustomCalibration());
    LoadValues();
    UpdateEnabled();
    CenterFormOnOwner(this);
}

void TFormCalibRotation::LoadPulses()
{
    if (IsCustomCalibration() || !IsCalibrated())
        EditPulsesPerRev->clear();
    else
        EditPulsesPerRev->setText(QString::number(std::max<int>(GetPulsesPerRev(), 1)));
}

void TFormCalibRotation::LoadValues()
{
    LoadPulses();
    if (IsCustomCalibration() || IsCalibrated())
        EditSampleTeeth->setText(QString::number(GetSampleTeeth()));
    else
        EditSampleTeeth->setText("1");
    const std::int16_t timeout = GetTimeoutOverride();
    CheckBoxTimeout->setChecked(timeout >= 1);
    EditTimeout->setText(timeout < 1 ? QString("2") : AnsiToUnicode(TimeoutUnits().Raw16ToText(timeout, false)));
}

void TFormCalibRotation::UpdateEnabled()
{
    const bool custom = CheckBoxEnableCustom->isChecked();
    ButtonChangeCustom->setEnabled(custom);
    for (QWidget* control :
         {static_cast<QWidget*>(LabelPulsesPerRev), static_cast<QWidget*>(EditPulsesPerRev),
          static_cast<QWidget*>(UpDownPulsesPerRev), static_cast<QWidget*>(EditSampleTeeth),
          static_cast<QWidget*>(UpDownSampleTeeth), static_cast<QWidget*>(CheckBoxTimeout)})
        control->setEnabled(!custom);
    EditTimeout->setEnabled(CheckBoxTimeout->isEnabled() && CheckBoxTimeout->isChecked());
    ButtonOk->setEnabled(!custom || IsCustomCalibration());
}

void TFormCalibRotation::CheckBoxEnableCustomClick()
{
    if (CheckBoxEnableCustom->isChecked())
        EditPulsesPerRev->clear();
    else
        LoadPulses();
    UpdateEnabled();
}

void TFormCalibRotation::CheckBoxTimeoutClick()
{
    if (!CheckBoxTimeout->isChecked())
        EditTimeout->setText("2");
    UpdateEnabled();
}

void TFormCalibRotation::ButtonChangeCustomClick()
{
    if (!ConfirmChangeToCustom(this, IsCustomCalibration()))
        return;
    if (!EditCustomCalibration())
        return;
    LoadValues();
    UpdateEnabled();
}

void TFormCalibRotation::ButtonLoadClick()
{
    if (!LoadTableFile())
        return;
    CheckBoxEnableCustom->setChecked(true);
    UpdateEnabled();
}

bool TFormCalibRotation::Store()
{
    if (!ValidateSpinEdit(EditPulsesPerRev, *UpDownPulsesPerRev, "Pulses per Revolution", this, true)
        || !ValidateSpinEdit(EditSampleTeeth, *UpDownSampleTeeth, "Sample Teeth", this, true)
        || !ValidateUnitsShortEdit(EditTimeout, 0, 3276, "Timeout", this, TimeoutUnits(), true, false))
        return false;
    StoreTeethAndPulses(EditSampleTeeth->text().trimmed().toInt(), EditPulsesPerRev->text().trimmed().toInt());
    if (!EditTimeout->isEnabled()) {
        SetTimeoutOverride(0);
        return true;
    }
    int raw = TimeoutUnits().TextToRaw16(UnicodeToAnsi(EditTimeout->text()));
    if (raw < 0 || raw == 200)
        raw = 0;
    SetTimeoutOverride(raw);
    return true;
}

void TFormCalibRotation::ButtonOkClick()
{
    setResult(0);
    if (CheckBoxEnableCustom->isChecked() || Store())
        accept();
}
