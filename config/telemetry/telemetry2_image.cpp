#include "config/telemetry/telemetry2.h"

#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/w5_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::uint16_t RecordKind(CTelemetry2& telemetry, std::int16_t channelId)
{
    if (IsBeaconChannelId(channelId))
        return w5_layout::kKindBeacon;
    return telemetry.Is32BitChannel(channelId) ? w5_layout::kKind32Bit : w5_layout::kKind16Bit;
}

} // namespace

bool CTelemetry2::LoadGroupsFromArea(const std::uint8_t* area)
{
    ClearGroups();
    std::vector<w5io::PacketEntry> entries;
    const bool valid = w5io::ReadPacketTable(area, entries);
    std::size_t infoIndex = 0;
    for (const w5io::PacketEntry& entry : entries) {
        for (const w5io::ChannelRecord& record : entry.Records) {
            CChannel* channel = CreateChannel(record.ChannelId, entry.Group, entry.RateIndex);
            channel->SetFilter(record.Flags & 0xF0);
            channel->SetPhase(static_cast<std::uint8_t>(record.Phase & 0xFF));
            if (infoIndex < GetChannelInfos().size()) {
                const CBlobChannelInfo& info = GetChannelInfos()[infoIndex++];
                channel->SetOrder(info.Order);
                channel->SetAlias(info.Alias);
                channel->SetDisplayUnit(info.DisplayUnit);
            }
        }
    }
    for (int group = 0; group < kGroupCount; ++group)
        GetGroup(group).SortByOrder();
    return valid;
}

void CTelemetry2::SaveGroupsToArea(std::uint8_t* area)
{
    ClearChannelInfo();
    std::vector<CChannel*> channels;
    CollectChannels(channels);
    std::vector<w5io::PacketEntry> entries;
    w5io::PacketEntry pending;
    int phase = 0;
    for (std::size_t i = 0; i <= channels.size(); ++i) {
        CChannel* channel = i < channels.size() ? channels[i] : nullptr;
        int group = 0;
        if (channel != nullptr)
            FindGroupIndex(channel->GetGroup(), group);
        // A run longer than a packet holds goes on in a packet of its own.
        const bool newPair = channel == nullptr || i == 0 || channel->GetRateIndex() != pending.RateIndex
            || group != pending.Group
            || pending.Records.size() >= static_cast<std::size_t>(w5_layout::kMaxPacketRecords);
        if (newPair) {
            if (i > 0)
                entries.push_back(pending);
            pending = w5io::PacketEntry {};
            if (channel != nullptr) {
                pending.Group = group;
                pending.RateIndex = channel->GetRateIndex();
            }
        }
        if (channel == nullptr)
            break;
        w5io::ChannelRecord record;
        record.ChannelId = channel->GetChannelId();
        record.Flags = static_cast<std::uint16_t>(RecordKind(*this, record.ChannelId) | channel->GetFilter());
        if (GetRate(channel->GetRateIndex()) < kRates[3]) {
            if (phase >= 10)
                phase = 0;
            record.Phase = static_cast<std::uint16_t>(phase);
            channel->SetPhase(static_cast<std::uint8_t>(phase));
            ++phase;
        }
        pending.Records.push_back(record);

        CBlobChannelInfo info;
        int index = 0;
        channel->GetGroup()->FindChannel(channel, index);
        info.Order = static_cast<std::uint32_t>(index);
        info.Alias = channel->GetAlias();
        info.DisplayUnit = channel->GetDisplayUnit();
        AddChannelInfo(info);
        if (static_cast<int>(entries.size()) >= w5_layout::kMaxPackets)
            break;
    }
    // Zeroes the table before writing it.
    w5io::WritePacketTable(area, entries);
}

