// The pane's side of the window's live session: the samples handed to the
// views, the refresh requests and the configuration reload.
#include "online/simulate/live_channels_pane.h"

#include "online/simulate/simulation_window.h"
#include "online/simulate/simulate_device.h"
#include "online/windows/start_on_show_dialog.h"
#include "platform/registry.h"

#include "app/controls/status_bar.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/tree/config_tree_base.h"
#include "device/device_config.h"
#include "online/simulate/form_remote_control_channel.h"
#include "online/simulate/simulate_comms_exception_handler.h"
#include "online/simulate/simulate_gauge_button.h"
#include "online/simulate/simulate_remote_controller.h"
#include "platform/exception.h"
#include "telemetry/gauges/form_gauges.h"
#include "workflow/transfer_support.h"

#include <algorithm>
#include <utility>
#include <map>


// Ties the session's signals to the pane. m_gauges must exist by now, since it is the receiver of
// the last connection, and that connection ends when it is destroyed.
void TLiveChannelsPane::WireSession()
{
    m_session->SetHandlerMaker([this] { return std::make_unique<CSimulateCommsExceptionHandler>(this); });
    connect(m_session, &CLiveSession::SlotsChanged, this, [this](std::shared_ptr<const TelemetrySlotIds> ids) {
        m_slotIds = std::move(ids);
        // Forgetting who has seen the slots makes ShowSlotsOn hand the new ids to each view before
        // its next sample. The remote control dialog is not in that list, so it is told directly.
        m_slotsShown.clear();
        if (m_remoteControlChannel)
            m_remoteControlChannel->ShowSlots(m_slotIds);
    });
    connect(m_session, &CLiveSession::Sampled, this,
            [this](std::shared_ptr<const TelemetryValueStore> sample) { ShowSample(*sample); });
    connect(m_session, &CLiveSession::Lost, this, [this](const QString& reason) { ShowStatus(0, reason); });
    connect(m_session, &CLiveSession::Resumed, this, [this] { ShowStatus(0, QStringLiteral("Connection OK")); });
    // The two resync signals work as a pair: the simulated values are collected at the start and
    // applied again at the end. After that the simulate gauges on the current and common panes are
    // set to what the value store holds.
    connect(m_session, &CLiveSession::ResyncBegins, this, [this] { m_host.CollectSimulatedValues(); });
    connect(m_session, &CLiveSession::ResyncEnds, this, [this] {
        m_host.ReapplySimulatedValues();
        m_gauges->ForEachSimulateGauge([](TSimulateGauge* gauge, std::int32_t value) { gauge->SetInputValue(value); });
    });
    connect(m_session, &CLiveSession::PassEnded, this, &TLiveChannelsPane::PostRefresh);
    connect(m_session, &CLiveSession::ReloadNeeded, this, &TLiveChannelsPane::ReloadConfiguration);
    connect(m_session, &CLiveSession::BeaconsActive, m_gauges.get(), &TLiveGaugeMaker::SetBeaconsActive);
}

// Everything that refers to the configuration lets go of it first; only then are the tree and the
// configuration destroyed. ReloadConfiguration calls this once the new configuration has been
// read.
void TLiveChannelsPane::ReleaseConfiguration()
{
    SetChannelListFiler(nullptr);
    // The gauges keep the controller; it must not keep the configuration.
    if (m_remoteController)
        m_remoteController->SetConfiguration(nullptr);
    // The picker reads the configuration's dictionary and tree whenever it
    // paints: it goes with them.
    DropChannelPicker();
    m_canSimulate.clear();
    m_tree.reset();
    m_config.reset();
    // Every view takes the slots again with the next sample.
    m_slotsShown.clear();
}

void TLiveChannelsPane::ShowSlotsOn(QObject* object, ILiveView& view)
{
    // The list holds QPointers, which turn null when their object is destroyed. A new view created
    // at the address of an old one is therefore not mistaken for it and still gets the slot ids.
    const bool shown = std::any_of(m_slotsShown.begin(), m_slotsShown.end(),
                                   [object](const QPointer<QObject>& known) { return known.data() == object; });
    if (shown)
        return;
    view.ShowSlots(m_slotIds);
    m_slotsShown.emplace_back(object);
}

void TLiveChannelsPane::ShowSample(const TelemetryValueStore& sample)
{
    // The current pane and the common pane; the others catch up when shown.
    const std::pair<QObject*, ILiveView*> hearing[] = {{m_currentPane, m_currentView}, {m_commonPane, m_commonPane}};
    for (const auto& [object, view] : hearing) {
        // Either place may be empty: there may be no current view or no common pane.
        if (view == nullptr)
            continue;
        // The ids go first, so that a view knows which slot holds which channel before it is given
        // values.
        ShowSlotsOn(object, *view);
        view->ShowSample(sample);
    }
    if (m_remoteControlChannel)
        m_remoteControlChannel->ShowSample(sample);
}

void TLiveChannelsPane::PostRefresh(std::uint32_t tick)
{
    // At most one refresh is normally outstanding: the flag is set here or in RequestRefresh and
    // cleared by HandleRefreshMessage.
    if (!m_refreshPosted) {
        emit RefreshRequested();
        m_refreshPosted = true;
    } else if (m_lastRefreshTick != 0 && static_cast<std::uint32_t>(tick - m_lastRefreshTick) > 1000) {
        // A refresh is asked for again when the last one was handled more than 1000 ticks ago; 0
        // means none has been handled yet. The unsigned difference holds when the counter wraps:
        // from 4294967000 to 800 it is 1096, so the request is repeated.
        emit RefreshRequested();
    }
}

void TLiveChannelsPane::RequestRefresh()
{
    if (m_refreshPosted)
        return;
    emit RefreshRequested();
    m_refreshPosted = true;
}

void TLiveChannelsPane::HandleRefreshMessage()
{
    // The flag is cleared before the host does its work, so a request that arises during
    // PeriodicRefresh is posted and not swallowed.
    m_refreshPosted = false;
    m_lastRefreshTick = TickNow();
    m_host.PeriodicRefresh();
}

void TLiveChannelsPane::ReloadConfiguration()
{
    try {
        // The views keep the configuration they show while the new one is
        // read: the read's progress window lets them paint meanwhile.
        std::unique_ptr<CDeviceConfig> read = ReadLoggerConfiguration();
        // Reading has succeeded at this point. Had it thrown, the old configuration would still be
        // in place while the pane waits to be closed.
        ReleaseConfiguration();
        m_config = std::move(read);
        ReadDeviceConfiguration();
        // The exchange comes first in the condition, so the wish for a check is used up even when
        // one is already pending. That keeps a later reload from asking again.
        if (std::exchange(m_checkAfterReload, false) && !m_checkPending) {
            m_checkPending = true;
            emit ConfigurationCheckRequested();
        }
    } catch (const std::exception& e) {
        // EAbort ends the reload without a message. Other exceptions put their text in the status
        // bar, and an Exception supplies its own Message().
        if (!dynamic_cast<const EAbort*>(&e)) {
            if (const auto* exception = dynamic_cast<const Exception*>(&e))
                ShowStatus(0, exception->Message());
            else
                ShowStatus(0, QString::fromUtf8(e.what()));
        }
        // Reached after each caught exception, EAbort included: the window does not go on after a
        // failed reload.
        PostCloseRequest();
    }
}

void TLiveChannelsPane::SetSimulationMode(bool on)
{
    // The mode word goes in ahead of the switch, so the session already has it when simulation is
    // turned on. Only its low 16 bits are passed.
    m_session->SetModeWord(static_cast<std::uint16_t>(m_modeWord));
    m_session->SetSimulation(on);
}
