/*
 * Asks for one channel value in a small dialog and lets OK through only when the entry validates.
 * The caller fills the public strings and Units beforehand; FormShow copies them into the widgets,
 * so later changes do not show until PopulateForm runs again. OK goes through CloseForm, while
 * Cancel goes straight to reject. The entry travels back as text in ValueText, not as a number.
 */
#include "online/simulate/form_simulate_value.h"

#include "app/controls/std_controls.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

TFormSimulateValue::TFormSimulateValue(QWidget* owner) : TSetupDialog(owner), Units(22, 0, 0, -1)
{
    setObjectName(QStringLiteral("FormSimulateValue"));
    setWindowTitle(QStringLiteral("Enter Channel Value"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    LabelPrompt = new QLabel(this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    layout->addWidget(LabelPrompt);
    auto* row = new QHBoxLayout;
    LabelAbbreviation = new QLabel(this);
    LabelAbbreviation->setObjectName(QStringLiteral("LabelAbbreviation"));
    EditValue = new TStdEdit(this);
    EditValue->setObjectName(QStringLiteral("EditValue"));
    LabelUnits = new QLabel(this);
    LabelUnits->setObjectName(QStringLiteral("LabelUnits"));
    row->addWidget(LabelAbbreviation);
    row->addWidget(EditValue, 1);
    row->addWidget(LabelUnits);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new TStdButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new TStdButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Otherwise Cancel would take over the Enter key while it has the focus, as push buttons in a
    // dialog do by default.
    CancelButton->setAutoDefault(false);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &TFormSimulateValue::CloseForm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSimulateValue::PopulateForm()
{
    LabelPrompt->setText(QStringLiteral("Enter a value for the ") + AnsiToUnicode(ChannelName) +
                         QStringLiteral(" channel."));
    LabelAbbreviation->setText(AnsiToUnicode(ChannelAbbreviation) + QStringLiteral(" :"));
    LabelUnits->setText(AnsiToUnicode(Units.GetAbbreviation()));
    EditValue->setText(AnsiToUnicode(ValueText));
}

void TFormSimulateValue::CloseForm()
{
    try {
        // The bounds are the signed 16-bit range, -32768 to 32767. A false result and an exception
        // both leave before ValueText is written and before accept.
        if (!ValidateUnitsShortEdit(EditValue, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max(), QStringLiteral("the simulated value"),
                                    this, Units, true, false))
            return;
    } catch (const std::exception&) {
        // The dialog stays open for another entry.
        return;
    }
    ValueText = UnicodeToAnsi(EditValue->text());
    accept();
}

void TFormSimulateValue::PopulateResults()
{
    ValueText = UnicodeToAnsi(EditValue->text());
}

void TFormSimulateValue::FormShow()
{
    PopulateForm();
    PlaceWindow();
}

// The flag is ignored, so text that CloseForm has not validated is copied back too. A caller has
// to look at the dialog's result before using ValueText.
void TFormSimulateValue::FormClose(bool)
{
    PopulateResults();
}
