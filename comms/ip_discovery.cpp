/*
 * Turns discovered services into device records and gives the program one process-wide manager to
 * find them with. A record is filled from TXT items first and from the instance name second, and
 * the typed getters then parse its properties on demand. Lookups by serial number filter the
 * manager's full listing unless a manager overrides them. The manager is either an installed one,
 * which is not owned here, or one made lazily by the provider and owned here. Caches come from an
 * installed factory, or else forward each call to that manager.
 */
#include "comms/ip_discovery.h"

#include "foundation/missing_wiring.h"
#include "foundation/string_utils.h"
#include "platform/ip_address_text.h"
#include "comms/discovered_device.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <mutex>

namespace {

bool HexProperty(const CEthernetDevice& device, const char* key, std::uint16_t& value)
{
    std::string text;
    if (!device.GetProperty(key, text))
        return false;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // A bare "0x" is skipped whole, leaves no digit and so fails below.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    std::uint32_t number = 0;
    bool digits = false;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        number = number * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        digits = true;
        // Checking after each digit also prevents overflow: at most 0xFFFF goes into the next
        // step, which gives at most 0xFFFFF.
        if (number > 0xFFFF)
            return false;
    }
    if (!digits)
        return false;
    value = static_cast<std::uint16_t>(number);
    return true;
}

// Until the discovery client installs its own: the process-wide manager,
// asked at each call as the window asked it before it had a cache.
class CManagerDiscoveryCache final : public CIpDeviceDiscoveryCache {
public:
    void AddServiceType(const std::string& serviceType) override
    {
        GetIpDeviceDiscoveryManager().AddServiceType(serviceType);
    }
    void GetDevices(std::vector<CEthernetDevice>& devices) override
    {
        // Collected apart, so the caller's list stays untouched if the manager throws.
        std::vector<CEthernetDevice> found;
        GetIpDeviceDiscoveryManager().GetEthernetDevices(found);
        devices.insert(devices.end(), found.begin(), found.end());
    }
    bool RequestResolve(const std::string& serialNumber) override
    {
        std::uint32_t number = 0;
        // The number serves as a check alone; the text is passed on as it was written, leading
        // zeros included.
        if (!ReadDecimalSerialNumber(serialNumber, number))
            return false;
        GetIpDeviceDiscoveryManager().ResolveMatching(serialNumber);
        return true;
    }
};

std::atomic<IpDeviceDiscoveryCacheFactory> g_cacheFactory{nullptr};
std::atomic<CIpDeviceDiscoveryManager*> g_installed{nullptr};
// Guards g_provider and g_made. The two atomics above are read without it.
std::mutex g_madeLock;
IpDeviceDiscoveryProvider g_provider = nullptr;
std::unique_ptr<CIpDeviceDiscoveryManager> g_made;

} // namespace

bool CIpDeviceDiscoveryManager::GetEthernetDevicesWhere(const std::function<bool(const CEthernetDevice&)>& keep,
                                                        std::vector<CEthernetDevice>& devices)
{
    std::vector<CEthernetDevice> all;
    const bool found = GetEthernetDevices(all);
    for (CEthernetDevice& device : all) {
        if (keep(device))
            devices.push_back(std::move(device));
    }
    // Tells whether the listing found devices, even when keep refused all of them.
    return found;
}

bool CIpDeviceDiscoveryManager::GetEthernetDevicesBySerial(const std::string& serialNumber,
                                                           std::vector<CEthernetDevice>& devices)
{
    // Growth of the list decides the result, since the filter's own result can be true without a
    // match. Entries the caller already had do not count.
    const std::size_t before = devices.size();
    GetEthernetDevicesWhere([&](const CEthernetDevice& device) { return device.GetSerialNumberText() == serialNumber; },
                            devices);
    return devices.size() > before;
}

