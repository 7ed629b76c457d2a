#pragma once

#include <cstdint>

class ChannelList;
class QWidget;

// The live slot data of the telemetry gauges. The slot ids that go with it
// are 2000 channel ids: 1000 real-time slots, then 1000 end-of-lap slots.
constexpr int kTelemetryRealTimeSlots = 1000;
constexpr int kTelemetrySlotIds = 2000;

// Per real-time slot: the received value and an override the user may set.
struct TelemetrySlotValues {
    std::int32_t Received[kTelemetryRealTimeSlots] = {};
    std::int32_t Override[kTelemetryRealTimeSlots] = {};
    bool Overridden[kTelemetryRealTimeSlots] = {};
};

// The override when the slot is overridden, else the received value; 0 for a
// slot outside 0-999.
std::int32_t GetSlotValue(const TelemetrySlotValues& values, int slot);

// Nothing when any of the three is missing; otherwise the target gets the
// master's categories and every channel the slot ids name that the master
// knows and the target lacks.
void AddSlotChannelsToList(const ChannelList* master, const std::int16_t* slotIds, ChannelList* target);

// Picking from the telemetry channels comes with the telemetry gauges; until
// then this says so and answers false, the channel unchanged.
bool SelectChannelFromList(QWidget* owner, std::int16_t& channel, ChannelList* list, bool& listChanged);

// Hundredths of a second between two millisecond ticks for the evaluation:
// 0 when last is 0, else (now - last) / 10 clamped to 0..32767 so a long
// pause cannot wrap a 16-bit timer.
std::int16_t ElapsedHundredths(std::uint32_t now, std::uint32_t last);
