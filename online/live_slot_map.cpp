/*
 * Turns the slot-id table into two maps from channel to slot and answers gauge lookups from them,
 * reading the value from the store at the slot found.
 */
#include "online/live_slot_map.h"

void CGaugeSlotMaps::Build(const TelemetrySlotIds& ids)
{
    m_realTime.clear();
    m_endOfLap.clear();
    for (int slot = 0; slot < kTelemetryRealTimeSlots; ++slot) {
        // Slots come in ascending order and assignment overwrites, so a channel in slots 3 and 7
        // ends at 7.
        if (const std::int16_t id = ids[slot]; id != 0)
            m_realTime[id] = static_cast<std::int16_t>(slot);
        // Kept relative to its half: entry 1005 becomes slot 5, the index EndOfLapValues takes.
        if (const std::int16_t id = ids[kTelemetryRealTimeSlots + slot]; id != 0)
            m_endOfLap[id] = static_cast<std::int16_t>(slot);
    }
    m_valid = true;
}

CGaugeSlotMaps::Lookup CGaugeSlotMaps::Find(std::int16_t channel, bool endOfLap, const TelemetryValueStore& store,
                                            std::int32_t& value) const
{
    const SlotMap& map = endOfLap ? m_endOfLap : m_realTime;
    if (map.empty())
        return Lookup::NoMap;
    const auto found = map.find(channel);
    if (found == map.end())
        return Lookup::NotFound;
    const int slot = found->second;
    if (slot < 0 || slot >= kTelemetryRealTimeSlots)
        return Lookup::BadSlot;
    value = endOfLap ? store.EndOfLapValues[slot] : GetSlotValue(store, slot);
    return Lookup::Found;
}
