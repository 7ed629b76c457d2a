#pragma once

#include <array>
#include <cstdint>

class ChannelList;

// The live slot data of the telemetry gauges. The slot ids that go with it
// are 2000 channel ids: 1000 real-time slots, then 1000 end-of-lap slots.
constexpr int kTelemetryRealTimeSlots = 1000;
constexpr int kTelemetrySlotIds = 2000;

// The channel each slot carries: entries 0-999 the real-time slots, entries
// 1000-1999 the end-of-lap slots; 0 or below marks an unused slot. A channel
// may stand in several slots.
using TelemetrySlotIds = std::array<std::int16_t, kTelemetrySlotIds>;

// The latest raw values of the slots, as the reading window fills them.
struct TelemetryValueStore {
    std::int16_t Values16[kTelemetryRealTimeSlots] = {};
    std::int32_t Values32[kTelemetryRealTimeSlots] = {};
    // Nonzero: the slot's channel is 32 bits wide, so Values32 holds its value.
    std::uint8_t Is32Bit[kTelemetryRealTimeSlots] = {};
    // Millisecond tick count at which the values were read.
    std::uint32_t SampleTime = 0;
    std::int16_t EndOfLapValues[kTelemetryRealTimeSlots] = {};
};

// The 32-bit value of a 32-bit slot, else the 16-bit value; 0 for a slot
// outside 0-999.
std::int32_t GetSlotValue(const TelemetryValueStore& store, int slot);
// Into a 32-bit slot as it is, into a 16-bit slot clamped to its range;
// nothing for a slot outside 0-999.
void SetSlotValue(std::int32_t value, TelemetryValueStore& store, int slot);

// Nothing when any of the three is missing; otherwise the target gets the
// master's categories and every channel the slot ids name that the master
// knows and the target lacks, real-time slots first.
void AddSlotChannelsToList(const ChannelList* master, const TelemetrySlotIds* slotIds, ChannelList* target);

// Hundredths of a second between two millisecond ticks for the evaluation:
// 0 when last is 0, else (now - last) / 10 clamped to 0..32767 so a long
// pause cannot wrap a 16-bit timer.
std::int16_t ElapsedHundredths(std::uint32_t now, std::uint32_t last);
