/*
 * Answers device discovery calls from a list of records that the test fills, with no network
 * traffic. Lookups walk that list in order, so where a single record is wanted the first match
 * wins. Service types added, serial numbers to resolve and the wait flags of searches are noted in
 * separate vectors for the test to check afterwards. Two helpers build IPv4 and IPv6 records whose
 * service type and hardware text name the same device type, so lookups by either find them.
 */
#pragma once

#include "comms/ip_discovery.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kvrtest {

// Discovery in the test's hands: it reports the records it holds and counts
// the requests to resolve again. Installed for its lifetime.
class FakeDiscovery : public CIpDeviceDiscoveryManager {
public:
    FakeDiscovery() { SetIpDeviceDiscoveryManager(this); }
    // Sets the manager to null, not back to an earlier one, so the lifetimes of two such objects
    // must not overlap.
    ~FakeDiscovery() override { SetIpDeviceDiscoveryManager(nullptr); }

    void AddServiceType(const std::string& type) override { serviceTypes.push_back(type); }
    bool GetEthernetDevices(std::vector<CEthernetDevice>& out) override
    {
        // Succeeds even with no records, unlike GetServiceDevices, which answers false when
        // nothing matches.
        out = devices;
        return true;
    }
    bool GetServiceDevices(const std::string& type, std::vector<CEthernetDevice>& out) override
    {
        out.clear();
        for (const auto& d : devices) {
            if (d.serviceType == type)
                out.push_back(d);
        }
        return !out.empty();
    }
    void ResolveMatching(const std::string& serial) override { resolved.push_back(serial); }
    // The first IPv6 record with the serial number whose "hw" names the type.
    bool ResolveDevices(int deviceTypeCode, const std::string& serial, CEthernetDevice& device) override
    {
        resolved.push_back(serial);
        for (const auto& d : devices) {
            std::string hardware;
            d.GetHardwareText(hardware);
            // Only the first four characters count, and base 0 lets strtol accept the 0x prefix:
            // "0x0E000102" is cut to "0x0E" and gives 14.
            if (d.IsIPv6() && d.GetSerialNumberText() == serial
                && std::strtol(hardware.substr(0, 4).c_str(), nullptr, 0) == deviceTypeCode) {
                device = d;
                return true;
            }
        }
        return false;
    }
    // The records at the address of the serial number's record of the type.
    bool FindCompanionDevices(int deviceTypeCode, const std::string& serial, std::vector<CEthernetDevice>& out) override
    {
        char type[32];
        // Type 14 gives "_quarn-0E._udp"; the mask keeps the number to two hex digits. The form
        // must match the serviceType of the records, or no reference is found.
        std::snprintf(type, sizeof type, "_quarn-%02X._udp", static_cast<unsigned>(deviceTypeCode & 0xFF));
        const CEthernetDevice* reference = nullptr;
        for (const auto& d : devices) {
            if (d.serviceType == type && d.GetSerialNumberText() == serial) {
                reference = &d;
                break;
            }
        }
        if (!reference)
            return false;
        const std::size_t bytes = reference->IsIPv6() ? 16 : 4;
        bool appended = false;
        for (const auto& d : devices) {
            // The family is compared too, so the 4 bytes of an IPv4 address cannot match the start
            // of an IPv6 one. Records with the same serial number are left out, the reference
            // among them. Matches are added to whatever out already holds.
            if (d.family == reference->family && std::memcmp(d.address, reference->address, bytes) == 0
                && d.HasProperties() && d.GetSerialNumberText() != serial) {
                out.push_back(d);
                appended = true;
            }
        }
        return appended;
    }
    // One pass; with wait the search counts as waited for.
    bool FindDeviceBySerial(const std::string& serial, CEthernetDevice& device, bool wait) override
    {
        // Noted before the search, so a search that finds nothing is counted too.
        waits.push_back(wait);
        for (const auto& d : devices) {
            if (d.HasProperties() && d.GetSerialNumberText() == serial) {
                device = d;
                return true;
            }
        }
        return false;
    }

    std::vector<CEthernetDevice> devices;
    std::vector<std::string> resolved;
    std::vector<std::string> serviceTypes;
    std::vector<bool> waits;
};

inline CEthernetDevice Ipv4Device(const char* address, std::uint16_t port, const std::string& serial = "4321")
{
    CEthernetDevice device;
    device.serviceType = "_quarn-0E._udp";
    device.family = kFamilyIpV4;
    inet_pton(AF_INET, address, device.address);
    device.port = port;
    device.properties["ser"] = serial;
    device.properties["hw"] = "0x0E000102";
    return device;
}

inline CEthernetDevice Ipv6Device(const char* address, std::uint16_t port, std::uint32_t scope,
                                  const std::string& serial = "4321")
{
    CEthernetDevice device;
    device.serviceType = "_quarn-0E._udp";
    device.family = kFamilyIpV6;
    inet_pton(AF_INET6, address, device.address);
    device.port = port;
    device.interfaceIndex = scope;
    device.properties["ser"] = serial;
    device.properties["hw"] = "0x0E000102";
    return device;
}

} // namespace kvrtest
