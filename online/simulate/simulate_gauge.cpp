/*
 * Holds what gauges that send a value to a channel have in common: the controller link, the input
 * value and the conditions for sending. SendInputValue passes the value on unless m_updating is
 * set, input is disabled or there is no controller. ChannelChanged caches the constant found for
 * the channel, so it has to run again after a change of controller or channel. A display update
 * ends through a posted message, which the event override turns into a cleared m_updating.
 */
#include "online/simulate/simulate_gauge.h"

#include "app/controls/window_message.h"
#include "app/dialogs/dialog_seam.h"
#include "online/simulate/form_simulate_value.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/remote_controller.h"

#include <QDialog>

TSimulateGauge::TSimulateGauge(QWidget* owner, RemoteController* controller, std::shared_ptr<const TelemetrySlotIds> slotIds)
    : TTelemetryGauge(owner, slotIds), m_controller(controller)
{
    hide();
    resize(120, 80);
}

void TSimulateGauge::SetRemoteController(RemoteController* controller)
{
    m_controller = controller;
    // The cached constant came from the previous controller, so it is looked up again, or reset to
    // null when there is no controller now.
    ChannelChanged();
}

void TSimulateGauge::SetRemoteControlOnly(bool value)
{
    if (value == m_remoteControlOnly)
        return;
    m_remoteControlOnly = value;
    Modified = true;
}

void TSimulateGauge::ChannelChanged()
{
    // Null when the channel is not found or no controller is set, so users of m_constant must test
    // it.
    m_constant = GetChannelFound() && m_controller != nullptr ? m_controller->FindConstant(GetChannelId()) : nullptr;
}

void TSimulateGauge::SetValue(std::uint32_t, std::int32_t value, std::int32_t)
{
    ShowDeviceValue(value);
}

bool TSimulateGauge::HasValidValue() const
{
    // Disabled input makes the value invalid, which also keeps RunOptionsDialog from opening its
    // dialog.
    return m_inputEnabled && TTelemetryGauge::HasValidValue();
}

void TSimulateGauge::SetCaption(const std::string& caption)
{
    if (caption == GetCaption())
        return;
    TTelemetryGauge::SetCaption(caption);
    Modified = true;
    // A new caption can change the layout as well as the text, so the geometry is invalidated
    // before the repaint is requested.
    GeometryValid = false;
    update();
}

void TSimulateGauge::SendInputValue()
{
    if (m_updating || !m_inputEnabled || m_controller == nullptr)
        return;
    m_controller->SetChannelValue(GetChannelId(), m_inputValue);
}

void TSimulateGauge::SetInputEnabled(bool value)
{
    ChangeProperty(m_inputEnabled, value, true);
}

void TSimulateGauge::EndDisplayUpdate()
{
    // Posted and not cleared on the spot: m_updating drops only when the event loop delivers the
    // message, so sending stays blocked until then. The first 0 is the WParam that event reads as
    // off.
    PostWindowMessage(this, WM_END_DISPLAY_UPDATE, 0, 0);
}

bool TSimulateGauge::event(QEvent* event)
{
    if (static_cast<int>(event->type()) == WM_END_DISPLAY_UPDATE) {
        m_updating = static_cast<TWindowMessage*>(event)->WParam != 0;
        return true;
    }
    return TTelemetryGauge::event(event);
}

void TSimulateGauge::EnterValue()
{
    TFormSimulateValue dialog(this);
    const DisplayUnits& units = GetChannelUnits();
    dialog.ChannelName = FixedFieldText(GetChannelInfo().Name, CHANNEL_LIST_ENTRY::kNameSize);
    dialog.ChannelAbbreviation = FixedFieldText(GetChannelInfo().Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    dialog.ValueText = units.Raw16ToText(static_cast<std::int16_t>(m_inputValue), false);
    dialog.Units = units;
    dialog.PopulateForm();
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    try {
        // If the conversion throws, the assignment does not happen: the former input value stays
        // and nothing is sent.
        m_inputValue = units.TextToRaw16(dialog.ValueText);
    } catch (const std::exception&) {
        return;
    }
    // The entered value is already stored at this point; the checks in SendInputValue can still
    // keep it from being written to the channel.
    SendInputValue();
}

bool TSimulateGauge::RunOptionsDialog(QDialog& dialog)
{
    // Without a valid value no dialog opens, and the caller gets the refresh flag as it stands.
    // Otherwise the flag is overwritten with the dialog's outcome, so Cancel clears it.
    if (!HasValidValue())
        return GetRefreshPendingFlag();
    const bool ok = ExecDialog(dialog) == QDialog::Accepted;
    SetRefreshPendingFlag(ok);
    return ok;
}

void TSimulateGauge::DrawGauge(TGaugeCanvas& canvas)
{
    if (m_captionRect.isEmpty())
        return;
    canvas.DrawText(m_captionRect, AnsiToUnicode(GetCaption()), DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Returned by value, so a caller can append rows of its own without affecting other callers.
std::vector<CStreamProperty> TSimulateGauge::SimulateStreamRows()
{
    using Self = TSimulateGauge;
    std::vector<CStreamProperty> rows;
    rows.push_back(TextProperty<Self>(
                       "Caption", [](const Self& g) { return g.GetCaption(); },
                       [](Self& g, const std::string& v) { g.SetCaption(v); })
                       .StoredWhen([](const QObject& o) { return static_cast<const Self&>(o).IsCaptionStored(); }));
    rows.push_back(BooleanProperty<Self>(
                       "RemoteControlOnly", [](const Self& g) { return g.GetRemoteControlOnly(); },
                       [](Self& g, bool v) { g.SetRemoteControlOnly(v); })
                       .WithDefault(CPropertyValue::Of(0))
                       .WithInitial(CPropertyValue::Of(1)));
    return rows;
}
