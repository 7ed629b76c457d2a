#pragma once

#include "comms/ip_discovery.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The discovered devices of one service type, in order of arrival, found by
// instance name and by "ser" text. Keys are exact bytes; the first entry
// made for a key keeps it. No lock of its own: the owner serialises calls.
class CDeviceGenre {
public:
    explicit CDeviceGenre(const std::string& serviceType);
    ~CDeviceGenre();
    CDeviceGenre(const CDeviceGenre&) = delete;
    CDeviceGenre& operator=(const CDeviceGenre&) = delete;

    void Clear();
    // Refreshes the record of the same name (kept under its first "ser"), or
    // adds a copy when the record has properties.
    void AddDevice(const CEthernetDevice& device);
    // Exact match, no trimming; the output is untouched when none matches.
    bool FindDeviceBySerial(const std::string& serialNumber, CEthernetDevice& device) const;
    // Valid until the genre is cleared or deleted; refreshed in place.
    const std::vector<CEthernetDevice*>& GetDevices() const { return m_devices; }
    const std::string& GetServiceType() const { return m_serviceType; }

private:
    std::unordered_map<std::string, std::uint32_t> m_byName;
    std::unordered_map<std::string, std::uint32_t> m_bySerial;
    std::vector<CEthernetDevice*> m_devices;
    std::string m_serviceType;
};
