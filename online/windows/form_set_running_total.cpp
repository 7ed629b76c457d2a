/*
 * Asks for one number in a channel's units and turns it into a raw value for the caller. The units
 * found from the configuration produce both the text first shown and the conversion back when OK
 * is clicked. OK checks the text, converts and scales it, and only then accepts the dialog, so
 * GetValue is meaningful after an accepted close. Cancel leaves the stored value at zero.
 */
#include "online/windows/form_set_running_total.h"

#include "online/windows/config_channel_units.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormSetRunningTotal::TFormSetRunningTotal(QWidget* owner, const CDeviceConfig* config, RUNNING_TOTAL_REF ref,
                                           const QString& name, std::uint32_t scale, std::uint32_t maximum)
    : QDialog(owner), m_units(ChannelUnitsOrUnitless(config, ref.channel)), m_name(name), m_scale(scale),
      m_maximum(maximum)
{
    setObjectName("FormSetRunningTotal");
    setWindowTitle(QStringLiteral("Set Running Total"));
    LabelPresetValue = new QLabel(name + QStringLiteral(" &Value :"), this);
    LabelPresetValue->setObjectName("LabelPresetValue");
    EditPresetValue = new QLineEdit(AnsiToUnicode(m_units.Raw16ToText(0, false)), this);
    EditPresetValue->setObjectName("EditPresetValue");
    // The buddy link lets Alt+V, from the ampersand in the label, move the focus to the edit.
    LabelPresetValue->setBuddy(EditPresetValue);
    LabelPresetValueUnits = new QLabel(AnsiToUnicode(m_units.GetBracketedAbbreviation(false)), this);
    LabelPresetValueUnits->setObjectName("LabelPresetValueUnits");
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName("ButtonCancel");

    auto* fields = new QGridLayout;
    fields->addWidget(LabelPresetValue, 0, 0);
    fields->addWidget(EditPresetValue, 0, 1);
    fields->addWidget(LabelPresetValueUnits, 0, 2);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(ButtonOk, &QPushButton::clicked, this, &TFormSetRunningTotal::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSetRunningTotal::showEvent(QShowEvent* event)
{
    // Centring waits for the show event, when the layout has already given the dialog its size.
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormSetRunningTotal::ButtonOkClick()
{
    // The limits apply to the entry before scaling. With a scale of 10, text that converts to raw
    // 250 is stored as 2500.
    if (!ValidateUnitsUIntEdit(EditPresetValue, 0, m_maximum, m_name, this, m_units, true, false))
        return;
    try {
        m_value = m_units.TextToRawU32(UnicodeToAnsi(EditPresetValue->text())) * m_scale;
    } catch (const Exception&) {
        // A throw leaves m_value unassigned, and the return keeps the dialog open for another
        // entry.
        ShowMessageBox(QStringLiteral("Invalid value.\nThe value you have entered is invalid for this running total.\n"),
                       windowTitle(), MB_OK | MB_ICONWARNING);
        return;
    }
    accept();
}
