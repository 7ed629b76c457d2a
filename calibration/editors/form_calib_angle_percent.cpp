/*
 * Edits a straight-line calibration given by two input values, one for 0 % and one for 100 %, or
 * leaves the work to a custom table while the check box is ticked. FormShow does the first fill.
 * From then on ValidateField keeps two things for a field, the last accepted text and the number
 * behind it, and ButtonOkClick hands the numbers to StoreValues. The check window works from the
 * texts in the fields instead, so ButtonCheckClick validates them before it opens.
 */
#include "calibration/editors/form_calib_angle_percent.h"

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
#include "platform/exception.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdint>

namespace {

const char* const kSameValuesText =
    "The 0% and 100% values may not be the same.\nYou should change one or both of the values";

QString Ansi(const std::string& text)
{
    return AnsiToUnicode(text);
}

std::string Text(const QLineEdit* edit)
{
    return UnicodeToAnsi(edit->text());
}

} // namespace

TFormCalibAnglePercent::TFormCalibAnglePercent(QWidget* owner) : TSetupDialog(owner)
{
    HelpContext = 1049;
    setObjectName("FormCalibAnglePercent");
    setWindowTitle("Angle Percent Calibration");

    GroupBoxSettings = new QGroupBox("Settings", this);
    GroupBoxSettings->setObjectName("GroupBoxSettings");
    LabelClosedValue = new QLabel("&0% value :", GroupBoxSettings);
    LabelClosedValue->setObjectName("LabelClosedValue");
    EditClosedValue = new TStdEdit(GroupBoxSettings);
    EditClosedValue->setObjectName("EditClosedValue");
    LabelClosedValue->setBuddy(EditClosedValue);
    LabelClosedUnits = new QLabel(GroupBoxSettings);
    LabelClosedUnits->setObjectName("LabelClosedUnits");
    ButtonRealTimeClosed = new TStdButton("&Read Value", GroupBoxSettings);
    ButtonRealTimeClosed->setObjectName("ButtonRealTimeClosed");
    LabelOpenValue = new QLabel("&100% value :", GroupBoxSettings);
    LabelOpenValue->setObjectName("LabelOpenValue");
    EditOpenValue = new TStdEdit(GroupBoxSettings);
    EditOpenValue->setObjectName("EditOpenValue");
    LabelOpenValue->setBuddy(EditOpenValue);
    LabelOpenUnits = new QLabel(GroupBoxSettings);
    LabelOpenUnits->setObjectName("LabelOpenUnits");
    ButtonRealTimeOpen = new TStdButton("R&ead Value", GroupBoxSettings);
    ButtonRealTimeOpen->setObjectName("ButtonRealTimeOpen");
    auto* settings = new QGridLayout(GroupBoxSettings);
    settings->addWidget(LabelClosedValue, 0, 0);
    settings->addWidget(EditClosedValue, 0, 1);
    settings->addWidget(LabelClosedUnits, 0, 2);
    settings->addWidget(ButtonRealTimeClosed, 0, 3);
    settings->addWidget(LabelOpenValue, 1, 0);
    settings->addWidget(EditOpenValue, 1, 1);
    settings->addWidget(LabelOpenUnits, 1, 2);
    settings->addWidget(ButtonRealTimeOpen, 1, 3);
    settings->setColumnStretch(1, 1);
    settings->setColumnMinimumWidth(2, 24);

    GroupBoxCustom = MakeCustomCalibrationBox(this, CheckBoxEnableCustom, ButtonChangeCustom, ButtonLoad);

    QHBoxLayout* buttons = MakeCalibButtonRow(this, ButtonOk, ButtonCancel, &ButtonCheck, ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxSettings);
    layout->addWidget(GroupBoxCustom);
    layout->addLayout(buttons);
    setMinimumWidth(400);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCheck, &QPushButton::clicked, this, [this] { ButtonCheckClick(); });
    connect(ButtonRealTimeClosed, &QPushButton::clicked, this, [this] { ButtonRealTimeClosedClick(); });
    connect(ButtonRealTimeOpen, &QPushButton::clicked, this, [this] { ButtonRealTimeOpenClick(); });
    connect(CheckBoxEnableCustom, &QCheckBox::clicked, this, [this] { CheckBoxEnableCustomClick(); });
    connect(ButtonChangeCustom, &QPushButton::clicked, this, [this] { ButtonChangeCustomClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonLoadClick(); });
    OnFieldExit(this, {EditClosedValue, EditOpenValue}, ButtonCancel,
                [this](QLineEdit* edit) { ValidateOnExit(edit); });
}

