/*
 * Creates the simulation window with its live session and its pane, and remembers simulated values
 * so they can be sent again. CollectSimulatedValues copies them from the pane's value store into a
 * map keyed by channel; ReapplySimulatedValues later looks up each channel's slot and writes the
 * value back. Keys are channels, not slots, so a value still finds its place if the slot table has
 * changed.
 */
#include "online/simulate/form_simulate_by_function.h"

#include "online/simulate/simulate_device.h"
#include "online/simulate/simulate_gauge.h"
#include "online/simulate/simulate_remote_controller.h"
#include "telemetry/gauges/form_gauges.h"

#include <QCloseEvent>

#include <map>
#include <utility>
#include <vector>

namespace {

// The simulated value of each channel, kept while the connection is lost.
std::map<std::int16_t, std::int32_t>& SimulatedValues()
{
    // One map serves the whole process, so its contents outlive any single window.
    static std::map<std::int16_t, std::int32_t> values;
    return values;
}

} // namespace

TFormSimulateByFunction::TFormSimulateByFunction(QWidget* owner, SimulateDevice device) : TLiveChannelsWindow(owner)
{
    // Completed first, because both the session and the pane are built from it.
    device = CompleteSimulateDevice(std::move(device));
    m_session = new CLiveSession(device, "Simulate", this);
    TakePane(new TLiveChannelsPane(this, *this, *m_session, device.KeyState));
    setObjectName(QStringLiteral("FormSimulateByFunction"));
    m_pane->SetIdentity("Simulate", "Common Simulation.tvw2", kHelpContext);
    resize(610, 433);
}

TFormSimulateByFunction::~TFormSimulateByFunction()
{
    // The pane goes before the session it reads.
    m_pane->TearDown();
    // The member is already null while the pane is being deleted.
    delete std::exchange(m_pane, nullptr);
}

void TFormSimulateByFunction::CollectSimulatedValues()
{
    auto& values = SimulatedValues();
    values.clear();
    std::vector<TFormGauges*> panes {m_pane->CommonPane()};
    for (TFormGauges* pane : m_pane->PaneWindows())
        panes.push_back(pane);
    for (TFormGauges* pane : panes) {
        if (pane == nullptr)
            continue;
        for (TTelemetryGauge* gauge : pane->Gauges()) {
            auto* simulate = dynamic_cast<TSimulateGauge*>(gauge);
            if (simulate == nullptr || !simulate->GetInputEnabled())
                continue;
            // Slot 0 and the not-found result are both skipped, as are slots past the real-time
            // range of the value store.
            const int slot = FindChannelSlot(simulate->GetChannelId());
            if (slot <= 0 || slot >= kTelemetryRealTimeSlots)
                continue;
            // The first gauge of a channel wins.
            values.emplace(simulate->GetChannelId(), GetSlotValue(m_pane->ValueStore(), slot));
        }
    }
}

void TFormSimulateByFunction::ReapplySimulatedValues()
{
    for (const auto& [channel, value] : SimulatedValues()) {
        const int slot = FindChannelSlot(channel);
        if (slot <= 0)
            continue;
        // The store is updated before the device write. With a remote controller the value goes
        // through it, otherwise straight to the slot.
        m_session->SetStoreValue(value, slot);
        if (SimulateRemoteController* controller = m_pane->Controller())
            controller->SetChannelValue(channel, value);
        else
            WriteSimulatedValue(value, slot);
    }
}