bool CEthernetDevice::ReadFromServiceDevice(const DiscoveredDevice& device)
{
    properties.clear();
    name = device.name;
    domain = device.domain;
    serviceType = device.type;
    // With an empty list, family, address, port and interfaceIndex keep the values they had before
    // the call.
    if (!device.addresses.empty()) {
        // Until its first location is resolved a device has no address.
        const DiscoveredAddress& first = device.addresses.front();
        std::uint8_t bytes[16] = {};
        // Family 0 marks a location that is unresolved or does not parse. Port and interface then
        // become 0 too, and GetAddressText gives empty text.
        family = 0;
        if (first.resolved && ParseIpV4Address(first.address, bytes))
            family = kFamilyIpV4;
        else if (first.resolved && ParseIpV6Address(first.address, bytes))
            family = kFamilyIpV6;
        std::copy(std::begin(bytes), std::end(bytes), address);
        port = family != 0 ? first.port : 0;
        interfaceIndex = family != 0 ? static_cast<std::uint32_t>(first.interfaceIndex) : 0;
    }
    // TXT items go in before the name is read. Both use emplace, which never replaces, so a "ser"
    // from TXT wins over one in the name.
    const bool whole = ReadProperties(device.txt);
    if (!name.empty())
        MakeNameProperties();
    return whole;
}

bool CEthernetDevice::ReadProperties(const std::vector<std::pair<std::string, std::string>>& items)
{
    // A key without a value (a TXT flag) is no property; the first of a key wins.
    bool whole = true;
    for (const auto& [key, value] : items) {
        if (key.empty() || value.empty()) {
            whole = false;
            continue;
        }
        properties.emplace(key, value);
    }
    return whole;
}

