/*
 * Reads the system's network interfaces into records and derives from them the properties reported
 * for a location. ReadAdapterInfo merges the getifaddrs entries by interface name and adds what
 * the files under /sys/class/net tell. GetAdapterInfo keeps one such list for its callers until
 * ResetAdapterInfo drops it, both under one mutex. BuildInterfaceProperties finds a record by
 * family and index, then goes from its interface type to a metric and from the metric to a type
 * name.
 */
#include "service/engine/adapter_info.h"

#include "service/common/text_conversion.h"
#include "service/engine/location_key.h"

#include <fstream>
#include <map>
#include <mutex>

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/stat.h>

namespace qrn {

namespace {

std::mutex g_adapterLock;
std::shared_ptr<const CAdapterInfo> g_adapters; // guarded by g_adapterLock

std::string ReadInterfaceFile(const std::string& name, const char* file)
{
    // A file that can't be opened or read leaves the text empty; callers take that as no value.
    std::ifstream in("/sys/class/net/" + name + "/" + file);
    std::string text;
    std::getline(in, text);
    return text;
}

bool IsWireless(const std::string& name)
{
    // Either entry in the interface's folder is enough to count as wireless.
    struct stat status {};
    return ::stat(("/sys/class/net/" + name + "/wireless").c_str(), &status) == 0 ||
           ::stat(("/sys/class/net/" + name + "/phy80211").c_str(), &status) == 0;
}

std::uint32_t ReadNumber(const std::string& name, const char* file)
{
    try {
        // std::stoul throws on empty or non-numeric text, so a missing file ends up as 0 like any
        // other unreadable number.
        return std::uint32_t(std::stoul(ReadInterfaceFile(name, file)));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

// A wireless card usually reports ARPHRD_ETHER too, so the flag decides there: 71 with it, 6
// without. For the other hardware types it is ignored.
std::uint32_t InterfaceTypeOf(std::uint32_t hardwareType, bool wireless)
{
    switch (hardwareType) {
    case ARPHRD_ETHER:
        return wireless ? 71 : 6;
    case ARPHRD_LOOPBACK:
        return 24;
    case ARPHRD_PPP:
        return 23;
    case ARPHRD_IEEE1394:
        return 144;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
        return 131;
    case ARPHRD_IEEE802:
    case ARPHRD_IEEE802_TR:
        return 9;
    default:
        return 0;
    }
}

std::int32_t MetricOf(std::uint32_t ifType)
{
    switch (ifType) {
    case 6: return 750;
    case 9: return 50;
    case 23: return 200;
    case 24: return 1000;
    case 71: return 500;
    case 131: return 250;
    case 144: return 100;
    default: return 0;
    }
}

// Works back from the metric, so the metrics in MetricOf must stay distinct and match these cases.
// A wireless interface goes from type 71 to metric 500 to "wireless"; an unknown type gets metric
// 0 and "other".
const wchar_t* MetricTypeName(std::int32_t metric)
{
    switch (metric) {
    case 750: return L"ethernet";
    case 50: return L"tokenring";
    case 200: return L"ppp";
    case 1000: return L"loopback";
    case 500: return L"wireless";
    case 250: return L"tunnel";
    case 100: return L"1394";
    default: return L"other";
    }
}

std::wstring FormatHardwareAddress(const std::vector<std::uint8_t>& bytes)
{
    std::wstring text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two hex digits and the terminator fit in four characters. The bytes 0x0A and 0x1B give
        // "0A-1B".
        wchar_t part[4];
        std::swprintf(part, 4, L"%.2X", unsigned(bytes[i]));
        if (i)
            text += L'-';
        text += part;
    }
    return text;
}

std::shared_ptr<const CAdapterInfo> ReadAdapterInfo()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::make_shared<const CAdapterInfo>(std::vector<AdapterRecord>{});
    // In the system's order of first appearance.
    std::vector<std::string> order;
    std::map<std::string, AdapterRecord> byName;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name)
            continue;
        const std::string name = entry->ifa_name;
        // getifaddrs lists an interface once for each of its addresses, so a name can come up
        // repeatedly. The files are read at its first entry only.
        auto [found, inserted] = byName.try_emplace(name);
        AdapterRecord& record = found->second;
        if (inserted) {
            order.push_back(name);
            record.index = record.ipv6Index = ::if_nametoindex(name.c_str());
            record.name = name;
            record.friendlyName = FromUtf8(name);
            const std::string alias = ReadInterfaceFile(name, "ifalias");
            record.description = FromUtf8(alias.empty() ? name : alias);
            record.mtu = ReadNumber(name, "mtu");
            record.ifType = InterfaceTypeOf(ReadNumber(name, "type"), IsWireless(name));
        }
        // The hardware address comes in the AF_PACKET entry, which need not be the first one for
        // the name, so this check runs for each entry.
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // sll_addr has room for 8 bytes while sll_halen may state more, so the length is
            // capped before copying.
            const std::size_t length = std::min<std::size_t>(link->sll_halen, 8);
            record.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        }
    }
    ::freeifaddrs(list);
    std::vector<AdapterRecord> adapters;
    // Each name is in the order list once, so no record is moved from twice.
    for (const std::string& name : order)
        adapters.push_back(std::move(byName[name]));
    return std::make_shared<const CAdapterInfo>(std::move(adapters));
}

