#pragma once

#include <cstdint>
#include <vector>

// The comms device types the comms setup knows, keyed by their enum value,
// with the three properties the configuration tree asks about. The comms
// setup fills the two program-wide lists when it loads its device type
// files; until then they are empty and every question answers false.
class CommsDeviceTypeList {
public:
    struct Entry {
        std::int16_t EnumValue = 0;
        bool IsTransmitMessage = false;
        bool IsTelemetry = false;
        bool IsAsyncExpander = false;
    };

    // Replaces the whole list.
    void SetEntries(std::vector<Entry> entries) { m_entries = std::move(entries); }
    const std::vector<Entry>& GetEntries() const { return m_entries; }

    // The flag of the first entry with the enum value; false without one.
    bool IsTransmitMessage(std::int16_t type) const;
    bool IsTelemetry(std::int16_t type) const;
    bool IsAsyncExpander(std::int16_t type) const;

private:
    const Entry* Find(std::int16_t type) const;

    std::vector<Entry> m_entries;
};

// The program-wide lists of serial (async) and CAN device types.
CommsDeviceTypeList& GetAsyncDeviceTypeList();
CommsDeviceTypeList& GetCanDeviceTypeList();
