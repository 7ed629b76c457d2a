#pragma once

// What the socket drivers use of network discovery. The discovery client
// is a subsystem of its own; until it lands a stand-in answers here.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr std::int16_t kFamilyIpV4 = 2;
constexpr std::int16_t kFamilyIpV6 = 23;

// One discovered device: where it is and its TXT properties.
class CEthernetDevice {
public:
    std::string name;
    std::string serviceType;
    std::int16_t family = 0;
    std::uint16_t port = 0;
    std::uint8_t address[16] = {};
    std::uint32_t interfaceIndex = 0;
    std::map<std::string, std::string> properties;

    const std::string& GetName() const { return name; }
    std::int16_t GetAddressFamily() const { return family; }
    const std::uint8_t* GetAddressBytes() const { return address; }
    std::uint16_t GetPort() const { return port; }
    std::uint32_t GetInterfaceIndex() const { return interfaceIndex; }
    // IPv4 "a.b.c.d[:port]", IPv6 "addr[%scope]" or "[addr[%scope]]:port";
    // empty for other families.
    std::string GetAddressText(bool withPort) const;
    bool HasProperties() const { return !properties.empty(); }
    bool GetProperty(const std::string& key, std::string& value) const;
    std::string GetSerialNumberText() const;
    bool GetHardwareText(std::string& value) const { return GetProperty("hw", value); }
    bool GetCanInterface(std::int32_t& value) const;
    bool GetCommsVersion(std::int32_t& value) const;
    bool GetRequestBase(std::uint16_t& value) const;
    bool GetResponseBase(std::uint16_t& value) const;
    bool GetGatewayOverlap(std::uint32_t& value) const;
    bool GetGatewaySetSize(std::uint32_t& value) const;
    bool GetGatewayExamineSize(std::uint32_t& value) const;
};

// Reached through a CAN bridge of the discovery service, not directly.
bool IsCanBridgedDevice(const CEthernetDevice& device);

struct CIPDiscoverySettings {
    std::vector<std::string> ServiceTypes;
    bool DirectOnly = true;
    std::int32_t SearchMode = 1; // 0: every device of service type Key; 1: serial number Key
    std::string Key;
};

class CIpDeviceDiscoveryManager {
public:
    virtual ~CIpDeviceDiscoveryManager() = default;
    virtual void AddServiceType(const std::string& serviceType) = 0;
    // Every device of the registered service types; false when the list
    // could not be read.
    virtual bool GetEthernetDevices(std::vector<CEthernetDevice>& devices) = 0;
    // True when at least one device of that type was found.
    virtual bool GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices) = 0;
    // Asks for the devices with that serial number to be resolved anew.
    virtual void ResolveMatching(const std::string& serialNumber) = 0;
    // The devices at the network address of the device of that type code
    // and serial number, with TXT properties, that device itself left out;
    // true when any were appended.
    virtual bool FindCompanionDevices(int deviceTypeCode, const std::string& serialNumber,
                                      std::vector<CEthernetDevice>& devices);
};

// The process-wide manager: the one installed, else the stand-in.
CIpDeviceDiscoveryManager& GetIpDeviceDiscoveryManager();
// Null restores the stand-in.
void SetIpDeviceDiscoveryManager(CIpDeviceDiscoveryManager* manager);

// The socket library's start-up holder. POSIX sockets need no start-up, so
// Startup always succeeds; the drivers keep the call where they start.
class CWSAWrapper {
public:
    bool Startup() { return true; }
};
