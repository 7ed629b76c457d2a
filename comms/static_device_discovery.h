#pragma once

#include "comms/ip_discovery.h"

#include <string>
#include <vector>

// Stands in for network discovery until the discovery client lands: it
// finds nothing and says so once. For whole-program tests it reads device
// records from the file that KVR_STATIC_DEVICES names (format beside the
// comms tests); it goes together with this stand-in.
class CStaticDeviceDiscovery : public CIpDeviceDiscoveryManager {
public:
    void AddServiceType(const std::string& serviceType) override;
    bool GetEthernetDevices(std::vector<CEthernetDevice>& devices) override;
    bool GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices) override;
    void ResolveMatching(const std::string&) override {}
};

// One record a line: whitespace-separated key=value fields. "service",
// "name", "address" (IPv4 or IPv6 text), "port" and "ifindex" place the
// device; every other field is a TXT property. Empty lines and lines
// starting with '#' are skipped, as are records without a valid address.
std::vector<CEthernetDevice> ParseStaticDevices(const std::string& text);
