/*
 * Handles the channel choice and the label shared by the simulating gauges' options dialogs. The
 * select button or a double click on the channel field opens a picker, and ShowChannel then takes
 * over the result, resets the label to the default text and calls the ChannelShown hook.
 * m_shownChannel tells a new channel from the one on display, and m_labelFollows records whether
 * the label still equals the default text.
 */
#include "online/simulate/form_simulate_gauge_options.h"

#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "online/simulate/simulate_gauge.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/remote_controller.h"

#include <QEvent>
#include <QHBoxLayout>

TFormSimulateGaugeOptions::TFormSimulateGaugeOptions(TSimulateGauge& gauge, const QString& caption, QWidget* owner)
    : TFormChannelGaugeOptions(gauge, caption, nullptr, owner), m_simulate(gauge)
{
    // Equal to the initial m_shownChannel, so the first ShowChannel with a nonzero channel counts
    // as a change.
    m_channel = 0;
    connect(EditLabel, &QLineEdit::textChanged, this, &TFormSimulateGaugeOptions::EditLabelChange);
    // Drops every connection of this signal, so that a click runs only the handler connected next.
    // In the reverse order the new connection would be removed as well.
    disconnect(ButtonSelectChannel, &QPushButton::clicked, nullptr, nullptr);
    connect(ButtonSelectChannel, &QPushButton::clicked, this, &TFormSimulateGaugeOptions::ButtonSelectChannelClick);
}

void TFormSimulateGaugeOptions::ButtonSelectChannelClick()
{
    std::int16_t channel = m_channel;
    bool chosen = false;
    bool edited = false;
    if (RemoteControlChoice()) {
        IdentSet constants;
        m_simulate.GetRemoteController()->CollectConstantChannels(constants);
        TFormChannelSelect picker(this, static_cast<CDeviceConfig*>(nullptr), false, constants, true, m_channel);
        if (ExecDialog(picker) == QDialog::Accepted && picker.GetSelectedChannel() != 0) {
            channel = picker.GetSelectedChannel();
            chosen = true;
        }
        // Read even after a cancel, since the dictionary can have been edited without a channel
        // being picked.
        edited = picker.ChannelsEdited;
    } else {
        chosen = SelectChannel(this, channel, &edited);
    }
    // A chosen channel takes precedence; the re-read is needed only when an edit may have changed
    // the channel already shown.
    if (chosen)
        ShowChannel(channel);
    else if (edited)
        UpdateChannel();
}

bool TFormSimulateGaugeOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditChannel && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectChannelClick();
        // Returning true stops the double click here, so the edit field does not also act on it.
        return true;
    }
    return TFormChannelGaugeOptions::eventFilter(watched, event);
}

void TFormSimulateGaugeOptions::ShowChannel(std::int16_t channel)
{
    if (channel != m_shownChannel) {
        m_shownChannel = channel;
        m_channel = channel;
        if (ShowChannelName() && channel > 0) {
            EditLabel->setText(AnsiToUnicode(DefaultLabelText()));
            // Set explicitly because setText emits no textChanged when the text is the same, and
            // EditLabelChange would then not run.
            m_labelFollows = true;
            ChannelShown();
        }
    }
    if (!m_channelFound)
        EditChannel->clear();
}

void TFormSimulateGaugeOptions::UpdateChannel()
{
    // After an edit of the dictionary with no channel chosen, the channel
    // shown is read again.
    const std::int16_t channel = m_channel;
    // Clearing the shown channel gets past the comparison in ShowChannel. For channel 57, 57
    // differs from 0 and its name is looked up again; for channel 0 nothing is re-read.
    m_shownChannel = 0;
    m_channel = 0;
    ShowChannel(channel);
}

void TFormSimulateGaugeOptions::EditLabelChange()
{
    // Compared in the ANSI form that DefaultLabelText returns. Typing the default text by hand
    // makes the label follow the channel again.
    m_labelFollows = UnicodeToAnsi(EditLabel->text()) == DefaultLabelText();
}

void TFormSimulateGaugeOptions::FillLabel()
{
    EditLabel->setText(AnsiToUnicode(m_simulate.GetCaption()));
    // Needed when the caption equals the text already in the field, for instance when both are
    // empty, as no change signal comes then.
    EditLabelChange();
}

bool TFormSimulateGaugeOptions::RemoteControlChoice() const
{
    return m_simulate.GetRemoteControlOnly() && m_simulate.GetRemoteController() != nullptr;
}

bool TFormSimulateGaugeOptions::ValidateFields(QLineEdit*)
{
    return true;
}

bool TFormSimulateGaugeOptions::CheckChannel()
{
    if (!m_channelFound)
        return RefuseWithoutChannel();
    // The window may already simulate the channel elsewhere.
    for (QWidget* parent = m_simulate.parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        // Only the nearest enclosing TFormGauges is asked. The channel is accepted if there is
        // none or if it has no query set; a duplicate brings the channel page forward and refuses.
        if (auto* window = qobject_cast<TFormGauges*>(parent)) {
            if (window->OnQueryChannelExists && window->OnQueryChannelExists(m_channel)) {
                PageControl1->setCurrentWidget(TabSheetChannel);
                return false;
            }
            break;
        }
    }
    return true;
}

QWidget* TFormSimulateGaugeOptions::IndicatorRow(QWidget* parent, const QString& caption, TColor colour)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelIndicatorColor = ColourChoice(row, "ButtonIndicatorColor", caption, "PanelIndicatorColor", colour);
    // The button is made along with the colour panel and reached through it, so ColourChoice must
    // run before the layout is filled.
    ButtonIndicatorColor = PanelIndicatorColor->Button;
    layout->addWidget(ButtonIndicatorColor);
    layout->addWidget(PanelIndicatorColor);
    layout->addStretch(1);
    return row;
}
