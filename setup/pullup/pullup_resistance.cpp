/*
 * Asks for one resistance and hands it back once it has passed a check against the caller's
 * limits. The constructor shows the starting value as text in the given units; OK checks the text,
 * turns it back into a number and closes the window, while Cancel leaves the starting value in
 * place. InstallPullupResistanceWindow registers a function that runs the window modally, so its
 * users go through the seam and need not name this class.
 */
#include "setup/pullup/pullup_resistance.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "calibration/editors/pullup_resistance_seam.h"
#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPullupResistance::TFormPullupResistance(QWidget* owner, double minimum, double value, double maximum,
                                             const DisplayUnits& units)
    : QDialog(owner), m_minimum(minimum), m_maximum(maximum), m_units(units), m_value(value)
{
    setObjectName(QStringLiteral("TFormPullupResistance"));
    setWindowTitle(QStringLiteral("Enter Pullup Resistor"));
    auto* group = new QGroupBox(this);
    EditPullup = new TStdEdit(group);
    EditPullup->setObjectName(QStringLiteral("EditPullup"));
    LabelPullupUnits = new QLabel(group);
    LabelPullupUnits->setObjectName(QStringLiteral("LabelPullupUnits"));
    auto* label = new QLabel(QStringLiteral("Pullup Resistor :"), group);
    auto* row = new QHBoxLayout(group);
    row->addWidget(label);
    row->addWidget(EditPullup, 1);
    row->addWidget(LabelPullupUnits);
    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });

    LabelPullupUnits->setText(AnsiToUnicode(m_units.GetAbbreviation()));
    // The starting value is shown as it comes; the limits are applied on OK.
    EditPullup->setText(AnsiToUnicode(m_units.ValueToText(m_value, false)));
}

// Converts the text only after the check has passed, so GetValue never returns an entry that was
// turned down.
void TFormPullupResistance::ButtonOkClick()
{
    // A failed check returns with the window still open and its result at Rejected; accept() sets
    // Accepted at the end.
    setResult(QDialog::Rejected);
    if (!ValidateUnitsValueEdit(EditPullup, m_minimum, m_maximum, QStringLiteral("pullup resistance"), this, m_units,
                                true, false))
        return;
    m_value = m_units.TextToValue(UnicodeToAnsi(EditPullup->text()));
    accept();
}

void TFormPullupResistance::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormPullupResistance::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void InstallPullupResistanceWindow()
{
    // Here value is both the start and the result: it is overwritten only when this returns true,
    // so after Cancel the caller still has the number it passed in.
    SetPullupResistanceWindow(
        [](QWidget* owner, double minimum, double& value, double maximum, const DisplayUnits& units) {
            TFormPullupResistance dialog(owner, minimum, value, maximum, units);
            if (ExecDialog(dialog) != QDialog::Accepted)
                return false;
            value = dialog.GetValue();
            return true;
        });
}
