#pragma once

#include <cstddef>
#include <cstdint>

// Layout of the telemetry areas of the binary configuration image; the same
// for every device kind.
namespace w5_layout {
constexpr std::size_t kAreaOffset = 569000;
constexpr std::size_t kAreaSize = 7720;
constexpr std::size_t kDigestOffset = 0;
constexpr std::size_t kDigestSize = 16;
constexpr std::size_t kRevisionOffset = 16;
constexpr std::size_t kInitDelayOffset = 20;
constexpr std::size_t kTransmitDelayOffset = 22;
constexpr std::size_t kInitTextOffset = 24;
constexpr std::size_t kInitTextSize = 80;
constexpr std::size_t kPacketCountOffset = 104;
constexpr std::size_t kSecurityFlagOffset = 106;
constexpr std::size_t kKeyOffset = 108;
constexpr std::size_t kNonceOffset = 140;
constexpr std::size_t kTableOffset = 200;
constexpr std::size_t kTableSize = 7520;
constexpr std::size_t kPacketHeaderSize = 20;
constexpr std::size_t kChannelRecordSize = 8;
constexpr int kMaxPackets = 256;
constexpr int kMaxChannels = 300;
// A packet header's record count is below 300.
constexpr int kMaxPacketRecords = 299;
constexpr std::uint16_t kSecurityEnabled = 128;

// Value kinds of a channel record.
constexpr std::uint16_t kKindBeacon = 6;
constexpr std::uint16_t kKind32Bit = 5;
constexpr std::uint16_t kKind16Bit = 3;

constexpr std::size_t kFirstGenOffset = 567678;
constexpr std::size_t kFirstGenSize = 1322;
constexpr int kFirstGenEntries = 128;
constexpr std::size_t kFirstGenRealTimeOffset = 0;
constexpr std::size_t kFirstGenRealTimeCountOffset = 512;
constexpr std::size_t kFirstGenEndOfLapOffset = 514;
constexpr std::size_t kFirstGenEndOfLapCountOffset = 1026;
constexpr std::size_t kFirstGenInitTextOffset = 1032;
constexpr std::size_t kFirstGenInitDelayOffset = 1116;
constexpr std::size_t kFirstGenTransmitDelayOffset = 1118;
constexpr std::size_t kFirstGenMarkerOffset = 1122;

// Beacon identifier in the lap time and number section.
constexpr std::size_t kBeaconIdOffset = 4;
} // namespace w5_layout
