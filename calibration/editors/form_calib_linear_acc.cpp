#include "calibration/editors/form_calib_linear_acc.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "calibration/editors/calib_editor_frame.h"
#include "calibration/editors/field_exit_check.h"
#include "calibration/editors/form_check_calibration.h"
#include "foundation/clamped_rounding.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* const kZeroScaleText =
    "The scale factor must not be zero.\n\nPlease enter a non-zero scale factor to continue.";

QString Ansi(const std::string& text)
{
    return AnsiToUnicode(text);
}

std::string Text(const QLineEdit* edit)
{
    return UnicodeToAnsi(edit->text());
}

} // namespace

TFormCalibLinearAcc::TFormCalibLinearAcc(QWidget* owner) : TSetupDialog(owner)
{
    HelpContext = 1037;
    setObjectName("FormCalibLinearAcc");
    setWindowTitle("Linear Acceleration Calibration");

    GroupBoxDimensions = new QGroupBox("Dimensions", this);
    GroupBoxDimensions->setObjectName("GroupBoxDimensions");
    LabelScaleFactor = new QLabel("&Scale factor :", GroupBoxDimensions);
    LabelScaleFactor->setObjectName("LabelScaleFactor");
    EditScaleFactor = new TStdEdit(GroupBoxDimensions);
    EditScaleFactor->setObjectName("EditScaleFactor");
    LabelScaleFactor->setBuddy(EditScaleFactor);
    LabelScaleUnits = new QLabel(GroupBoxDimensions);
    LabelScaleUnits->setObjectName("LabelScaleUnits");
    LabelZeroValue = new QLabel("&Zero value :", GroupBoxDimensions);
    LabelZeroValue->setObjectName("LabelZeroValue");
    EditZeroValue = new TStdEdit(GroupBoxDimensions);
    EditZeroValue->setObjectName("EditZeroValue");
    LabelZeroValue->setBuddy(EditZeroValue);
    LabelZeroUnits = new QLabel(GroupBoxDimensions);
    LabelZeroUnits->setObjectName("LabelZeroUnits");
    ButtonZero = new TStdButton("Z&ero", GroupBoxDimensions);
    ButtonZero->setObjectName("ButtonZero");
    LabelMethod = new QLabel("&Measurement method :", GroupBoxDimensions);
    LabelMethod->setObjectName("LabelMethod");
    ComboBoxMethod = new TStdComboBox(GroupBoxDimensions);
    ComboBoxMethod->setObjectName("ComboBoxMethod");
    LabelMethod->setBuddy(ComboBoxMethod);
    auto* dimensions = new QGridLayout(GroupBoxDimensions);
    dimensions->addWidget(LabelScaleFactor, 0, 0);
    dimensions->addWidget(EditScaleFactor, 0, 1);
    dimensions->addWidget(LabelScaleUnits, 0, 2);
    dimensions->addWidget(LabelZeroValue, 1, 0);
    dimensions->addWidget(EditZeroValue, 1, 1);
    dimensions->addWidget(LabelZeroUnits, 1, 2);
    dimensions->addWidget(ButtonZero, 1, 3);
    dimensions->addWidget(LabelMethod, 2, 0);
    dimensions->addWidget(ComboBoxMethod, 2, 1, 1, 3);
    dimensions->setColumnStretch(1, 1);
    dimensions->setColumnMinimumWidth(2, 48);

    GroupBoxCustom = MakeCustomCalibrationBox(this, CheckBoxEnableCustom, ButtonChangeCustom, ButtonLoad);

    QHBoxLayout* buttons = MakeCalibButtonRow(this, ButtonOk, ButtonCancel, &ButtonCheck, ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxDimensions);
    layout->addWidget(GroupBoxCustom);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCheck, &QPushButton::clicked, this, [this] { ButtonCheckClick(); });
    connect(ButtonZero, &QPushButton::clicked, this, [this] { ButtonZeroClick(); });
    connect(CheckBoxEnableCustom, &QCheckBox::clicked, this, [this] { CheckBoxEnableCustomClick(); });
    connect(ButtonChangeCustom, &QPushButton::clicked, this, [this] { ButtonChangeCustomClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
    OnFieldExit(this, {EditZeroValue, EditScaleFactor}, ButtonCancel, [this](QLineEdit* edit) {
        if (edit == EditZeroValue)
            EditZeroValueExit();
        else
            EditScaleFactorExit();
    });
}

TFormCalibLinearAcc::~TFormCalibLinearAcc() = default;

void TFormCalibLinearAcc::FormShow()
{
    // Filled on the first show only.
    if (!Initialising)
        return;
    setWindowTitle(Ansi(GetCalibrationTitle() + " Calibration"));
    FillMethodList(ComboBoxMethod);
    const std::string input = GetInputUnits().GetAbbreviation();
    LabelScaleUnits->setText(Ansi(input + " / " + GetChannelUnits().GetAbbreviation()));
    LabelZeroUnits->setText(Ansi(input));
    ComboBoxMethod->setEnabled(ComboBoxMethod->count() > 1);
    ComboBoxMethod->setVisible(ComboBoxMethod->count() > 0);
    LabelMethod->setVisible(ComboBoxMethod->count() > 0);
    CheckBoxEnableCustom->setChecked(IsCustomCalibration());
    CheckBoxEnableCustomClick();
    Initialising = false;
    CenterFormOnOwner(this);
}

std::uint16_t TFormCalibLinearAcc::SelectedMethod() const
{
    return static_cast<std::uint16_t>(GetComboObject(*ComboBoxMethod));
}

void TFormCalibLinearAcc::UpdateEnabled()
{
    const bool custom = CheckBoxEnableCustom->isChecked();
    ButtonChangeCustom->setEnabled(custom);
    for (QWidget* control :
         {static_cast<QWidget*>(ButtonZero), static_cast<QWidget*>(EditZeroValue),
          static_cast<QWidget*>(EditScaleFactor), static_cast<QWidget*>(LabelZeroUnits),
          static_cast<QWidget*>(LabelScaleUnits), static_cast<QWidget*>(ButtonCheck)})
        control->setEnabled(!custom);
    ComboBoxMethod->setEnabled(!custom && ComboBoxMethod->count() > 1);
    ButtonOk->setEnabled(!custom || IsCustomCalibration());
}

void TFormCalibLinearAcc::CheckBoxEnableCustomClick()
{
    UpdateEnabled();
    if (CheckBoxEnableCustom->isChecked())
        ApplyValues();
    else
        LoadValues();
}

void TFormCalibLinearAcc::LoadValues()
{
    if (ValuesLoaded)
        return;
    ValuesLoaded = true;
    std::uint16_t method = 0;
    if (IsCustomCalibration() || !IsCalibrated()) {
        ZeroValue = GetDefaultZeroValue();
        ScaleFactor = GetDefaultScaleFactor();
        method = GetDefaultMethod();
    } else {
        ZeroValue = GetZeroValue();
        ScaleFactor = GetScaleFactor();
        method = GetMeasurementMethod();
    }
    SelectComboObjectOrFirst(*ComboBoxMethod, method);
    const DisplayUnits units = GetInputUnits();
    ZeroText = units.ValueToText(ZeroValue, false);
    ScaleText = units.ValueToText(ScaleFactor, false);
    EditZeroValue->setText(Ansi(ZeroText));
    EditScaleFactor->setText(Ansi(ScaleText));
}

bool TFormCalibLinearAcc::ValidateZero()
{
    if (Text(EditZeroValue) == ZeroText)
        return true;
    const DisplayUnits units = GetInputUnits();
    if (!ValidateUnitsValueEdit(EditZeroValue, GetInputMin(), GetInputMax(), "Zero Value", this, units, true,
                                false))
        return false;
    ZeroValue = SnapInputValue(units.TextToValue(Text(EditZeroValue)));
    ZeroText = Text(EditZeroValue);
    return true;
}

bool TFormCalibLinearAcc::ValidateScale()
{
    if (Text(EditScaleFactor) == ScaleText)
        return true;
    const DisplayUnits units = GetInputUnits();
    // Checked on a copy: the field keeps the digits typed below the units'
    // precision, which a small scale factor needs.
    QString text = EditScaleFactor->text();
    if (!ValidateUnitsValue(text, -32768.0, 32767.0, "Scale Factor", this, units, false)) {
        EditScaleFactor->selectAll();
        EditScaleFactor->setFocus();
        return false;
    }
    ScaleFactor = units.TextToValue(Text(EditScaleFactor));
    ScaleText = Text(EditScaleFactor);
    return true;
}

bool TFormCalibLinearAcc::EditZeroValueExit()
{
    return QApplication::focusWidget() == ButtonCancel || ValidateZero();
}

bool TFormCalibLinearAcc::EditScaleFactorExit()
{
    return QApplication::focusWidget() == ButtonCancel || ValidateScale();
}

void TFormCalibLinearAcc::ButtonOkClick()
{
    if (CheckBoxEnableCustom->isChecked()) {
        accept();
        return;
    }
    if (!ValidateZero() || !ValidateScale())
        return;
    if (std::fabs(ScaleFactor) < 1e-7) {
        ShowMessageBox(kZeroScaleText, windowTitle(), MB_OK | MB_ICONINFORMATION);
        EditScaleFactor->selectAll();
        EditScaleFactor->setFocus();
        return;
    }
    if (StoreValues(SelectedMethod(), ZeroValue, ScaleFactor))
        accept();
}

void TFormCalibLinearAcc::ButtonZeroClick()
{
    double value = 0.0;
    bool read = false;
    {
        AppWaitCursor wait;
        read = ReadDeviceValue(SelectedMethod(), value);
    }
    if (read)
        EditZeroValue->setText(Ansi(GetInputUnits().ValueToText(value, false)));
}

void TFormCalibLinearAcc::MeasureCheckValue(CDashComms* comms, CheckCalResult* result)
{
    const DisplayUnits input = GetInputUnits();
    const DisplayUnits output = GetChannelUnits();
    const double zero = input.TextToValue(Text(EditZeroValue));
    const double scale = input.TextToValue(Text(EditScaleFactor));
    const double one = output.DisplayToRaw16(1, 0);
    if (result->Title1.empty())
        result->Title1 = "Input Voltage :";
    if (result->Title2.empty())
        result->Title2 = "Calibrated Value :";
    double v = 0.0;
    if (!ReadDeviceValueOver(comms, SelectedMethod(), v))
        return;
    result->Result1 = input.ValueToText(v, true);
    std::int16_t raw = 0;
    DoubleToInt16Clamped((v - zero) * one / scale, raw);
    result->Result2 = output.Raw16ToText(raw, true);
}

void TFormCalibLinearAcc::ButtonCheckClick()
{
    if (!ValidateZero() || !ValidateScale())
        return;
    TFormCheckCalibration check(
        this, GetPinNumber(), GetPinName(),
        [](void* context, CDashComms* comms, CheckCalResult* result) {
            static_cast<TFormCalibLinearAcc*>(context)->MeasureCheckValue(comms, result);
        },
        this);
    ExecDialog(check);
}

void TFormCalibLinearAcc::ButtonChangeCustomClick()
{
    if (!ConfirmChangeToCustom(this, IsCustomCalibration()))
        return;
    if (EditCustomCalibration())
        UpdateEnabled();
}

void TFormCalibLinearAcc::ButtonLoadClick()
{
    if (!LoadTableFile())
        return;
    CheckBoxEnableCustom->setChecked(true);
    UpdateEnabled();
}
