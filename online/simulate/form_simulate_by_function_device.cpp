// The device side of the simulation window: the update timer's read of every
// live value, the simulation switch, simulated values and beacon commands.
#include "online/simulate/form_simulate_by_function.h"

#include "app/controls/status_bar.h"
#include "app/controls/window_message.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/tree/config_tree_base.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "device/device_config.h"
#include "foundation/device_family.h"
#include "online/simulate/form_remote_control_channel.h"
#include "online/simulate/simulate_comms_exception_handler.h"
#include "online/simulate/simulate_gauge_button.h"
#include "online/simulate/simulate_remote_controller.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/warning_messages.h"
#include "workflow/transfer_support.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

// Name of the dynamic Qt property that carries the tag, so a receiver needs no member of its own
// for it.
constexpr char kTagProperty[] = "Tag";

// The receivers of 5028 take a new slot table only while their Tag is 0.
int ReceiverTag(const QObject* receiver)
{
    // A property that was never set converts to 0, so a new receiver counts as still waiting for
    // its slot table.
    return receiver ? receiver->property(kTagProperty).toInt() : 0;
}

void SetReceiverTag(QObject* receiver, int tag)
{
    if (receiver)
        receiver->setProperty(kTagProperty, tag);
}

// The simulated value of each channel, kept while the connection is lost.
std::map<std::int16_t, std::int32_t>& SimulatedValues()
{
    static std::map<std::int16_t, std::int32_t> values;
    return values;
}

QString MessageOf(const std::exception& e)
{
    // The exception type decides where the text comes from: comms errors carry ANSI text, the
    // program's own exceptions a ready message, and anything else is read from what() as UTF-8.
    if (const auto* comms = dynamic_cast<const CCommsException*>(&e))
        return AnsiToUnicode(comms->Text());
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->Message();
    return QString::fromUtf8(e.what());
}

// The value's two 16-bit halves exchanged.
std::int32_t SwapHalves(std::int32_t value)
{
    // Shifting is done on the unsigned form so that a negative value brings in no sign bits. For
    // example, 0x00012345 becomes 0x23450001.
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((bits << 16) | (bits >> 16));
}

} // namespace

CDashComms* TFormSimulateByFunction::GetComms(bool create)
{
    // With create false this only reports an existing comms object and may return null. With
    // create true the caller must be ready for a comms exception.
    if (!m_access.HasComms() && !create)
        return nullptr;
    return &m_access.UncheckedComms();
}

void TFormSimulateByFunction::ReleaseComms()
{
    m_access.Release();
    // A new connection must switch simulation on again, so the flag may not survive the old one.
    m_simulationOn = false;
}

void TFormSimulateByFunction::ReleaseConfiguration()
{
    // The channel list and the remote controller are detached before the tree and the
    // configuration are destroyed, so neither is left pointing at them.
    SetChannelListFiler(nullptr);
    // The gauges keep the controller; it must not keep the configuration.
    if (m_remoteController)
        m_remoteController->SetConfiguration(nullptr);
    m_tree.reset();
    m_config.reset();
    // Resetting the tags makes SendPaneMessages hand each receiver the slot table again after the
    // next configuration is read.
    SetReceiverTag(m_channelGrid.get(), 0);
    for (TFormGauges* pane : PaneWindows())
        SetReceiverTag(pane, 0);
    SetReceiverTag(m_commonPane, 0);
}

int TFormSimulateByFunction::FindChannelSlot(std::int16_t channel) const
{
    // The search is limited by both the slot count and the table size: a count of 5 with a table
    // of 4 entries searches slots 1 to 3. Slot 0 is never returned, the first match wins, and -1
    // means not found.
    const int count = std::min<int>(m_slotCount, static_cast<int>(m_slotTable.size()));
    for (int slot = 1; slot < count; ++slot) {
        if (m_slotTable[static_cast<std::size_t>(slot)] == channel)
            return slot;
    }
    return -1;
}