TFormCalibAnglePercent::~TFormCalibAnglePercent() = default;

void TFormCalibAnglePercent::FormShow()
{
    // Filled on the first show only.
    if (!Initialising)
        return;
    // The title and the units come from pure virtual functions, which the constructor could not
    // call, so they are filled in here.
    setWindowTitle(Ansi(GetCalibrationTitle() + " Calibration"));
    const QString abbreviation = Ansi(GetInputUnits().GetAbbreviation());
    LabelClosedUnits->setText(abbreviation);
    LabelOpenUnits->setText(abbreviation);
    CheckBoxEnableCustom->setChecked(IsCustomCalibration());
    // setChecked does not emit clicked, so the handler is called by hand to set the enabled states
    // and load the values.
    CheckBoxEnableCustomClick();
    Initialising = false;
    CenterFormOnOwner(this);
}

void TFormCalibAnglePercent::UpdateEnabled()
{
    const bool custom = CheckBoxEnableCustom->isChecked();
    ButtonChangeCustom->setEnabled(custom);
    for (QWidget* control : {static_cast<QWidget*>(EditClosedValue), static_cast<QWidget*>(EditOpenValue),
                             static_cast<QWidget*>(LabelClosedUnits), static_cast<QWidget*>(LabelOpenUnits),
                             static_cast<QWidget*>(ButtonRealTimeClosed), static_cast<QWidget*>(ButtonRealTimeOpen),
                             static_cast<QWidget*>(ButtonCheck)})
        control->setEnabled(!custom);
    // With the box ticked, OK stays off until the pin really has a custom calibration. Ticking it
    // on a pin with a straight-line calibration disables OK; the table editor and the file load
    // call this again, which can turn it back on.
    ButtonOk->setEnabled(!custom || IsCustomCalibration());
}

void TFormCalibAnglePercent::CheckBoxEnableCustomClick()
{
    UpdateEnabled();
    if (CheckBoxEnableCustom->isChecked())
        ApplyValues();
    else
        LoadValues();
}

// Fills the fields once. Later calls return at once, so values typed before the box was ticked are
// still there after it is unticked.
void TFormCalibAnglePercent::LoadValues()
{
    if (ValuesLoaded)
        return;
    ValuesLoaded = true;
    // A custom table has no two end values to show, so it starts from the defaults just as an
    // uncalibrated pin does.
    if (IsCustomCalibration() || !IsCalibrated()) {
        ClosedValue = GetDefaultClosedValue();
        OpenValue = GetDefaultOpenValue();
    } else {
        ClosedValue = GetClosedValue();
        OpenValue = GetOpenValue();
    }
    const DisplayUnits units = GetInputUnits();
    // The shown texts are recorded as accepted, so a field left untouched passes ValidateField and
    // its number is stored without being rounded to the displayed decimals.
    ClosedText = units.ValueToText(ClosedValue, false);
    OpenText = units.ValueToText(OpenValue, false);
    EditClosedValue->setText(Ansi(ClosedText));
    EditOpenValue->setText(Ansi(OpenText));
}

// Accepts a changed field: range check, snap to a value the input can take, rewrite the text, then
// remember text and number together. An unchanged text skips all this; a stored 1.2345 shown as
// 1.23 thus stays 1.2345. After a refusal lastText and value keep their old contents, so the same
// entry is checked again next time.
bool TFormCalibAnglePercent::ValidateField(QLineEdit* edit, const char* fieldName, std::string& lastText,
                                           double& value)
{
    if (Text(edit) == lastText)
        return true;
    const DisplayUnits units = GetInputUnits();
    if (!ValidateUnitsValueEdit(edit, GetRangeLow(), GetRangeHigh(), fieldName, this, units, true, false))
        return false;
    const double snapped = SnapInputValue(units.TextToValue(Text(edit)));
    edit->setText(Ansi(units.ValueToText(snapped, false)));
    // Read back from the edit, so that the next comparison is with exactly what the field holds.
    lastText = Text(edit);
    value = snapped;
    return true;
}

bool TFormCalibAnglePercent::ValidateOnExit(QLineEdit* edit)
{
    // The check runs after the focus change, and by then the focus may have moved on to Cancel.
    if (QApplication::focusWidget() == ButtonCancel)
        return true;
    if (edit == EditClosedValue)
        return ValidateField(EditClosedValue, "0% Value", ClosedText, ClosedValue);
    if (edit == EditOpenValue)
        return ValidateField(EditOpenValue, "100% Value", OpenText, OpenValue);
    return true;
}

