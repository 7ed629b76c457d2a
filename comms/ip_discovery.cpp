#include "comms/ip_discovery.h"

#include "comms/static_device_discovery.h"
#include "platform/ip_address_text.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

template <typename T>
bool NumberProperty(const CEthernetDevice& device, const char* key, T& value)
{
    std::string text;
    if (!device.GetProperty(key, text) || text.empty())
        return false;
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

std::atomic<CIpDeviceDiscoveryManager*> g_manager{nullptr};

} // namespace

std::string CEthernetDevice::GetAddressText(bool withPort) const
{
    if (family == kFamilyIpV4) {
        const std::string text = IpV4AddressText(address);
        if (text.empty())
            return {};
        return withPort ? text + ":" + std::to_string(port) : text;
    }
    if (family == kFamilyIpV6) {
        std::string host = IpV6AddressText(address);
        if (host.empty())
            return {};
        if (interfaceIndex != 0)
            host += "%" + std::to_string(interfaceIndex);
        return withPort ? "[" + host + "]:" + std::to_string(port) : host;
    }
    return {};
}

bool CEthernetDevice::GetProperty(const std::string& key, std::string& value) const
{
    const auto found = properties.find(key);
    if (found == properties.end())
        return false;
    value = found->second;
    return true;
}

std::string CEthernetDevice::GetSerialNumberText() const
{
    std::string serial;
    GetProperty("ser", serial);
    return serial;
}

bool CEthernetDevice::GetCanInterface(std::int32_t& value) const { return NumberProperty(*this, "canif", value); }
bool CEthernetDevice::GetCommsVersion(std::int32_t& value) const { return NumberProperty(*this, "comver", value); }
bool CEthernetDevice::GetRequestBase(std::uint16_t& value) const { return NumberProperty(*this, "reqbase", value); }
bool CEthernetDevice::GetResponseBase(std::uint16_t& value) const { return NumberProperty(*this, "resbase", value); }
bool CEthernetDevice::GetGatewayOverlap(std::uint32_t& value) const
{
    return NumberProperty(*this, "gw_overlap", value);
}
bool CEthernetDevice::GetGatewaySetSize(std::uint32_t& value) const { return NumberProperty(*this, "gw_set", value); }
bool CEthernetDevice::GetGatewayExamineSize(std::uint32_t& value) const
{
    return NumberProperty(*this, "gw_examine", value);
}

bool CIpDeviceDiscoveryManager::FindCompanionDevices(int deviceTypeCode, const std::string& serialNumber,
                                                     std::vector<CEthernetDevice>& devices)
{
    char serviceType[32];
    std::snprintf(serviceType, sizeof serviceType, "_quarn-%02X._udp", static_cast<unsigned>(deviceTypeCode & 0xFF));
    std::vector<CEthernetDevice> all;
    if (!GetEthernetDevices(all))
        return false;
    const CEthernetDevice* device = nullptr;
    for (const CEthernetDevice& candidate : all) {
        if (candidate.serviceType == serviceType && candidate.GetSerialNumberText() == serialNumber) {
            device = &candidate;
            break;
        }
    }
    if (!device)
        return false;
    const std::size_t addressBytes = device->family == kFamilyIpV6 ? 16 : 4;
    bool appended = false;
    for (const CEthernetDevice& candidate : all) {
        if (candidate.family != device->family
            || std::memcmp(candidate.address, device->address, addressBytes) != 0 || !candidate.HasProperties()
            || candidate.GetSerialNumberText() == serialNumber)
            continue;
        devices.push_back(candidate);
        appended = true;
    }
    return appended;
}

bool IsCanBridgedDevice(const CEthernetDevice& device)
{
    std::int32_t canInterface = 0, commsVersion = 0;
    std::uint16_t requestBase = 0, responseBase = 0;
    return device.GetCanInterface(canInterface) && device.GetCommsVersion(commsVersion)
        && device.GetRequestBase(requestBase) && device.GetResponseBase(responseBase);
}

CIpDeviceDiscoveryManager& GetIpDeviceDiscoveryManager()
{
    if (CIpDeviceDiscoveryManager* installed = g_manager.load())
        return *installed;
    static CStaticDeviceDiscovery standIn;
    return standIn;
}

void SetIpDeviceDiscoveryManager(CIpDeviceDiscoveryManager* manager)
{
    g_manager.store(manager);
}

void InstallDiscoveryServiceRegistry()
{
    SetDiscoveryServiceRegistryProvider([]() -> IDiscoveryServiceRegistry& { return GetIpDeviceDiscoveryManager(); });
}
