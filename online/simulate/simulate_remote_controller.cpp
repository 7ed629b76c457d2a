/*
 * Serves the gauges from two sources: constants come out of the constants section of the
 * configuration image, while values and beacons are handed to the live channels pane. The constant
 * lookups all go through Constants(), which fetches the block anew on each call, so a changed
 * configuration counts from the next lookup. Without a configuration the lookups find nothing.
 */
#include "online/simulate/simulate_remote_controller.h"

#include "config/document/device_config_t.h"
#include "config/tree/function_sections.h"
#include "online/simulate/constant_channel.h"
#include "online/simulate/live_channels_pane.h"

SimulateRemoteController::SimulateRemoteController(CDeviceConfig* config, TLiveChannelsPane* pane)
    : m_config(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config)), m_pane(pane)
{
}

void SimulateRemoteController::SetConfiguration(CDeviceConfig* config)
{
    m_config = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config);
}

const CONSTANT_CHANNEL* SimulateRemoteController::Constants() const
{
    if (m_config == nullptr)
        return nullptr;
    const std::uint8_t* block = nullptr;
    if (!GetConstantsSettings(m_config->GetConstImage(), block) || block == nullptr)
        return nullptr;
    return reinterpret_cast<const CONSTANT_CHANNEL*>(block);
}

void SimulateRemoteController::CollectConstantChannels(IdentSet& channels)
{
    channels.clear();
    const CONSTANT_CHANNEL* constants = Constants();
    if (constants == nullptr)
        return;
    for (int i = 0; i < function_sections::kConstantCount; ++i) {
        // A record with channel 0 holds no constant and stays out of the set.
        if (constants[i].ChannelId != 0)
            channels.insert(constants[i].ChannelId);
    }
}

bool SimulateRemoteController::SetChannelValue(std::int16_t channel, std::int32_t value)
{
    if (m_pane == nullptr)
        return false;
    // Slot 0 is refused like a negative one, so a write needs a slot of 1 or more.
    const int slot = m_pane->FindChannelSlot(channel);
    if (slot <= 0)
        return false;
    m_pane->WriteSimulatedValue(value, slot);
    return true;
}

bool SimulateRemoteController::SendBeacon(std::int16_t, std::int16_t beacon)
{
    if (m_pane != nullptr)
        m_pane->SendBeacon(beacon);
    return true;
}

std::int16_t SimulateRemoteController::GetConstantValue(std::int16_t channel)
{
    const CONSTANT_CHANNEL* constants = Constants();
    if (constants == nullptr)
        return 0;
    for (int i = 0; i < function_sections::kConstantCount; ++i) {
        // A match with value 0 does not end the search: records (7, 0) and (7, 5) give 5 for
        // channel 7, where FindConstant returns the first of them. A result of 0 can mean a zero
        // constant or none.
        if (constants[i].ChannelId == channel && constants[i].Value != 0)
            return constants[i].Value;
    }
    return 0;
}

const CONSTANT_CHANNEL* SimulateRemoteController::FindConstant(std::int16_t channel)
{
    const CONSTANT_CHANNEL* constants = Constants();
    if (constants == nullptr)
        return nullptr;
    for (int i = 0; i < function_sections::kConstantCount; ++i) {
        if (constants[i].ChannelId == channel)
            return &constants[i];
    }
    return nullptr;
}
