// The live channel pane's channel checks (which channels the configuration
// lets a window simulate) and the values entered by hand or through "Set
// Constant Channel".
#include "online/simulate/live_channels_pane.h"

#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "comms/dash_comms.h"
#include "config/document/device_config_helper.h"
#include "config/tree/device_config_tree.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "online/live_values.h"
#include "online/simulate/form_remote_control_channel.h"
#include "online/simulate/form_simulate_value.h"
#include "online/simulate/simulate_gauge.h"
#include "online/simulate/simulate_remote_controller.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/form_channel_grid.h"
#include "telemetry/gauges/form_gauges.h"

#include <QTabWidget>

RemoteController* TLiveChannelsPane::GetRemoteController() const
{
    return m_remoteController.get();
}

bool TLiveChannelsPane::IsChannelConfigured(std::int16_t channel) const
{
    // Without a configuration or a helper no channel counts as configured. Otherwise being
    // available or having a source is enough.
    CDeviceConfigHelper* helper = m_config ? m_config->GetHelper() : nullptr;
    return helper != nullptr && (helper->IsChannelAvailable(channel) || helper->HasChannelSource(channel));
}

bool TLiveChannelsPane::IsSimulatableInput(std::int16_t channel) const
{
    KvrTree* tree = Tree();
    const auto* node = tree != nullptr ? tree->FindChannelById(channel) : nullptr;
    // A channel missing from the tree, or one without a source, is no simulatable input. Flag 8 of
    // the source decides, whatever other flags are set.
    return node != nullptr && node->GetSource() != nullptr && (node->GetSource()->GetFlags() & 8) != 0;
}

bool TLiveChannelsPane::IsConstantChannel(std::int16_t channel) const
{
    KvrTree* tree = Tree();
    const auto* node = tree != nullptr ? tree->FindChannelById(channel) : nullptr;
    // The same lookup as in IsSimulatableInput with flag 32. A source whose flags are 40 (32 + 8)
    // passes both tests.
    return node != nullptr && node->GetSource() != nullptr && (node->GetSource()->GetFlags() & 32) != 0;
}

void TLiveChannelsPane::UpdateSimulateGaugeAccess(TSimulateGauge* gauge)
{
    if (gauge == nullptr)
        return;
    const std::int16_t channel = gauge->GetChannelId();
    // The input test comes first, so a channel that passes both tests follows the simulation mode:
    // it takes values only while simulating and when configured. Other channels take values only
    // if they are constant channels, whether or not simulation is on.
    if (IsSimulatableInput(channel))
        gauge->SetInputEnabled(IsSimulating() && IsChannelConfigured(channel));
    else
        gauge->SetInputEnabled(IsConstantChannel(channel));
}

void TLiveChannelsPane::EnterChannelValue(std::int16_t channel)
{
    // Turned away before the slot lookup, so the user is told about the simulation object and does
    // not get the general refusal below.
    if (channel == kBeaconChannel) {
        ShowMessageBox(QStringLiteral("The beacon channel can only be simulated with a simulation object.\nSelect a "
                                      "view, then click the \"Add\" button to create a beacon simulation object."),
                       QStringLiteral("Channel requires simulation object"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    CHANNEL_LIST_ENTRY entry;
    // A channel id of 0 or less, or an unconfigured channel, gives -1 without a lookup. The next
    // test refuses slot 0 as well, so only slots from 1 up get as far as the dialog.
    const int slot = channel > 0 && IsChannelConfigured(channel) ? FindChannelSlot(channel) : -1;
    if (slot <= 0 || list == nullptr || !list->TryGetChannel(channel, entry)) {
        ShowMessageBox(QStringLiteral("This channel cannot be simulated.\nPlease select another channel."),
                       QStringLiteral("Channel cannot be simulated"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const DisplayUnits units(entry.DataType, entry.Units, entry.DecimalExponent, -1);
    TFormSimulateValue dialog(this);
    dialog.ChannelName = FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
    dialog.ChannelAbbreviation = FixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    // Only slots below kTelemetryRealTimeSlots can be read from the value store. For a higher slot
    // the dialog starts from 0, though the value entered can still be written.
    dialog.ValueText =
        units.Raw32ToText(slot < kTelemetryRealTimeSlots ? GetSlotValue(ValueStore(), slot) : 0, false);
    dialog.Units = units;
    dialog.PopulateForm();
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    std::int32_t value = 0;
    try {
        value = units.TextToRaw32(dialog.ValueText);
    } catch (const std::exception&) {
        // Text that the units cannot convert ends the command with nothing written and no message.
        return;
    }
    WriteSimulatedValue(value, slot);
}

void TLiveChannelsPane::RealTimeDblClick()
{
    const int index = PageControl->currentIndex();
    // Tab 0 goes by the grid's selected channel, and an id of 0 or less ends in the refusal
    // message of EnterChannelValue. Tabs past 1 leave the entry to the selected gauge, and tab 1
    // does nothing.
    if (index == 0) {
        if (m_channelGrid)
            EnterChannelValue(static_cast<std::int16_t>(m_channelGrid->GetSelectedChannelId()));
    } else if (index > 1) {
        if (TTelemetryGauge* gauge = GetSelectedGauge())
            gauge->EnterValue();
    }
}

void TLiveChannelsPane::RemoteControlClick()
{
    // Whatever goes wrong ends the command quietly; the window goes on.
    try {
        CDashComms* comms = GetComms(true);
        TFormRemoteControlChannel dialog(m_config.get(), nullptr, comms);
        // The dialog does not write on its own: each write it passes to the guard goes through
        // RunDeviceWrite.
        dialog.WriteGuard = [this](const std::function<void()>& write) { RunDeviceWrite(write); };
        // The present ids are given by hand, because SlotsChanged reaches the dialog only after
        // m_remoteControlChannel is set, and only when the slots change.
        dialog.ShowSlots(m_slotIds);
        // Points at a local object, and ShowSample and the slot handler use it while ExecDialog
        // runs. Both ways out must reset it, or the next sample would go to a destroyed dialog.
        m_remoteControlChannel = &dialog;
        ExecDialog(dialog);
        m_remoteControlChannel = nullptr;
    } catch (const std::exception&) {
        m_remoteControlChannel = nullptr;
    }
}
