#pragma once

// Members of CTelemetry2T<Dev>; included only where the four kinds are made.

#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_description_xml.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/telemetry_services.h"
#include "config/telemetry/telemetry_tree_queries_impl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

template <class Dev>
CTelemetry2T<Dev>::CTelemetry2T(CDeviceConfigT<Dev>* config) : m_config(config)
{
    if (m_config != nullptr)
        m_config->CreateConfigTree(m_tree, 0);
}

template <class Dev>
CTelemetry2T<Dev>::~CTelemetry2T()
{
    m_tree.reset();
}

template <class Dev>
const std::uint8_t* CTelemetry2T<Dev>::GetW5Area() const
{
    return m_config->GetConstImage() + w5_layout::kAreaOffset;
}

template <class Dev>
std::uint8_t* CTelemetry2T<Dev>::GetW5Area(std::span<std::uint8_t> image)
{
    return image.data() != nullptr ? image.data() + w5_layout::kAreaOffset : nullptr;
}

template <class Dev>
CDeviceConfig* CTelemetry2T<Dev>::GetDeviceConfig() const
{
    return m_config;
}

template <class Dev>
std::int16_t CTelemetry2T<Dev>::GetBeaconId()
{
    return ReadImageInt16(m_config->GetConstImage(), config_image::kLapTimeNumberOffset + static_cast<std::int32_t>(w5_layout::kBeaconIdOffset));
}

template <class Dev>
bool CTelemetry2T<Dev>::Is32BitChannel(std::int16_t channelId)
{
    return TreeChannelIs32Bit<Dev>(m_tree.get(), channelId);
}

template <class Dev>
CTelemetry2::CChannel* CTelemetry2T<Dev>::CreateChannel(std::int16_t channelId, int groupIndex,
                                                        std::int16_t rateIndex)
{
    rateIndex = ChooseRateIndex(channelId, rateIndex, m_config->GetChannelList());
    CDeviceConfigHelper* helper = m_config->GetHelper();
    if (helper != nullptr && m_lookups != nullptr)
        m_lookups->Attach(m_config->GetChanDescList());
    const bool connected = helper != nullptr && helper->IsChannelAvailable(channelId);
    auto* channel = new CChannel(channelId, rateIndex, connected);
    GetGroup(groupIndex).AddChannel(channel);
    return channel;
}

template <class Dev>
bool CTelemetry2T<Dev>::IsDistanceChannelMissing()
{
    std::unique_ptr<CConfigTreeBase> tree;
    m_config->CreateConfigTree(tree, 0);
    if (!TreeGeneratesDistanceChannel<Dev>(tree.get()))
        return false;
    for (int group = 0; group < kGroupCount; ++group) {
        for (std::int16_t id : kDistanceChannelIds) {
            if (GetGroup(group).ContainsChannelId(id))
                return false;
        }
    }
    return true;
}

template <class Dev>
bool CTelemetry2T<Dev>::GetLinkSettings(std::int32_t& baudRate, double& bitsPerChar, bool& streaming)
{
    return w5io::FindTelemetryLink(m_config->GetConstImage(), GetTelemetryDeviceTypes(), baudRate, bitsPerChar,
                                   streaming);
}

template <class Dev>
bool CTelemetry2T<Dev>::LoadFromImage()
{
    CCfgChanDescList::CLookupBatch lookups;
    struct Reset {
        CCfgChanDescList::CLookupBatch*& lookups;
        ~Reset() { lookups = nullptr; }
    } reset {m_lookups};
    m_lookups = &lookups;
    return LoadGroupsFromArea(GetW5Area());
}

template <class Dev>
void CTelemetry2T<Dev>::SaveToImage()
{
    m_config->WriteImage().Edit([this](std::span<std::uint8_t> image) { SaveGroupsToArea(GetW5Area(image)); });
}

template <class Dev>
void CTelemetry2T<Dev>::ConvertToFirstGeneration()
{
    m_config->WriteImage().Edit([this](std::span<std::uint8_t> image) { ConvertImageToFirstGeneration(image.data()); });
}

template <class Dev>
void CTelemetry2T<Dev>::ConvertFromFirstGeneration()
{
    // Held over the lookups while the channels are made, before its writes.
    m_config->WriteImage().Edit(
        [this](std::span<std::uint8_t> image) { ConvertImageFromFirstGeneration(image.data()); });
}

template <class Dev>
bool CTelemetry2T<Dev>::WriteDescriptionXml(const std::string& folder, const std::string& deviceVersion)
{
    return m_config->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        CTelemetryDescriptionWriter writer(*this, m_config->GetChannelList(), m_config->GetRootDevice(),
                                           GetW5Area(image));
        return writer.Write(folder, deviceVersion);
    });
}
