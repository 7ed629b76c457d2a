#pragma once

#include "comms/ip_discovery.h"

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace kvrtest {

// Discovery in the test's hands: it reports the records it holds and counts
// the requests to resolve again. Installed for its lifetime.
class FakeDiscovery : public CIpDeviceDiscoveryManager {
public:
    FakeDiscovery() { SetIpDeviceDiscoveryManager(this); }
    ~FakeDiscovery() override { SetIpDeviceDiscoveryManager(nullptr); }

    void AddServiceType(const std::string& type) override { serviceTypes.push_back(type); }
    bool GetEthernetDevices(std::vector<CEthernetDevice>& out) override
    {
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

    std::vector<CEthernetDevice> devices;
    std::vector<std::string> resolved;
    std::vector<std::string> serviceTypes;
};

inline CEthernetDevice Ipv4Device(const char* address, std::uint16_t port, const std::string& serial = "4321")
{
    CEthernetDevice device;
    device.serviceType = "_quarn-0E._udp";
    device.family = kFamilyIpV4;
    inet_pton(AF_INET, address, device.address);
    device.port = port;
    device.properties["ser"] = serial;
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
    return device;
}

} // namespace kvrtest
