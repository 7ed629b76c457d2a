/*
 * Lets the user pick a constant channel and give its initial value, then hands both back through
 * the caller's entry. All editing happens on the copy m_working; ButtonOkClick writes it to the
 * entry only after the channel and the value have passed their checks. ShowChannel derives m_units
 * from the chosen channel, and those units decide whether the value field is open, how its text is
 * converted and whether OK can succeed. Identifier changes made on the way sit between
 * BeginIdentChanges in FormCreate and the commit or discard in FormClose.
 */
#include "online/simulate/form_remote_control_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "channels/dictionary/channel_list.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "online/simulate/channel_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The entry is copied at once but written again only on OK, so it must outlive the dialog.
TFormRemoteControlDetail::TFormRemoteControlDetail(CONSTANT_CHANNEL* entry, QWidget* owner, CDeviceConfig* config,
                                                   bool addMode)
    : TSetupDialog(owner), m_entry(entry), m_working(*entry), m_config(config)
{
    HelpContext = 1008;
    setObjectName(QStringLiteral("TFormRemoteControlDetail"));
    setWindowTitle(addMode ? QStringLiteral("Add Constant Channel") : QStringLiteral("Change Constant Channel"));

    auto* group = new QGroupBox(QStringLiteral("Constant Channel details"), this);
    EditChannel = MakeConstantChannelField("EditChannel", group,
                                           [this](const QString& typed) { ButtonSelectChannelClick(typed); });
    ButtonSelectChannel = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectChannel", group);
    EditInitialValue = new QLineEdit(group);
    EditInitialValue->setObjectName(QStringLiteral("EditInitialValue"));
    LabelInitialValueUnits = new QLabel(group);
    LabelInitialValueUnits->setObjectName(QStringLiteral("LabelInitialValueUnits"));
    auto* channelLabel = new QLabel(QStringLiteral("&Channel :"), group);
    channelLabel->setBuddy(ButtonSelectChannel);
    auto* valueLabel = new QLabel(QStringLiteral("&Initial Value :"), group);
    valueLabel->setBuddy(EditInitialValue);
    auto* grid = new QGridLayout(group);
    grid->addWidget(channelLabel, 0, 0);
    grid->addWidget(EditChannel, 0, 1);
    grid->addWidget(ButtonSelectChannel, 0, 2);
    grid->addWidget(valueLabel, 1, 0);
    grid->addWidget(EditInitialValue, 1, 1);
    grid->addWidget(LabelInitialValueUnits, 1, 2);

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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonSelectChannel, &QPushButton::clicked, this, [this] { ButtonSelectChannelClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    EditInitialValue->installEventFilter(this);

    // Comes last because it fills the widgets created above.
    FormCreate();
}

// Opens the level of identifier changes that FormClose ends; ButtonSelectChannelClick relies on it
// being open.
void TFormRemoteControlDetail::FormCreate()
{
    if (m_config != nullptr)
        m_config->BeginIdentChanges();
    ShowChannel();
    // Must follow ShowChannel: with no earlier units it has just put "0" into the field, which the
    // stored value now replaces.
    if (m_units)
        EditInitialValue->setText(QString::fromStdString(m_units->Raw16ToText(m_working.InitialValue, true)));
}

// Looks up the units of the working channel and adapts the value field to them. Without a
// configuration, with id 0 or with an id missing from the channel list there are no units, so the
// field is disabled and OK is refused.
void TFormRemoteControlDetail::ShowChannel()
{
    ShowChannelName(m_config, EditChannel, m_working.ChannelId);
    const std::optional<DisplayUnits> previous = m_units;
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    if (m_working.ChannelId != 0 && channels != nullptr && channels->HasChannel(m_working.ChannelId))
        m_units = channels->GetDisplayUnits(m_working.ChannelId);
    else
        m_units.reset();
    if (m_units) {
        // A typed value survives a change of channel only if both have equal units; under other
        // units the same text would mean another raw value, so it restarts at 0.
        if (!previous || !(*m_units == *previous))
            EditInitialValue->setText(QStringLiteral("0"));
        EditInitialValue->setEnabled(true);
        LabelInitialValueUnits->setText(QString::fromStdString(m_units->GetBracketedAbbreviation(true)));
    } else {
        EditInitialValue->setEnabled(false);
        LabelInitialValueUnits->clear();
    }
}

// Runs the picker on a copy of the id, so m_working changes only when a different channel was
// really picked.
void TFormRemoteControlDetail::ButtonSelectChannelClick(const QString& searchText)
{
    std::int16_t id = m_working.ChannelId;
    bool edited = false;
    const bool picked = PickChannelConfirm(this, id, -1, 0, m_config, &edited, searchText);
    if (picked && id != m_working.ChannelId) {
        // The old identifier is exchanged for the new one within the level opened by FormCreate,
        // so Cancel undoes it.
        if (m_config != nullptr) {
            m_config->RemoveIdent(m_working.ChannelId);
            m_config->AddIdent(id);
        }
        m_working.ChannelId = id;
        ShowChannel();
    } else if (edited) {
        // The channel stayed the same, but its settings were edited and its name may be a new one.
        ShowChannelName(m_config, EditChannel, m_working.ChannelId);
    }
    // Kept whether or not a channel was picked, since the edits were made to the channel settings
    // and not to this entry.
    if (edited)
        m_settingsEdited = true;
}

// A disabled field has nothing to check and counts as valid. The limits are those of the signed
// 16-bit raw value, not of the displayed number.
bool TFormRemoteControlDetail::ValidateInitialValue()
{
    if (!EditInitialValue->isEnabled() || !m_units)
        return true;
    return ValidateUnitsShortEdit(EditInitialValue, -32768, 32767, QStringLiteral("initial value"), this, *m_units,
                                  true, true);
}

void TFormRemoteControlDetail::ValidateOnExit()
{
    ValidateInitialValue();
}

bool TFormRemoteControlDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditInitialValue && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus (a message box among them) is no leaving.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != ButtonCancel)
            ValidateOnExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormRemoteControlDetail::ButtonOkClick()
{
    // Tested before the value, because the conversion below dereferences m_units.
    if (m_working.ChannelId <= 0 || !m_units) {
        ShowMessageBox(QStringLiteral("You must select a Constant Channel."), windowTitle(), MB_OK | MB_ICONINFORMATION);
        ButtonSelectChannel->setFocus();
        return;
    }
    if (!ValidateInitialValue())
        return;
    m_working.InitialValue = m_units->TextToRaw16(EditInitialValue->text().toStdString());
    *m_entry = m_working;
    accept();
}

// Ends the level from FormCreate, by commit or by discard, so the two calls stay paired.
void TFormRemoteControlDetail::FormClose(bool ok)
{
    if (m_config != nullptr) {
        if (ok)
            m_config->CommitIdentChanges();
        else
            m_config->DiscardIdentChanges();
    }
}
