#pragma once

#include <cstdint>

// The display-module transmit table at the end of the configuration image:
// messages packed from byte 0, each a 16-byte header followed at once by its
// 8-byte entries; a header whose rate word is 0 ends the table. Words are
// little-endian.
namespace rss_config {

constexpr std::int64_t kTableBytes = 4800;
constexpr int kMaxMessages = 200;
constexpr int kMaxChannels = 200;

// Message header.
constexpr std::int64_t kHeaderBytes = 16;
constexpr std::int64_t kRate = 0;
constexpr std::int64_t kCanBus = 2;
constexpr std::int64_t kIdHigh = 4;
constexpr std::int64_t kIdLow = 6;
constexpr std::int64_t kEntryCount = 8;
constexpr std::int64_t kRateIndex = 10;

// Entry.
constexpr std::int64_t kEntryBytes = 8;
constexpr std::int64_t kKindAndOffset = 0;
constexpr std::int64_t kValue = 2;
constexpr std::int64_t kChannelId = 4;
constexpr std::int64_t kCrcHigh = 4;
constexpr std::int64_t kCrcLow = 6;

constexpr std::uint16_t kKindMask = 0x000F;
constexpr int kOffsetShift = 8;

constexpr std::uint16_t kKindChannel16 = 3;
constexpr std::uint16_t kKindChannel32 = 5;
constexpr std::uint16_t kKindAlarmText = 6;
constexpr std::uint16_t kKindAlarmState = 7;
constexpr std::uint16_t kKindCrc = 8;

// Transmit rates the table offers: rate indexes 0 to 4.
constexpr std::int16_t kHighestRateIndex = 4;

// Identifiers carry bit 31 as the program's mark of an extended identifier.
constexpr std::uint32_t kExtendedMark = 0x80000000u;

inline bool IsChannelKind(std::uint16_t kind)
{
    return kind == kKindChannel16 || kind == kKindChannel32;
}

} // namespace rss_config