void TFormSimulateByFunction::UpdateTelemetry()
{
    // Passes never nest. A stopped timer means a device write or another pass is in progress, and
    // m_inTick covers events pumped during the pass.
    if (!Timer->isActive() || m_inTick)
        return;
    Timer->stop();
    m_inTick = true;
    // Turns null if the window is destroyed during the pass, and is tested before members are
    // touched again.
    QPointer<TFormSimulateByFunction> self(this);
    {
        // Events are pumped inside the pass: the window may go meanwhile.
        const DEVICE_FAMILY_INFO* family = m_config ? m_config->GetFamilyInfo() : nullptr;
        if (family) {
            const std::uint32_t tick = m_tickCount ? m_tickCount() : 0;
            const auto count = static_cast<std::size_t>(LiveSlotCount());
            // The buffers are reallocated only when the number of live slots changes.
            if (m_read16.size() != count) {
                m_read16.assign(count, 0);
                m_read32.assign(count, 0);
            }
            // The connection is opened ahead of the read so that a comms failure at this point
            // reaches the handler. The read is still attempted afterwards if the window survives
            // and is not closing.
            CSimulateCommsExceptionHandler handler(this);
            try {
                GetComms(true);
            } catch (const CCommsException& e) {
                handler.HandleCommsError(e);
            } catch (const std::exception&) {
                // The read below reports it.
            }
            if (self && !m_closing) {
                const bool good = ReadLiveValues(handler, self);
                if (self && good) {
                    // The order matters during a resync. The store still holds the simulated
                    // values from before the interruption, so they are collected before
                    // StoreLiveValues overwrites them with the device's, then sent again and shown
                    // in the gauges.
                    if (m_resyncPending)
                        CollectSimulatedValues();
                    StoreLiveValues(tick);
                    if (m_resyncPending) {
                        ReapplySimulatedValues();
                        ForEachSimulateGauge(
                            [](TSimulateGauge* gauge, std::int32_t value) { gauge->SetInputValue(value); });
                        m_resyncPending = false;
                    }
                    SendPaneMessages();
                }
                if (self) {
                    PostRefresh(tick);
                    // Reloading comes last because it releases the comms object and the
                    // configuration the pass has been using.
                    if (m_reloadRequested)
                        ReloadConfiguration();
                }
            }
        }
    }
    // The window is gone, so not even m_inTick may be written.
    if (!self)
        return;
    m_inTick = false;
    if (!m_closing)
        Timer->start();
}

bool TFormSimulateByFunction::ReadLiveValues(CSimulateCommsExceptionHandler& handler,
                                             const QPointer<TFormSimulateByFunction>& self)
{
    // A failed switch is reported inside SetSimulationMode and throws nothing, so the read below
    // goes ahead either way.
    if (!m_simulationOn)
        SetSimulationMode(true);
    try {
        std::fill(m_read16.begin(), m_read16.end(), std::int16_t {0});
        std::fill(m_read32.begin(), m_read32.end(), std::int32_t {0});
        GetComms(true);
        // Both reads return byte counts. With 100 slots, a full pass needs 200 bytes from the
        // first and 400 from the second; anything less rejects the whole sample.
        const int read16 = m_access.Read16(MemoryArea::LiveValues16, 0, m_read16, false);
        const int read32 = m_access.Read32(MemoryArea::LiveValues32, 0, m_read32, false);
        // A comms object busy with another operation moves nothing.
        if (read16 < static_cast<int>(2 * m_read16.size()) || read32 < static_cast<int>(4 * m_read32.size()))
            return false;
        ShowStatus(0, QStringLiteral("Connection OK"));
        return true;
    } catch (const CANHaltException& e) {
        // Unlike the comms error below, a CAN halt keeps the connection and the simulation flag.
        // It only cancels a pending reload, and only if the window outlived the handler.
        ShowStatus(0, AnsiToUnicode(e.Text()));
        handler.Handle(e);
        if (self)
            m_reloadRequested = false;
    } catch (const CCommsException& e) {
        ShowStatus(0, AnsiToUnicode(e.Text()));
        // Both flags are set before the handler runs, because the window may no longer exist when
        // it returns.
        m_simulationOn = false;
        m_resyncPending = true;
        handler.Handle(e);
        if (!self)
            return false;
        // Dropping the comms object makes the next pass open a new one.
        ReleaseComms();
        // Pumping events may destroy the window, so no member is touched from here to the return.
        QApplication::processEvents();
    } catch (const std::exception& e) {
        ShowStatus(0, MessageOf(e));
        m_simulationOn = false;
        m_resyncPending = true;
    }
    return false;
}

void TFormSimulateByFunction::StoreLiveValues(std::uint32_t tick)
{
    // The device may report more slots than the store can hold; the surplus is dropped.
    const int count = std::min<int>(static_cast<int>(m_read16.size()), kTelemetryRealTimeSlots);
    for (int slot = 0; slot < count; ++slot) {
        m_store.Values16[slot] = m_read16[static_cast<std::size_t>(slot)];
        // Read32 has put each value's high word first already.
        m_store.Values32[slot] = m_read32[static_cast<std::size_t>(slot)];
    }
    m_store.SampleTime = tick;
}

