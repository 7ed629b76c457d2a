/*
 * Edits the two input values that stand for the inactive and the active level of an on/off signal.
 * FormShow fills captions, units and values from the virtual operations. A changed field goes
 * through ValidateField, when the focus leaves it or at OK, which updates the number kept beside
 * the text. ButtonOkClick stores those numbers, not the texts.
 */
#include "calibration/editors/form_calib_bool_analog.h"

#include "app/controls/std_controls.h"
#include "calibration/editors/calib_editor_frame.h"
#include "calibration/editors/field_exit_check.h"
#include "calibration/hot_keys.h"
#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <set>

namespace {

QString Ansi(const std::string& text)
{
    return AnsiToUnicode(text);
}

std::string Text(const QLineEdit* edit)
{
    return UnicodeToAnsi(edit->text());
}

} // namespace

TFormCalibBoolAnalog::TFormCalibBoolAnalog(QWidget* owner) : TSetupDialog(owner)
{
    HelpContext = 1042;
    setObjectName("FormCalibBoolAnalog");
    setWindowTitle("Boolean Analog Input Calibration");

    GroupBoxSettings = new QGroupBox("Settings", this);
    GroupBoxSettings->setObjectName("GroupBoxSettings");
    LabelInactiveLevel = new QLabel("Inactive level :", GroupBoxSettings);
    LabelInactiveLevel->setObjectName("LabelInactiveLevel");
    EditInactiveValue = new TStdEdit(GroupBoxSettings);
    EditInactiveValue->setObjectName("EditInactiveValue");
    // Both level texts set in this constructor are replaced by FormShow, whether the input is
    // calibrated or not.
    EditInactiveValue->setText("15.999");
    LabelInactiveLevel->setBuddy(EditInactiveValue);
    LabelInactiveUnits = new QLabel(GroupBoxSettings);
    LabelInactiveUnits->setObjectName("LabelInactiveUnits");
    LabelActiveLevel = new QLabel("Active level :", GroupBoxSettings);
    LabelActiveLevel->setObjectName("LabelActiveLevel");
    EditActiveValue = new TStdEdit(GroupBoxSettings);
    EditActiveValue->setObjectName("EditActiveValue");
    EditActiveValue->setText("4.5");
    LabelActiveLevel->setBuddy(EditActiveValue);
    LabelActiveUnits = new QLabel(GroupBoxSettings);
    LabelActiveUnits->setObjectName("LabelActiveUnits");
    auto* settings = new QGridLayout(GroupBoxSettings);
    settings->addWidget(LabelInactiveLevel, 0, 0);
    settings->addWidget(EditInactiveValue, 0, 1);
    settings->addWidget(LabelInactiveUnits, 0, 2);
    settings->addWidget(LabelActiveLevel, 1, 0);
    settings->addWidget(EditActiveValue, 1, 1);
    settings->addWidget(LabelActiveUnits, 1, 2);
    settings->setColumnStretch(1, 1);

    QHBoxLayout* buttons = MakeCalibButtonRow(this, ButtonOk, ButtonCancel, nullptr, ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxSettings);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    OnFieldExit(this, {EditInactiveValue, EditActiveValue}, ButtonCancel,
                [this](QLineEdit* edit) { ValidateOnExit(edit); });
}

TFormCalibBoolAnalog::~TFormCalibBoolAnalog() = default;

void TFormCalibBoolAnalog::FormShow()
{
    // Filled on the first show only.
    if (Shown)
        return;
    Shown = true;
    setWindowTitle(Ansi(GetCalibrationTitle() + " Calibration"));
    // The keys of OK and Cancel are registered first, so that the hot keys picked for the two
    // level names keep clear of them and of each other.
    std::set<char> used;
    RegisterCaptionHotKey(used, UnicodeToAnsi(ButtonOk->text()));
    RegisterCaptionHotKey(used, UnicodeToAnsi(ButtonCancel->text()));
    LabelInactiveLevel->setText(Ansi(PickUniqueHotKey(used, GetInactiveLevelName() + " :")));
    LabelActiveLevel->setText(Ansi(PickUniqueHotKey(used, GetActiveLevelName() + " :")));
    const DisplayUnits units = GetInputUnits();
    const QString unitsText = Ansi("( " + units.GetAbbreviation() + " )");
    LabelInactiveUnits->setText(unitsText);
    LabelActiveUnits->setText(unitsText);
    // For a calibrated input the shown texts are recorded as accepted. OK then stores an untouched
    // level with the precision it was read with, not rounded to the displayed decimals.
    if (IsCalibrated()) {
        ActiveValue = GetActiveValue();
        InactiveValue = GetInactiveValue();
        InactiveText = units.ValueToText(InactiveValue, false);
        ActiveText = units.ValueToText(ActiveValue, false);
        EditInactiveValue->setText(Ansi(InactiveText));
        EditActiveValue->setText(Ansi(ActiveText));
    } else {
        // The texts stay empty, so that OK checks the defaults too.
        ActiveValue = GetDefaultActiveValue();
        InactiveValue = GetDefaultInactiveValue();
        EditInactiveValue->setText(Ansi(units.ValueToText(InactiveValue, false)));
        EditActiveValue->setText(Ansi(units.ValueToText(ActiveValue, false)));
    }
    // The level and units captions are known only now.
    GroupBoxSettings->layout()->activate();
    // The order matters: the inner layout, then the outer one, then the window's size, and last
    // the centring, which needs the final size.
    layout()->activate();
    adjustSize();
    CenterFormOnOwner(this);
}

// Checks the range, snaps the value and rewrites the text, then keeps text and number together. A
// text equal to lastText returns true without parsing. If the snap turns 4.49 into 4.5, the field
// shows 4.5 and lastText matches it, so the next check passes straight through. A refusal changes
// neither lastText nor value.
bool TFormCalibBoolAnalog::ValidateField(QLineEdit* edit, const std::string& fieldName, std::string& lastText,
                                         double& value)
{
    if (Text(edit) == lastText)
        return true;
    const DisplayUnits units = GetInputUnits();
    if (!ValidateUnitsValueEdit(edit, GetRangeLow(), GetRangeHigh(), Ansi(fieldName), this, units, true, false))
        return false;
    const double snapped = SnapInputValue(units.TextToValue(Text(edit)));
    edit->setText(Ansi(units.ValueToText(snapped, false)));
    lastText = Text(edit);
    value = snapped;
    return true;
}

bool TFormCalibBoolAnalog::ValidateOnExit(QLineEdit* edit)
{
    // Asked again at the time of the delayed check, because the focus may have reached Cancel in
    // the meantime.
    if (QApplication::focusWidget() == ButtonCancel)
        return true;
    if (edit == EditInactiveValue)
        return ValidateField(EditInactiveValue, GetInactiveLevelName(), InactiveText, InactiveValue);
    if (edit == EditActiveValue)
        return ValidateField(EditActiveValue, GetActiveLevelName(), ActiveText, ActiveValue);
    // A field that is neither of the two has nothing to check.
    return true;
}

void TFormCalibBoolAnalog::ButtonOkClick()
{
    // The inactive level is checked first, and a refusal there skips the active one, so the user
    // deals with one field at a time.
    if (!ValidateField(EditInactiveValue, GetInactiveLevelName(), InactiveText, InactiveValue)
        || !ValidateField(EditActiveValue, GetActiveLevelName(), ActiveText, ActiveValue))
        return;
    StoreValues(InactiveValue, ActiveValue);
    accept();
}
