#pragma once

#include "online/live_values.h"

#include <cstdint>
#include <map>

// Which slot carries each channel, built once per slot-id table so that
// feeding a gauge is a map lookup, not a search of the 2000 ids.
class CGaugeSlotMaps {
public:
    using SlotMap = std::map<std::int16_t, std::int16_t>;

    enum class Lookup {
        NoMap,      // the chosen map is empty: the gauge is left as it is
        NotFound,   // no slot carries the channel
        BadSlot,    // the slot lies outside 0-999
        Found,
    };

    // A channel in several slots keeps its highest slot.
    void Build(const TelemetrySlotIds& ids);
    bool IsValid() const { return m_valid; }
    void Invalidate() { m_valid = false; }
    const SlotMap& RealTime() const { return m_realTime; }
    const SlotMap& EndOfLap() const { return m_endOfLap; }

    // The channel's value in the real-time or the end-of-lap slots.
    Lookup Find(std::int16_t channel, bool endOfLap, const TelemetryValueStore& store, std::int32_t& value) const;

private:
    SlotMap m_realTime;
    SlotMap m_endOfLap;
    bool m_valid = false;
};