namespace {

// Empty text fails, so a name with nothing before or after its separator makes no properties. The
// cast matters because the character tests are undefined for negative values.
bool AllOf(const std::string& text, int (*test)(int))
{
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

bool IsDecimal(const std::string& text)
{
    return AllOf(text, [](int c) { return c >= '0' && c <= '9' ? 1 : 0; });
}

// A second announcer of a name gets it with " #2" (and so on) behind it.
std::string WithoutRepeatMark(const std::string& name)
{
    // The last mark alone is dropped, and only before digits: "1A:50234 #2" becomes "1A:50234",
    // while "Logger #x" stays whole.
    const std::size_t mark = name.rfind(" #");
    if (mark != std::string::npos && IsDecimal(name.substr(mark + 2)))
        return name.substr(0, mark);
    return name;
}

} // namespace

void CEthernetDevice::MakeNameProperties()
{
    // Only the names devices are given make properties: a serial number read
    // out of any other name would pick a stranger for a logger.
    const std::string plain = WithoutRepeatMark(name);
    const std::size_t colon = plain.find(':');
    if (colon != std::string::npos) {
        const std::string hw = plain.substr(0, colon);
        const std::string serial = plain.substr(colon + 1);
        // "1A:50234" gives hw "1A" and ser "50234"; "1AB:50234" gives nothing, as its first part
        // has three digits.
        if (hw.size() == 2 && AllOf(hw, [](int c) { return std::isxdigit(c); }) && IsDecimal(serial)) {
            properties.emplace("hw", hw);
            properties.emplace("ser", serial);
        }
        // A name with a colon is never tried as the hyphen form, even when it was refused above.
        return;
    }
    const std::size_t hyphen = plain.find('-');
    // A serial number already present stops this form entirely, so device_type is not added
    // either. The colon form above still adds a missing hw in that case.
    if (hyphen == std::string::npos || properties.count("ser") != 0)
        return;
    const std::string type = plain.substr(0, hyphen);
    const std::string serial = plain.substr(hyphen + 1);
    // At least one letter is required, so "2024-17" makes no properties while "AB12-17" does. The
    // 0x80 limit keeps the test to ASCII in any locale.
    const bool typeName = AllOf(type, [](int c) { return c < 0x80 && std::isalnum(c) ? 1 : 0; })
        && std::any_of(type.begin(), type.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    if (typeName && IsDecimal(serial)) {
        properties.emplace("device_type", type);
        properties.emplace("ser", serial);
    }
}

std::string CEthernetDevice::GetAddressText(bool withPort) const
{
    const bool showPort = withPort && port != 0;
    if (family == kFamilyIpV4) {
        const std::string text = IpV4AddressText(address);
        if (text.empty())
            return {};
        return showPort ? text + ":" + std::to_string(port) : text;
    }
    if (family == kFamilyIpV6) {
        std::string host = IpV6AddressText(address);
        if (host.empty())
            return {};
        // The scope belongs inside the brackets: interface 3 and port 8080 give
        // "[fe80::1%3]:8080".
        if (interfaceIndex != 0)
            host += "%" + std::to_string(interfaceIndex);
        return showPort ? "[" + host + "]:" + std::to_string(port) : host;
    }
    return {};
}

bool CEthernetDevice::GetProperty(const std::string& key, std::string& value) const
{
    value.clear();
    const auto found = properties.find(key);
    if (found == properties.end())
        return false;
    value = found->second;
    return true;
}

std::string CEthernetDevice::GetSerialNumberText() const
{
    // An absent "ser" gives empty text; LookupSerialNumber also reports whether it was there.
    std::string serial;
    GetProperty("ser", serial);
    return serial;
}

bool CEthernetDevice::GetPropertyAs(const std::string& key, std::uint32_t& value) const
{
    std::string text;
    if (!GetProperty(key, text) || text.empty())
        return false;
    std::uint32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    // Parsing stops at the first non-digit, so the end check is what refuses "12a". 4294967296
    // fails through the error code, as it exceeds 32 bits.
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool CEthernetDevice::GetRequestBase(std::uint16_t& value) const { return HexProperty(*this, "reqbase", value); }
bool CEthernetDevice::GetResponseBase(std::uint16_t& value) const { return HexProperty(*this, "resbase", value); }

bool IsCanBridgedDevice(const CEthernetDevice& device)
{
    // The parsed values are dropped: being present and well formed is what counts, so a value of 0
    // passes.
    std::uint32_t canInterface = 0, commsVersion = 0;
    std::uint16_t requestBase = 0, responseBase = 0;
    return device.GetCanInterface(canInterface) && device.GetCommsVersion(commsVersion)
        && device.GetRequestBase(requestBase) && device.GetResponseBase(responseBase);
}

CIpDeviceDiscoveryManager& GetIpDeviceDiscoveryManager()
{
    if (CIpDeviceDiscoveryManager* installed = g_installed.load())
        return *installed;
    std::lock_guard<std::mutex> lock(g_madeLock);
    // The provider runs with g_madeLock held, so it must not set a provider or ask for the made
    // manager itself: the mutex is not recursive. If it throws, g_made stays null and the next
    // call tries again.
    if (!g_made && g_provider)
        g_made = g_provider();
    if (!g_made)
        throw EMissingWiring("SetIpDeviceDiscoveryProvider");
    // The reference outlives the lock, but for a made manager it is valid only until
    // ReleaseIpDeviceDiscoveryManager.
    return *g_made;
}

void SetIpDeviceDiscoveryManager(CIpDeviceDiscoveryManager* manager)
{
    // The pointer is not owned, so the manager must stay alive while it is installed or in use.
    g_installed.store(manager);
}

IpDeviceDiscoveryProvider SetIpDeviceDiscoveryProvider(IpDeviceDiscoveryProvider provider)
{
    std::lock_guard<std::mutex> lock(g_madeLock);
    const IpDeviceDiscoveryProvider previous = g_provider;
    // A manager already made stays in use; the new provider is asked once that one has been
    // released.
    g_provider = provider;
    return previous;
}

void ReleaseIpDeviceDiscoveryManager()
{
    // Declared outside the locked block so that the manager is destroyed after the lock is let go.
    // Its destructor may then reach the functions here without a deadlock.
    std::unique_ptr<CIpDeviceDiscoveryManager> made;
    {
        std::lock_guard<std::mutex> lock(g_madeLock);
        made = std::move(g_made);
    }
}

void InstallDiscoveryServiceRegistry()
{
    // The manager is looked up whenever the registry is asked for, so one installed later is
    // honoured.
    SetDiscoveryServiceRegistryProvider([]() -> IDiscoveryServiceRegistry& { return GetIpDeviceDiscoveryManager(); });
}

std::unique_ptr<CIpDeviceDiscoveryCache> MakeIpDeviceDiscoveryCache()
{
    // Loaded once into a local, so a factory removed by another thread cannot turn null between
    // the test and the call.
    if (const IpDeviceDiscoveryCacheFactory factory = g_cacheFactory.load())
        return factory();
    return std::make_unique<CManagerDiscoveryCache>();
}

IpDeviceDiscoveryCacheFactory SetIpDeviceDiscoveryCacheFactory(IpDeviceDiscoveryCacheFactory factory)
{
    return g_cacheFactory.exchange(factory);
}

bool ReadDecimalSerialNumber(const std::string& text, std::uint32_t& value)
{
    if (text.empty())
        return false;
    std::uint32_t parsed = 0;
    // Leading zeros are accepted, so "0042" gives 42; a sign or a blank is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}
