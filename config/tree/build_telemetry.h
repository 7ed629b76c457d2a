#pragma once

#include "config/telemetry/w5_layout.h"
#include "config/tree/device_config_tree.h"

#include <cstdint>
#include <string>

// Both generations of telemetry setup only read channels: every channel
// they send is an input of a system flagged as telemetry. The offsets are
// the telemetry setup's own layout.
namespace telemetry_layout {

// First generation: real-time and end-of-lap lists of 128 channels.
constexpr auto kListSlots = static_cast<std::int64_t>(w5_layout::kFirstGenEntries);
constexpr auto kRealTimeOffset = static_cast<std::int64_t>(w5_layout::kFirstGenRealTimeOffset);
constexpr auto kEndOfLapOffset = static_cast<std::int64_t>(w5_layout::kFirstGenEndOfLapOffset);

// Second generation: a count of entries, each a header with the number of
// channel records that follow it.
constexpr auto kEntryCountOffset = static_cast<std::int64_t>(w5_layout::kPacketCountOffset);
constexpr auto kFirstEntryOffset = static_cast<std::int64_t>(w5_layout::kTableOffset);
constexpr auto kEntryHeaderBytes = static_cast<std::int64_t>(w5_layout::kPacketHeaderSize);
constexpr std::int64_t kEntryRecordCountOffset = 2;
constexpr auto kChannelRecordBytes = static_cast<std::int64_t>(w5_layout::kChannelRecordSize);

} // namespace telemetry_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildTelemetrySystems(System* parent, const CTreeImageView& block)
{
    using namespace telemetry_layout;
    if (!block)
        return;
    System* telemetry = CreateSystem("Telemetry", 86, parent);
    const auto addList = [&](const std::string& name, std::int32_t type, std::int64_t listOffset) {
        System* list = CreateSystem(name, type, telemetry);
        for (std::int64_t slot = 1; slot <= kListSlots; ++slot)
            AddInputField(list, block, listOffset + 4 * (slot - 1), "Item " + std::to_string(slot));
        list->SetFlags(tree_flags::kSystemTelemetry);
        FinishSystem(list);
    };
    addList("Real Time", 87, kRealTimeOffset);
    addList("End of Lap", 88, kEndOfLapOffset);
    telemetry->SetFlags(tree_flags::kSystemTelemetry);
    FinishSystem(telemetry);
}

// The entry and record counts come from the image: the walk ends where the
// next header or record would leave the block.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildTelemetryV2Systems(System* parent, const CTreeImageView& block)
{
    using namespace telemetry_layout;
    if (!block)
        return;
    System* telemetry = CreateSystem("Telemetry", 89, parent);
    System* realTime = CreateSystem("Real Time", 90, telemetry);
    const std::uint16_t entries = static_cast<std::uint16_t>(block.Int16(kEntryCountOffset));
    std::int64_t position = kFirstEntryOffset;
    std::int32_t number = 0;
    for (std::uint32_t entry = 0; entry < entries && block.Fits(position, kEntryHeaderBytes); ++entry) {
        const std::uint16_t records = static_cast<std::uint16_t>(block.Int16(position + kEntryRecordCountOffset));
        position += kEntryHeaderBytes;
        for (std::uint32_t record = 0; record < records; ++record, position += kChannelRecordBytes) {
            if (!block.Fits(position, kChannelRecordBytes)) {
                position = block.Size(); // nothing further fits
                break;
            }
            if (block.IsChannelSet(position))
                AddInputField(realTime, block, position, "Channel " + std::to_string(++number));
        }
    }
    realTime->SetFlags(tree_flags::kSystemTelemetry);
    FinishSystem(realTime);
    telemetry->SetFlags(tree_flags::kSystemTelemetry);
    FinishSystem(telemetry);
}
