#pragma once

// What the socket drivers and the device kinds use of network discovery.
// The discovery client (discovery/) installs the manager behind it.

#include "device/discovery_service_registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr std::int16_t kFamilyIpV4 = 2;
constexpr std::int16_t kFamilyIpV6 = 23;

struct DiscoveredDevice;

// One discovered device: where it is and its TXT properties, with the "ser"
// and "hw" (or "device_type") made from the instance name. A plain value.
// Other descriptions of it name a few members apart: GetSerialNumber is
// GetSerialNumberText, GetHardware is GetHardwareText, and
// HasCanBridgeProperties is IsCanBridgedDevice.
class CEthernetDevice {
public:
    virtual ~CEthernetDevice() = default;

    std::string name;
    std::string domain;
    std::string serviceType;
    std::int16_t family = 0;
    std::uint16_t port = 0;
    std::uint8_t address[16] = {};
    std::uint32_t interfaceIndex = 0;
    std::map<std::string, std::string> properties;

    // Fills the record from the service's device: the properties are made
    // anew, the address from its first location when it has one. False when
    // a TXT item had no key or no value (the rest is kept).
    bool ReadFromServiceDevice(const DiscoveredDevice& device);
    const std::string& GetName() const { return name; }
    const std::string& GetServiceType() const { return serviceType; }
    std::int16_t GetAddressFamily() const { return family; }
    bool IsIPv6() const { return family == kFamilyIpV6; }
    const std::uint8_t* GetAddressBytes() const { return address; }
    std::uint16_t GetPort() const { return port; }
    std::uint32_t GetInterfaceIndex() const { return interfaceIndex; }
    // As the socket library writes addresses: IPv4 "a.b.c.d" with ":port",
    // IPv6 "addr%scope" in brackets with ":port"; port and brackets only
    // when asked for and the port is not 0, the scope only when not 0.
    // Empty for other families.
    std::string GetAddressText(bool withPort) const;
    bool HasProperties() const { return !properties.empty(); }
    // The output is emptied first, so it is empty when the key is absent.
    bool GetProperty(const std::string& key, std::string& value) const;
    std::string GetSerialNumberText() const;
    bool LookupSerialNumber(std::string& value) const { return GetProperty("ser", value); }
    bool GetHardwareText(std::string& value) const { return GetProperty("hw", value); }

    // The whole text as an unsigned decimal number, no sign and no blanks.
    // False, with the output as it was, when the key is absent or the text
    // is not such a number: one bad announcement must not break a search.
    bool GetPropertyAs(const std::string& key, std::uint32_t& value) const;
    bool GetCanInterface(std::uint32_t& value) const { return GetPropertyAs("canif", value); }
    bool GetCommsVersion(std::uint32_t& value) const { return GetPropertyAs("comver", value); }
    // Hexadecimal, "0x" optional, up to the first character that is no
    // digit; false, with the output as it was, when absent, without a digit
    // or above 0xFFFF.
    bool GetRequestBase(std::uint16_t& value) const;
    bool GetResponseBase(std::uint16_t& value) const;
    bool GetGatewayOverlap(std::uint32_t& value) const { return GetPropertyAs("gw_overlap", value); }
    bool GetGatewaySetSize(std::uint32_t& value) const { return GetPropertyAs("gw_set", value); }
    bool GetGatewayExamineSize(std::uint32_t& value) const { return GetPropertyAs("gw_examine", value); }

private:
    // False when an item was rejected.
    bool ReadProperties(const std::vector<std::pair<std::string, std::string>>& items);
    // "hw" and "ser" from a bridged device's "<two hex digits>:<decimal>"
    // name (a " #n" the announcers add to a repeated name dropped), or
    // "device_type" and "ser" from a "<letters and digits>-<decimal>" one;
    // any other name makes none. Never replaces a property already there.
    void MakeNameProperties();
};

// Reached through a CAN bridge of the discovery service, not directly: all
// four of "canif", "comver", "reqbase" and "resbase" present and well formed.
bool IsCanBridgedDevice(const CEthernetDevice& device);

struct CIPDiscoverySettings {
    std::vector<std::string> ServiceTypes;
    bool DirectOnly = true;
    std::int32_t SearchMode = 1; // 0: every device of service type Key; 1: serial number Key
    std::string Key;
};