void CTelemetry2::ConvertImageToFirstGeneration(std::uint8_t* image)
{
    std::uint8_t* area = image + w5_layout::kAreaOffset;
    std::vector<std::uint8_t> block(w5_layout::kFirstGenSize, 0);
    w5io::WriteUInt16(block.data() + w5_layout::kFirstGenMarkerOffset, 1);
    std::memcpy(block.data() + w5_layout::kFirstGenInitDelayOffset, area + w5_layout::kInitDelayOffset, 2);
    std::memcpy(block.data() + w5_layout::kFirstGenTransmitDelayOffset, area + w5_layout::kTransmitDelayOffset, 2);
    std::memcpy(block.data() + w5_layout::kFirstGenInitTextOffset, area + w5_layout::kInitTextOffset,
                w5_layout::kInitTextSize);

    std::vector<std::int16_t> ids;
    for (int group = 0; group < kGroupCount; ++group) {
        const CGroup& g = GetGroup(group);
        for (int i = 0; i < g.GetChannelCount(); ++i) {
            const CChannel* channel = g.GetChannel(i);
            // The list has 128 entries; channels beyond it are dropped.
            if (channel->GetFilter() != kFilterNone
                || std::find(ids.begin(), ids.end(), channel->GetChannelId()) != ids.end()
                || static_cast<int>(ids.size()) >= w5_layout::kFirstGenEntries)
                continue;
            w5io::WriteInt16(block.data() + w5_layout::kFirstGenRealTimeOffset + ids.size() * 4,
                             channel->GetChannelId());
            ids.push_back(channel->GetChannelId());
        }
    }
    w5io::WriteUInt16(block.data() + w5_layout::kFirstGenRealTimeCountOffset, static_cast<std::uint16_t>(ids.size()));
    std::memcpy(image + w5_layout::kFirstGenOffset, block.data(), block.size());
    std::memset(area, 0, w5_layout::kAreaSize);
    ClearGroups();
}

void CTelemetry2::ConvertImageFromFirstGeneration(std::uint8_t* image)
{
    std::uint8_t* area = image + w5_layout::kAreaOffset;
    const std::uint8_t* block = image + w5_layout::kFirstGenOffset;
    std::vector<std::uint8_t> work(w5_layout::kAreaSize, 0);
    std::memcpy(work.data() + w5_layout::kInitDelayOffset, block + w5_layout::kFirstGenInitDelayOffset, 2);
    std::memcpy(work.data() + w5_layout::kTransmitDelayOffset, block + w5_layout::kFirstGenTransmitDelayOffset, 2);
    std::memcpy(work.data() + w5_layout::kInitTextOffset, block + w5_layout::kFirstGenInitTextOffset,
                w5_layout::kInitTextSize);

    const auto addList = [this, block](std::size_t offset, std::int16_t rateIndex) {
        for (int i = 0; i < w5_layout::kFirstGenEntries; ++i) {
            const std::int16_t id = w5io::ReadInt16(block + offset + static_cast<std::size_t>(i) * 4);
            if (id > 0 && !GetGroup(0).ContainsChannelId(id))
                CreateChannel(id, 0, rateIndex);
        }
    };
    addList(w5_layout::kFirstGenRealTimeOffset, -1);
    addList(w5_layout::kFirstGenEndOfLapOffset, 0);

    std::int32_t baud = 0;
    double bits = 0;
    bool streaming = false;
    if (GetLinkSettings(baud, bits, streaming)) {
        const auto overloaded = [&] {
            const double load = BuildPackets(baud, bits, streaming);
            return !std::isnan(load) && load >= 100.0;
        };
        bool lowered = true;
        while (lowered && overloaded()) {
            lowered = false;
            CGroup& group = GetGroup(0);
            for (int i = 0; i < group.GetChannelCount(); ++i) {
                CChannel* channel = group.GetChannel(i);
                if (channel->GetRateIndex() < 1)
                    continue;
                channel->SetRateIndex(static_cast<std::int16_t>(
                    FitRateIndex(channel->GetRateIndex(), channel->GetRateIndex() - 1)));
                lowered = true;
                if (!overloaded())
                    break;
            }
        }
    }
    std::memcpy(area, work.data(), w5_layout::kAreaSize);
    SaveGroupsToArea(area);
    std::memset(image + w5_layout::kFirstGenOffset, 0, w5_layout::kFirstGenSize);
}