void TFormSimulateByFunction::SendPaneMessages()
{
    // Guarded pointers, because handling one message may delete a receiver that is still to be
    // served.
    const QPointer<QObject> current = m_currentPane;
    const QPointer<QObject> common = m_commonPane;
    for (const QPointer<QObject>& receiver : {current, common}) {
        // The slot table goes out once per configuration and ahead of the values, which refer to
        // it. The tag then stops it from being sent on every pass.
        if (receiver && ReceiverTag(receiver) == 0) {
            SendTelemetrySlotIds(receiver, &m_slotIds);
            SetReceiverTag(receiver, 1);
        }
    }
    // The remote control window gets the values but takes no part in the tag scheme.
    const QPointer<QObject> remote = static_cast<QObject*>(m_remoteControlChannel);
    for (const QPointer<QObject>& receiver : {current, common, remote}) {
        if (receiver)
            PostTelemetryValues(receiver, &m_slotIds, &m_store);
    }
}

void TFormSimulateByFunction::PostRefresh(std::uint32_t tick)
{
    // One refresh is normally outstanding at a time. If it has not been handled and more than 1000
    // ticks have passed since the last one that was, another is posted. The unsigned difference
    // survives a clock wrap: from 0xFFFFFF00 to 0x00000200 is 768 ticks, so nothing is posted. A
    // last tick of 0 means there is nothing to measure from.
    if (!m_refreshPosted) {
        PostWindowMessage(this, WM_SIMULATE_REFRESH, 0, 0);
        m_refreshPosted = true;
    } else if (m_lastRefreshTick != 0 && static_cast<std::uint32_t>(tick - m_lastRefreshTick) > 1000) {
        PostWindowMessage(this, WM_SIMULATE_REFRESH, 0, 0);
    }
}

void TFormSimulateByFunction::RequestRefresh()
{
    if (m_refreshPosted)
        return;
    PostWindowMessage(this, WM_SIMULATE_REFRESH, 0, 0);
    m_refreshPosted = true;
}

void TFormSimulateByFunction::HandleRefreshMessage()
{
    // Cleared before the refresh runs, so a request made during it posts a new message instead of
    // being swallowed.
    m_refreshPosted = false;
    m_lastRefreshTick = m_tickCount ? m_tickCount() : 0;
    PeriodicRefresh();
}

void TFormSimulateByFunction::ReloadConfiguration()
{
    // The read pumps events behind its progress window.
    QPointer<TFormSimulateByFunction> self(this);
    try {
        // The old connection and configuration are released first, so the read starts from
        // nothing.
        ReleaseComms();
        ReleaseConfiguration();
        ReadDeviceConfiguration();
        m_reloadRequested = false;
    } catch (const std::exception& e) {
        if (!self)
            return;
        // The request is cleared on failure too, otherwise the next pass would start the reload
        // again.
        m_reloadRequested = false;
        if (!dynamic_cast<const EAbort*>(&e))
            ShowStatus(0, MessageOf(e));
        // Cancelling and failing both close the window, because the old configuration has already
        // been released. Only a real failure shows a message.
        PostCloseRequest();
    }
}

template <class Write>
void TFormSimulateByFunction::WithTimerStopped(Write write)
{
    // The timer restarts only if it was running on entry. A write made inside an update pass or
    // inside another write therefore leaves it stopped, and the outer caller restarts it.
    const bool ran = Timer->isActive();
    Timer->stop();
    write();
    if (ran && !m_closing)
        Timer->start();
}

void TFormSimulateByFunction::RunDeviceWrite(const std::function<void()>& write)
{
    WithTimerStopped(write);
}

void TFormSimulateByFunction::SetSimulationMode(bool on)
{
    // Switching off writes 0 to the same control word.
    const std::uint16_t word = on ? static_cast<std::uint16_t>(m_modeWord) : std::uint16_t {0};
    try {
        GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, MemoryArea::Control,
                                     SimulationControl::ControlOffset);
        m_simulationOn = on;
        // Switching on asks the next good pass to send the remembered values again.
        m_resyncPending = on;
    } catch (const std::exception& e) {
        ShowStatus(0, MessageOf(e));
        // A failed write leaves the flag at the opposite of the request: a failed switch-on counts
        // as off, a failed switch-off as still on.
        m_simulationOn = !on;
    }
}