// Also what the device kinds register their service types with. Lists are
// appended to, never cleared. (Elsewhere GetDevices with records is
// GetEthernetDevices and FindDevicesAtSameAddress is FindCompanionDevices.)
class CIpDeviceDiscoveryManager : public IDiscoveryServiceRegistry {
public:
    virtual ~CIpDeviceDiscoveryManager() = default;
    void AddServiceType(const std::string& serviceType) override = 0;
    // Every device of the registered service types; true when any was found.
    virtual bool GetEthernetDevices(std::vector<CEthernetDevice>& devices) = 0;
    // The devices of GetEthernetDevices that `keep` keeps, in its order; true
    // when it found any. A lookup among hundreds copies only what it keeps.
    virtual bool GetEthernetDevicesWhere(const std::function<bool(const CEthernetDevice&)>& keep,
                                         std::vector<CEthernetDevice>& devices);
    // The devices of GetEthernetDevices whose "ser" is the serial number;
    // true when any was found. A manager that keeps its devices by serial
    // number answers without a listing.
    virtual bool GetEthernetDevicesBySerial(const std::string& serialNumber, std::vector<CEthernetDevice>& devices);
    // True when at least one device of that type was found.
    virtual bool GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices) = 0;
    // Asks for the devices with that serial number to be resolved anew.
    virtual void ResolveMatching(const std::string& serialNumber) = 0;
    // Resolves the devices with that serial number and picks the first on
    // IPv6 whose "hw" gives that type code; device is assigned only then.
    virtual bool ResolveDevices(int deviceTypeCode, const std::string& serialNumber, CEthernetDevice& device) = 0;
    // The devices at the network address of the device that ResolveDevices
    // picks, with TXT properties, that device itself left out; true when any
    // were appended.
    virtual bool FindCompanionDevices(int deviceTypeCode, const std::string& serialNumber,
                                      std::vector<CEthernetDevice>& devices) = 0;
    // The first device of the family's types with that serial number; with
    // wait, up to five passes with a pause after each.
    virtual bool FindDeviceBySerial(const std::string& serialNumber, CEthernetDevice& device, bool wait) = 0;
};

// A private picture of the devices on the network for one window, kept
// current in the background; the owner's calls never wait for the network.
// (Elsewhere RequestResolve is ResolveBySerialNumber.)
class CIpDeviceDiscoveryCache {
public:
    virtual ~CIpDeviceDiscoveryCache() = default;
    // Starts the search for the type's devices.
    virtual void AddServiceType(const std::string& serviceType) = 0;
    // Appends copies of the current records; nothing is removed first.
    virtual void GetDevices(std::vector<CEthernetDevice>& devices) = 0;
    // Asks for the devices with that serial number, read as a decimal
    // number, to be resolved; false, with nothing asked, when the text is no
    // such number. Returns at once.
    virtual bool RequestResolve(const std::string& serialNumber) = 0;
    // False while the last look found no discovery service (the list is
    // then empty for want of it, not of devices). Any thread.
    virtual bool ServiceReachable() const { return true; }
};

// The text said when no discovery service can be reached.
inline constexpr const char* kDiscoveryUnreachableText = "The discovery service cannot be reached.";

// A serial number's text as the unsigned 32-bit decimal number it is, with
// the properties' rule: the whole text, digits only. False, with the output
// as it was, otherwise.
bool ReadDecimalSerialNumber(const std::string& text, std::uint32_t& value);

// Makes a cache: the one of the installed factory, else one over the
// process-wide manager.
std::unique_ptr<CIpDeviceDiscoveryCache> MakeIpDeviceDiscoveryCache();
using IpDeviceDiscoveryCacheFactory = std::unique_ptr<CIpDeviceDiscoveryCache> (*)();
// Installs the factory (null removes it); returns the previous one.
IpDeviceDiscoveryCacheFactory SetIpDeviceDiscoveryCacheFactory(IpDeviceDiscoveryCacheFactory factory);

// The process-wide manager: the one installed, else the provider's, made at
// the first call (a failure to make it reaches that caller, and the next call
// tries again); with neither, EMissingWiring.
CIpDeviceDiscoveryManager& GetIpDeviceDiscoveryManager();
// Wins over the provider's; null takes it back.
void SetIpDeviceDiscoveryManager(CIpDeviceDiscoveryManager* manager);
// Makes the process-wide manager; may raise.
using IpDeviceDiscoveryProvider = std::unique_ptr<CIpDeviceDiscoveryManager> (*)();
// Installs the provider (null removes it); returns the previous one.
IpDeviceDiscoveryProvider SetIpDeviceDiscoveryProvider(IpDeviceDiscoveryProvider provider);
// Destroys the manager the provider made, if any; a later call makes anew.
void ReleaseIpDeviceDiscoveryManager();
// Makes the process-wide manager the one the device kinds register with.
void InstallDiscoveryServiceRegistry();

// The socket library's start-up holder. POSIX sockets need no start-up, so
// Startup always succeeds (the failures the Windows program can meet, codes 1
// "Incorrect or missing WS2_32.DLL" and 2 "Incompatible version of
// WS2_32.DLL", cannot happen); the drivers keep the call where they start.
class CWSAWrapper {
public:
    bool Startup() { return true; }
};
