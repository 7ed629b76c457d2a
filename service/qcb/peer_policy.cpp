#include "service/qcb/peer_policy.h"

#include <algorithm>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace QCB::UDP {

namespace {

constexpr auto kRereadAfter = std::chrono::seconds(1);

bool InPrefix(const std::uint8_t address[16], const OnLinkPrefix& prefix)
{
    const int whole = prefix.length / 8;
    if (std::memcmp(address, prefix.bytes, std::size_t(whole)) != 0)
        return false;
    const int bits = prefix.length % 8;
    if (bits == 0)
        return true;
    const std::uint8_t mask = std::uint8_t(0xFF << (8 - bits));
    return (address[whole] & mask) == (prefix.bytes[whole] & mask);
}

int PrefixLength(const sockaddr_in6& mask)
{
    int length = 0;
    for (const std::uint8_t byte : mask.sin6_addr.s6_addr) {
        for (int bit = 7; bit >= 0 && (byte >> bit) & 1; --bit)
            ++length;
        if (byte != 0xFF)
            break;
    }
    return length;
}

} // namespace

const char* RefusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::kServed:
        return "served";
    case Refusal::kIpv4:
        return "an IPv4 source";
    case Refusal::kNotUnicast:
        return "not a unicast source";
    case Refusal::kPortZero:
        return "source port 0";
    case Refusal::kOffLink:
        return "not on the interface's link";
    }
    return "refused";
}

Refusal ClassifySource(const qrn::CQrnDiscoveryDeviceAddress& source, std::int32_t arrival,
                       const std::vector<OnLinkPrefix>& prefixes, bool arrivedOnLoopback)
{
    static constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static constexpr std::uint8_t kUnspecified[16] = {};
    static constexpr std::uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const std::uint8_t* a = source.m_addr;
    if (source.m_family != 23 || std::memcmp(a, kMappedPrefix, sizeof kMappedPrefix) == 0)
        return Refusal::kIpv4;
    if (a[0] == 0xFF || std::memcmp(a, kUnspecified, 16) == 0)
        return Refusal::kNotUnicast;
    if (source.m_port == 0)
        return Refusal::kPortZero;
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80)
        return Refusal::kServed;
    if (std::memcmp(a, kLoopback, 16) == 0)
        return arrivedOnLoopback ? Refusal::kServed : Refusal::kOffLink;
    const bool onLink = std::any_of(prefixes.begin(), prefixes.end(), [&](const OnLinkPrefix& prefix) {
        return prefix.interface == arrival && arrival != 0 && InPrefix(a, prefix);
    });
    return onLink ? Refusal::kServed : Refusal::kOffLink;
}

const std::vector<OnLinkPrefix>& COnLinkTable::Prefixes(std::chrono::steady_clock::time_point now)
{
    Refresh(now);
    return m_prefixes;
}

bool COnLinkTable::IsLoopback(std::int32_t interface, std::chrono::steady_clock::time_point now)
{
    Refresh(now);
    return std::find(m_loopbacks.begin(), m_loopbacks.end(), interface) != m_loopbacks.end();
}

void COnLinkTable::Refresh(std::chrono::steady_clock::time_point now)
{
    if (m_valid && now - m_read < kRereadAfter)
        return;
    m_valid = true;
    m_read = now;
    m_prefixes.clear();
    m_loopbacks.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return;
    for (const ifaddrs* at = list; at; at = at->ifa_next) {
        const std::int32_t index = std::int32_t(::if_nametoindex(at->ifa_name));
        if (index == 0)
            continue;
        if ((at->ifa_flags & IFF_LOOPBACK)
            && std::find(m_loopbacks.begin(), m_loopbacks.end(), index) == m_loopbacks.end())
            m_loopbacks.push_back(index);
        if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET6 || !at->ifa_netmask)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in6*>(at->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in6*>(at->ifa_netmask);
        OnLinkPrefix prefix;
        prefix.interface = index;
        prefix.length = PrefixLength(*mask);
        for (int i = 0; i < 16; ++i)
            prefix.bytes[i] = std::uint8_t(address->sin6_addr.s6_addr[i] & mask->sin6_addr.s6_addr[i]);
        m_prefixes.push_back(prefix);
    }
    ::freeifaddrs(list);
}

} // namespace QCB::UDP
