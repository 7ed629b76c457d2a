/*
 * Lets the user pick a channel, enter a value in that channel's units and write a caption, then
 * stores all three in the button together. The working choice lives in m_channel and m_units;
 * ShowChannel rebuilds the units, their label and the value text whenever the channel changes, and
 * empty m_units means there is no usable channel. Values are raw 16-bit numbers in the button and
 * text in the field, converted both ways through m_units. The entry is checked when focus leaves
 * the field and again on OK.
 */
#include "online/simulate/form_remote_control_button_options.h"

#include "app/channels/channel_select_dialog.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "online/simulate/channel_field.h"
#include "online/simulate/remote_control_button.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/remote_controller.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormRemoteControlButtonOptions::TFormRemoteControlButtonOptions(TRemoteControlButton* button, QWidget* owner,
                                                                 RemoteController* controller)
    : QDialog(owner), m_button(button), m_controller(controller), m_channel(button->GetChannelId())
{
    setObjectName(QStringLiteral("TFormRemoteControlButtonOptions"));
    setWindowTitle(QStringLiteral("Constant Button Options"));

    auto* channelGroup = new QGroupBox(QStringLiteral("Channel"), this);
    EditChannel = MakeConstantChannelField("EditChannel", channelGroup,
                                           [this](const QString& typed) { ButtonSelectChannelClick(typed); });
    ButtonSelectChannel = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelectChannel", channelGroup);
    EditValueToSet = new TStdEdit(channelGroup);
    EditValueToSet->setObjectName(QStringLiteral("EditValueToSet"));
    LabelValueToSetUnits = new QLabel(channelGroup);
    LabelValueToSetUnits->setObjectName(QStringLiteral("LabelValueToSetUnits"));
    auto* channelLabel = new QLabel(QStringLiteral("Channel to set :"), channelGroup);
    auto* valueLabel = new QLabel(QStringLiteral("&Value to set :"), channelGroup);
    valueLabel->setBuddy(EditValueToSet);
    auto* channelGrid = new QGridLayout(channelGroup);
    channelGrid->addWidget(channelLabel, 0, 0);
    channelGrid->addWidget(EditChannel, 0, 1);
    channelGrid->addWidget(ButtonSelectChannel, 0, 2);
    channelGrid->addWidget(valueLabel, 1, 0);
    channelGrid->addWidget(EditValueToSet, 1, 1);
    channelGrid->addWidget(LabelValueToSetUnits, 1, 2);

    auto* textGroup = new QGroupBox(QStringLiteral("Text"), this);
    MemoButtonText = new TStdMemo(textGroup);
    MemoButtonText->setObjectName(QStringLiteral("MemoButtonText"));
    MemoButtonText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoButtonText->setFixedHeight(70);
    auto* textLabel = new QLabel(QStringLiteral("Button &Text :"), textGroup);
    textLabel->setBuddy(MemoButtonText);
    auto* textLayout = new QVBoxLayout(textGroup);
    textLayout->addWidget(textLabel);
    textLayout->addWidget(MemoButtonText);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    ButtonHelp->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(channelGroup);
    layout->addWidget(textGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonSelectChannel, &QPushButton::clicked, this, [this] { ButtonSelectChannelClick(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // Routes the field's focus events through eventFilter, which is where the check on leaving the
    // field starts.
    EditValueToSet->installEventFilter(this);

    MemoButtonText->setPlainText(AnsiToUnicode(button->GetButtonText()));
    // Must run before the button's own value is shown: it sets m_units, and with a controller it
    // also fills the field with the channel's present constant value, which the stored value then
    // replaces.
    ShowChannel();
    if (m_units)
        EditValueToSet->setText(AnsiToUnicode(m_units->Raw16ToText(button->GetValueToSet(), true)));
}

// Brings the units, their label and the value text in line with m_channel. The units are dropped
// first, so an early return leaves m_units empty and OK then refuses to proceed.
void TFormRemoteControlButtonOptions::ShowChannel()
{
    SetControlChannelName(EditChannel, m_channel);
    m_units.reset();
    const ChannelList* channels = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    // An id of zero or below, no master list, or an id the list does not hold all count as no
    // usable channel.
    if (m_channel <= 0 || channels == nullptr || !channels->TryGetChannel(m_channel, entry)) {
        LabelValueToSetUnits->clear();
        EditValueToSet->clear();
        return;
    }
    m_units = DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
    LabelValueToSetUnits->setText(AnsiToUnicode(m_units->GetBracketedAbbreviation(true)));
    if (m_controller != nullptr)
        EditValueToSet->setText(AnsiToUnicode(m_units->Raw16ToText(m_controller->GetConstantValue(m_channel), true)));
}

// Changes m_channel and refreshes the fields when a channel is picked; the button itself is not
// touched until OK. With a controller the picker is given the set of constant channels, without
// one the general channel selection runs.
void TFormRemoteControlButtonOptions::ButtonSelectChannelClick(const QString& searchText)
{
    if (m_controller != nullptr) {
        IdentSet constants;
        m_controller->CollectConstantChannels(constants);
        TFormChannelSelect picker(this, CurrentChannelListFiler(), false, constants, true, m_channel);
        picker.ButtonHelp->hide();
        picker.SearchFor(searchText);
        // Cancelling, or accepting with id 0, keeps the earlier channel together with the value
        // already typed.
        if (ExecDialog(picker) == QDialog::Accepted && picker.GetSelectedChannel() != 0) {
            m_channel = picker.GetSelectedChannel();
            ShowChannel();
        }
        return;
    }
    // The selection works on a copy, so m_channel changes only when SelectChannel reports success.
    std::int16_t channel = m_channel;
    if (SelectChannel(this, channel, nullptr)) {
        m_channel = channel;
        ShowChannel();
    }
}

// Dereferences m_units, so callers must first make sure it is set, as ValidateOnExit and
// ButtonOkClick do. The limits span a signed 16-bit number.
bool TFormRemoteControlButtonOptions::ValidateValue()
{
    return ValidateUnitsShortEdit(EditValueToSet, -32768, 32767, QStringLiteral("value to set"), this, *m_units, true,
                                  true);
}

// An empty field may be left without complaint, so the user can move on to another control first;
// OK still runs the check on it.
void TFormRemoteControlButtonOptions::ValidateOnExit()
{
    if (m_units && !EditValueToSet->text().isEmpty())
        ValidateValue();
}

void TFormRemoteControlButtonOptions::ButtonOkClick()
{
    // Puts the dialog result back to 0, the same value as Rejected, so the early returns below
    // cannot leave an accepted result behind.
    setResult(0);
    if (!m_units) {
        ShowMessageBox(QStringLiteral("You should select a channel to proceed."), windowTitle(),
                       MB_OK | MB_ICONINFORMATION);
        ButtonSelectChannel->setFocus();
        return;
    }
    // Everything that can refuse comes before the first setter, so a rejected entry leaves the
    // button's channel, text and value as they were.
    if (!ValidateValue())
        return;
    m_button->SetChannelId(m_channel);
    m_button->SetButtonText(UnicodeToAnsi(MemoButtonText->toPlainText()));
    m_button->SetValueToSet(m_units->TextToRaw16(UnicodeToAnsi(EditValueToSet->text())));
    accept();
}

void TFormRemoteControlButtonOptions::ButtonHelpClick()
{
    // The button stays hidden: the dialog has no page of its own.
}

void TFormRemoteControlButtonOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormRemoteControlButtonOptions::FormShow()
{
    CenterFormOnOwner(this);
}

// Checks the value as focus leaves the field, but not when another window or a popup takes the
// focus, nor when it moves to Cancel, so the dialog can be abandoned with a bad entry. The new
// focus widget is already known when FocusOut arrives. The event still goes on to the base class,
// so the field handles its own focus loss.
bool TFormRemoteControlButtonOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditValueToSet && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && QApplication::focusWidget() != ButtonCancel)
            ValidateOnExit();
    }
    return QDialog::eventFilter(watched, event);
}
