/*
 * Edits the channel default of one input pin, a raw 16-bit value shown as text in the units of the
 * pin's channel. The constructor looks up the channel, derives the units from it and fills the
 * field; OK validates the text and converts it back with the same units. The pin is changed only
 * on OK, and since its pointer is kept until then, the pin has to outlive the dialog's use of it.
 */
#include "connections/pin_settings.h"

#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/data_types.h"
#include "device/device_pin.h"
#include "foundation/form_placement.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Entry holds channel data only when Found is true; check Found before reading it.
struct ChannelFacts {
    bool Found = false;
    CHANNEL_LIST_ENTRY Entry;
};

// A null pin counts as a channel not found, and GetChannelEntry is not called for it.
ChannelFacts LookUp(const IInputPin* pin)
{
    ChannelFacts facts;
    facts.Found = pin != nullptr && pin->GetChannelEntry(&facts.Entry);
    return facts;
}

// Without a channel the value is treated as unitless with exponent 0, so the dialog can still show
// and edit it.
DisplayUnits UnitsOf(const ChannelFacts& facts)
{
    if (!facts.Found)
        return DisplayUnits(dtUnitless, 0, 0, -1);
    return DisplayUnits(facts.Entry.DataType, facts.Entry.Units, facts.Entry.DecimalExponent, -1);
}

} // namespace

// The units are built from the parameter and not from m_pin, so they do not depend on the order in
// which the members are declared.
TFormKVRPinSettings::TFormKVRPinSettings(QWidget* owner, IInputPin* pin)
    : QDialog(owner), m_pin(pin), m_units(UnitsOf(LookUp(pin)))
{
    const ChannelFacts facts = LookUp(pin);
    setObjectName(QStringLiteral("FormKVRPinSettings"));
    setWindowTitle(QStringLiteral("Pin Settings"));

    GroupBoxPinSettings = new QGroupBox(this);
    GroupBoxPinSettings->setObjectName(QStringLiteral("GroupBoxPinSettings"));
    // The name sits in a fixed-size field, hence the explicit size passed along with it. With no
    // channel the title carries the notice, while the edit field stays usable.
    GroupBoxPinSettings->setTitle(facts.Found ? AnsiToUnicode(FixedFieldText(facts.Entry.Name,
                                                                             CHANNEL_LIST_ENTRY::kNameSize))
                                              : QStringLiteral("Channel Not Found"));
    LabelChanDefault = new QLabel(QStringLiteral("&Channel Default :"), GroupBoxPinSettings);
    LabelChanDefault->setObjectName(QStringLiteral("LabelChanDefault"));
    EditChanDefault = new QLineEdit(GroupBoxPinSettings);
    EditChanDefault->setObjectName(QStringLiteral("EditChanDefault"));
    EditChanDefault->setFixedWidth(90);
    LabelChanDefault->setBuddy(EditChanDefault);
    LabelUnits = new QLabel(GroupBoxPinSettings);
    LabelUnits->setObjectName(QStringLiteral("LabelUnits"));
    LabelUnits->setMinimumWidth(50);
    auto* row = new QHBoxLayout(GroupBoxPinSettings);
    row->addWidget(LabelChanDefault);
    row->addWidget(EditChanDefault);
    row->addWidget(LabelUnits);
    row->addStretch(1);

    ButtonOK = new TStdButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new TStdButton(QStringLiteral("Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxPinSettings);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpContext); });

    // Without a pin the field starts from a raw value of 0.
    const std::int16_t value = pin ? pin->GetChannelDefault() : 0;
    EditChanDefault->setText(AnsiToUnicode(m_units.Raw16ToText(value, false)));
    LabelUnits->setText(AnsiToUnicode(m_units.GetAbbreviation()));
}

void TFormKVRPinSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormKVRPinSettings::ButtonOKClick()
{
    // A refused text leaves the dialog open and the pin unchanged. This has to come before
    // TextToRaw16, whose result is stored without a further check.
    if (!ValidateUnitsShortEdit(EditChanDefault, kLowestDefault, kHighestDefault, QStringLiteral("Channel Default"),
                                this, m_units, true, false))
        return;
    // Uses the same m_units that produced the initial text, so the number is read on the scale it
    // was shown in. Without a pin, OK still validates and closes but stores nothing.
    if (m_pin)
        m_pin->SetChannelDefault(m_units.TextToRaw16(UnicodeToAnsi(EditChanDefault->text())));
    accept();
}