std::shared_ptr<const CAdapterInfo> GetAdapterInfo()
{
    // The lock is held during the read as well, so threads that find the cache empty together
    // cause one read, not several.
    std::lock_guard guard(g_adapterLock);
    if (!g_adapters)
        g_adapters = ReadAdapterInfo();
    return g_adapters;
}

void ResetAdapterInfo()
{
    std::lock_guard guard(g_adapterLock);
    g_adapters.reset();
}

// Leaves `out` untouched when it returns false.
bool FindAdapter(const CAdapterInfo& info, std::int16_t family, std::uint32_t index, AdapterRecord& out)
{
    if (family != kFamilyIPv4 && family != kFamilyIPv6)
        return false;
    for (const AdapterRecord& adapter : info.Adapters()) {
        if ((family == kFamilyIPv4 ? adapter.index : adapter.ipv6Index) == index) {
            out = adapter;
            return true;
        }
    }
    return false;
}

void BuildInterfaceProperties(const CAdapterInfo& info, std::int32_t interface, std::int32_t protocol,
                              InterfaceProperties& properties, std::int32_t& metric, std::wstring& mac)
{
    properties.clear();
    metric = 0;
    mac.clear();
    const std::int16_t family = FamilyOfProtocol(protocol);
    properties.emplace_back(L"loc", FromUtf8(FormatLocationText({interface, protocol})));
    properties.emplace_back(L"family", std::to_wstring(family));
    AdapterRecord adapter;
    // The sign is tested before the cast: -1 would otherwise be sought as index 4294967295. On
    // this return only "loc" and "family" are set, the metric is 0 and the MAC text is empty.
    if (interface < 0 || !FindAdapter(info, family, std::uint32_t(interface), adapter))
        return;
    metric = MetricOf(adapter.ifType);
    mac = FormatHardwareAddress(adapter.hardwareAddress);
    properties.emplace_back(L"index", std::to_wstring(family == kFamilyIPv4 ? adapter.index : adapter.ipv6Index));
    properties.emplace_back(L"GUID", FromUtf8(adapter.name));
    properties.emplace_back(L"name", adapter.friendlyName);
    properties.emplace_back(L"desc", adapter.description);
    properties.emplace_back(L"MTU", std::to_wstring(adapter.mtu));
    properties.emplace_back(L"type", MetricTypeName(metric));
    properties.emplace_back(L"metric", std::to_wstring(metric));
    properties.emplace_back(L"MAC", mac);
}

} // namespace qrn