void TFormSimulateByFunction::WriteSimulatedValue(std::int32_t value, int slot)
{
    WithTimerStopped([&] {
        if (!m_simulationOn)
            SetSimulationMode(true);
        // SetSimulationMode swallows its errors, so the flag is tested again to learn whether the
        // switch worked. Without simulation nothing is written.
        if (!m_simulationOn)
            return;
        try {
            // The slot range is checked before indexing Is32Bit. A 32-bit value at slot 10 goes to
            // byte offset 40 with its halves exchanged.
            if (slot >= 0 && slot < kTelemetryRealTimeSlots && m_store.Is32Bit[slot]) {
                const std::int32_t wire = SwapHalves(value);
                GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&wire), 4,
                                             MemoryArea::LiveValues32, static_cast<std::uint32_t>(4 * slot));
            } else {
                // Values outside 16 bits are limited instead of wrapped, so 40000 is sent as
                // 32767. Slot 10 lies at byte offset 20 here.
                const std::int16_t clamped = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
                GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&clamped), 2,
                                             MemoryArea::LiveValues16, static_cast<std::uint32_t>(2 * slot));
            }
            ShowStatus(0, QStringLiteral("Connection OK"));
        } catch (const std::exception& e) {
            ShowStatus(0, MessageOf(e));
            // After a failure the next write or pass switches simulation on again before doing
            // anything else.
            m_simulationOn = false;
        }
    });
}

void TFormSimulateByFunction::SendBeacon(std::int16_t beaconId)
{
    WithTimerStopped([&] {
        if (!m_simulationOn)
            SetSimulationMode(true);
        if (!m_simulationOn)
            return;
        try {
            // The command bits and the beacon number share one word. Masking keeps a large or
            // negative number within the bits reserved for it.
            const auto word = static_cast<std::uint16_t>(
                SimulationControl::BeaconCommand | (static_cast<std::uint16_t>(beaconId) & SimulationControl::BeaconIdMask));
            GetComms(true)->WriteSwapped(reinterpret_cast<const std::uint8_t*>(&word), 2, MemoryArea::Control,
                                         SimulationControl::BeaconOffset);
            ShowStatus(0, QStringLiteral("Connection OK"));
            // The beacon gauges start waiting only once the command has been written; BeaconTimer
            // ends the wait.
            SetBeaconsActive(true);
            BeaconTimer->start();
        } catch (const std::exception& e) {
            ShowStatus(0, MessageOf(e));
            m_simulationOn = false;
        }
    });
}

void TFormSimulateByFunction::BeaconTimerTimer()
{
    // Stopping the timer makes it fire once per beacon. Sending another beacon starts it again.
    BeaconTimer->stop();
    SetBeaconsActive(false);
}

void TFormSimulateByFunction::SetBeaconsActive(bool on)
{
    for (TSimulateGaugeBeacon* beacon : m_beacons) {
        if (on)
            beacon->BeginWait();
        else
            beacon->EndWait();
    }
}

void TFormSimulateByFunction::CollectSimulatedValues()
{
    auto& values = SimulatedValues();
    // The map is rebuilt from the gauges each time, so a channel that no longer has an enabled
    // gauge is forgotten.
    values.clear();
    std::vector<TFormGauges*> panes {m_commonPane};
    for (TFormGauges* pane : PaneWindows())
        panes.push_back(pane);
    for (TFormGauges* pane : panes) {
        if (pane == nullptr)
            continue;
        for (TTelemetryGauge* gauge : pane->Gauges()) {
            auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
            if (simulate == nullptr || !simulate->GetInputEnabled())
                continue;
            const int slot = FindChannelSlot(simulate->GetChannelId());
            // This also drops channels that are not in the slot table, for which the lookup gives
            // -1.
            if (slot <= 0 || slot >= kTelemetryRealTimeSlots)
                continue;
            // The first gauge of a channel wins.
            values.emplace(simulate->GetChannelId(), GetSlotValue(m_store, slot));
        }
    }
}

void TFormSimulateByFunction::ReapplySimulatedValues()
{
    for (const auto& [channel, value] : SimulatedValues()) {
        // Slots are looked up afresh, as the table may have changed since the values were
        // collected. Channels now absent are skipped but stay in the map.
        const int slot = FindChannelSlot(channel);
        if (slot <= 0)
            continue;
        // The live sample has just overwritten the store, so the simulated value is put back
        // before it is sent.
        SetSlotValue(value, m_store, slot);
        if (m_remoteController)
            m_remoteController->SetChannelValue(channel, value);
        else
            WriteSimulatedValue(value, slot);
    }
}
