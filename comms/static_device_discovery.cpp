#include "comms/static_device_discovery.h"

#include "platform/ip_address_text.h"

#include <QtGlobal>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

bool ReadStaticFile(std::vector<CEthernetDevice>& devices)
{
    const char* path = std::getenv("KVR_STATIC_DEVICES");
    if (!path || !*path) {
        static std::once_flag said;
        std::call_once(said, [] { qWarning("Network discovery of devices is not available yet."); });
        return false;
    }
    std::ifstream file(path);
    if (!file)
        return false;
    std::stringstream text;
    text << file.rdbuf();
    devices = ParseStaticDevices(text.str());
    return true;
}

} // namespace

std::vector<CEthernetDevice> ParseStaticDevices(const std::string& text)
{
    std::vector<CEthernetDevice> devices;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        CEthernetDevice device;
        bool placed = false;
        std::istringstream fields(line);
        std::string field;
        while (fields >> field) {
            const auto equals = field.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string key = field.substr(0, equals);
            const std::string value = field.substr(equals + 1);
            if (key == "service") {
                device.serviceType = value;
            } else if (key == "name") {
                device.name = value;
            } else if (key == "address") {
                if (ParseIpV4Address(value, device.address)) {
                    device.family = kFamilyIpV4;
                    placed = true;
                } else if (ParseIpV6Address(value, device.address)) {
                    device.family = kFamilyIpV6;
                    placed = true;
                }
            } else if (key == "port") {
                device.port = static_cast<std::uint16_t>(std::strtoul(value.c_str(), nullptr, 10));
            } else if (key == "ifindex") {
                device.interfaceIndex = static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
            } else {
                device.properties[key] = value;
            }
        }
        if (placed)
            devices.push_back(device);
    }
    return devices;
}

void CStaticDeviceDiscovery::AddServiceType(const std::string&) {}

bool CStaticDeviceDiscovery::GetEthernetDevices(std::vector<CEthernetDevice>& devices)
{
    devices.clear();
    return ReadStaticFile(devices);
}

bool CStaticDeviceDiscovery::GetServiceDevices(const std::string& serviceType, std::vector<CEthernetDevice>& devices)
{
    std::vector<CEthernetDevice> all;
    devices.clear();
    if (!ReadStaticFile(all))
        return false;
    for (const auto& device : all) {
        if (device.serviceType == serviceType)
            devices.push_back(device);
    }
    return !devices.empty();
}