// Validates both fields, stopping at the first refusal, and then compares them as displayed. Two
// inputs of 1.231 and 1.234 that both show as 1.23 count as the same, because a line through them
// would have no usable slope.
bool TFormCalibAnglePercent::ValidateBoth()
{
    if (!ValidateField(EditClosedValue, "0% Value", ClosedText, ClosedValue)
        || !ValidateField(EditOpenValue, "100% Value", OpenText, OpenValue))
        return false;
    const DisplayUnits units = GetInputUnits();
    bool same = false;
    try {
        same = units.TextToValue(Text(EditClosedValue)) == units.TextToValue(Text(EditOpenValue));
    } catch (const Exception&) {
        same = false;
    }
    if (same) {
        ShowMessageBox(kSameValuesText, windowTitle(), MB_OK | MB_ICONINFORMATION);
        EditClosedValue->setFocus();
        return false;
    }
    return true;
}

void TFormCalibAnglePercent::ButtonOkClick()
{
    // The custom table was already changed through its own editor or file load, so no end values
    // are stored for it.
    if (CheckBoxEnableCustom->isChecked()) {
        accept();
        return;
    }
    if (ValidateBoth() && StoreValues(ClosedValue, OpenValue))
        accept();
}

// Puts a live reading into the field as text. The number behind the field is not updated until
// ValidateField sees that the text has changed; a failed read leaves the field as it was.
void TFormCalibAnglePercent::ReadInto(QLineEdit* edit)
{
    double value = 0.0;
    bool read = false;
    {
        // The inner block ends the wait cursor as soon as the read returns.
        AppWaitCursor wait;
        read = ReadDeviceValue(value);
    }
    if (read)
        edit->setText(Ansi(GetInputUnits().ValueToText(value, false)));
}

void TFormCalibAnglePercent::ButtonRealTimeClosedClick()
{
    ReadInto(EditClosedValue);
}

void TFormCalibAnglePercent::ButtonRealTimeOpenClick()
{
    ReadInto(EditOpenValue);
}

// Maps one reading onto the line through the two fields. With 0.5 at 0 % and 4.5 at 100 %, a
// reading of 2.5 gives y0 + 2 * (y1 - y0) / 4, halfway between the two outputs. The field texts
// are parsed without a try here, so they must have been validated first.
void TFormCalibAnglePercent::MeasureCheckValue(CDashComms* comms, CheckCalResult* result)
{
    const DisplayUnits input = GetInputUnits();
    const DisplayUnits output = GetChannelUnits();
    const double x0 = input.TextToValue(Text(EditClosedValue));
    const double x1 = input.TextToValue(Text(EditOpenValue));
    const double y0 = output.DisplayToRaw16(0, 0);
    const double y1 = output.DisplayToRaw16(100, 0);
    // The titles are set before the read, so they are there even when the read fails and the
    // results stay untouched.
    if (result->Title1.empty())
        result->Title1 = "Input Voltage :";
    if (result->Title2.empty())
        result->Title2 = "Calibrated Value :";
    double v = 0.0;
    if (!ReadDeviceValueOver(comms, v))
        return;
    result->Result1 = input.ValueToText(v, true);
    // Equal inputs would divide by zero and give 0 instead. Readings outside the two points are
    // extrapolated, not held at 0 or 100 %.
    const double calibrated = x1 == x0 ? 0.0 : y0 + (v - x0) * (y1 - y0) / (x1 - x0);
    std::int16_t raw = 0;
    DoubleToInt16Clamped(calibrated, raw);
    result->Result2 = output.Raw16ToText(raw, true);
}

void TFormCalibAnglePercent::ButtonCheckClick()
{
    if (!ValidateBoth())
        return;
    // The callback captures nothing; this window travels to it as the context argument.
    TFormCheckCalibration check(
        this, GetPinNumber(), GetPinName(),
        [](void* context, CDashComms* comms, CheckCalResult* result) {
            static_cast<TFormCalibAnglePercent*>(context)->MeasureCheckValue(comms, result);
        },
        this);
    ExecDialog(check);
}

void TFormCalibAnglePercent::ButtonChangeCustomClick()
{
    if (!ConfirmChangeToCustom(this, IsCustomCalibration()))
        return;
    // A finished edit can make the calibration custom, which is what OK waits for.
    if (EditCustomCalibration())
        UpdateEnabled();
}

void TFormCalibAnglePercent::ButtonLoadClick()
{
    if (!LoadTableFile())
        return;
    // Ticking the box from code does not run its click handler, so ApplyValues is not called and
    // just the enabled states are refreshed.
    CheckBoxEnableCustom->setChecked(true);
    UpdateEnabled();
}
