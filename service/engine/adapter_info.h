#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qrn {

// One network interface as the system lists it.
struct AdapterRecord {
    std::uint32_t index = 0;     // the interface index, for both families
    std::uint32_t ipv6Index = 0; // the same number
    std::string name;            // the interface name ("GUID" and "name")
    std::wstring friendlyName;   // the interface name
    std::wstring description;    // its alias, or the name
    std::vector<std::uint8_t> hardwareAddress;
    std::uint32_t mtu = 0;
    std::uint32_t ifType = 0; // the IANA interface type number
};

// The system's interface list, read once and never changed after.
class CAdapterInfo {
public:
    explicit CAdapterInfo(std::vector<AdapterRecord> adapters) : m_adapters(std::move(adapters)) {}
    const std::vector<AdapterRecord>& Adapters() const { return m_adapters; }

private:
    std::vector<AdapterRecord> m_adapters;
};

// Reads the interfaces now: getifaddrs for the names, indexes and hardware
// addresses, the interface folders of the system for MTU, type and alias.
std::shared_ptr<const CAdapterInfo> ReadAdapterInfo();

// The cached list, read when the cache is empty.
std::shared_ptr<const CAdapterInfo> GetAdapterInfo();
// Drops the cached list; holders of the old one keep it.
void ResetAdapterInfo();

// The first adapter whose index (family 2) or IPv6 index (family 23) is the
// given one; false for other families or no match.
bool FindAdapter(const CAdapterInfo& info, std::int16_t family, std::uint32_t index, AdapterRecord& out);

// The IANA type of an interface of the given hardware type (the system's
// ARPHRD number), wireless or not.
std::uint32_t InterfaceTypeOf(std::uint32_t hardwareType, bool wireless);
std::int32_t MetricOf(std::uint32_t ifType);
const wchar_t* MetricTypeName(std::int32_t metric);
// Bytes as "%.2X" joined by "-"; empty for none.
std::wstring FormatHardwareAddress(const std::vector<std::uint8_t>& bytes);

using InterfaceProperties = std::vector<std::pair<std::wstring, std::wstring>>;

// The properties of the interface a location was seen on: "loc" and
// "family" always; "index", "GUID", "name", "desc", "MTU", "type", "metric"
// and "MAC" when the adapter is found, and then its metric and MAC text.
void BuildInterfaceProperties(const CAdapterInfo& info, std::int32_t interface, std::int32_t protocol,
                              InterfaceProperties& properties, std::int32_t& metric, std::wstring& mac);

} // namespace qrn
