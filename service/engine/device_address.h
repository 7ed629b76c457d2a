#pragma once

#include <cstdint>
#include <string>

struct sockaddr_in;
struct sockaddr_in6;

namespace qrn {

// The address record the service hands its clients: family 2 or 23, the
// port in host order, the address bytes (IPv4 in the first 4), and the
// interface index.
struct CQrnDiscoveryDeviceAddress {
    std::int16_t m_family = 0;
    std::uint16_t m_port = 0;
    std::uint8_t m_addr[16] = {};
    std::int32_t m_interface = 0;
};

// fe80::/64.
bool IsLinkLocalIPv6(const std::uint8_t bytes[16]);

// Only for family 2; the output is left alone otherwise.
bool DeviceAddressToSockAddrIn(const CQrnDiscoveryDeviceAddress& address, sockaddr_in& out);
// Only for family 23; the scope is the record's interface for a link-local
// address, else 0.
bool DeviceAddressToSockAddrIn6(const CQrnDiscoveryDeviceAddress& address, sockaddr_in6& out);
// "a.b.c.d:port" and "[addr%scope]:port"; without a port when it is 0
// ("a.b.c.d", "addr%scope"); the scope only for a link-local address.
bool DeviceAddressToString(const CQrnDiscoveryDeviceAddress& address, std::wstring& out);

} // namespace qrn
