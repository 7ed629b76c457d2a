/*
 * Turns a discovery address record into the platform's socket structures and into text. The two
 * socket conversions each accept one family and answer false for any other, and the text form
 * tries them in turn, so an unknown family ends in false with the output string untouched.
 */
#include "service/engine/device_address.h"

#include "service/common/text_conversion.h"
#include "service/engine/location_key.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace qrn {

bool IsLinkLocalIPv6(const std::uint8_t bytes[16])
{
    if (bytes[0] != 0xFE || bytes[1] != 0x80)
        return false;
    // Bytes 2 to 7 complete the 64-bit prefix: fe80:0:0:1::1 has 1 in bytes[7] and does not count
    // as link-local.
    for (int i = 2; i < 8; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

bool DeviceAddressToSockAddrIn(const CQrnDiscoveryDeviceAddress& address, sockaddr_in& out)
{
    if (address.m_family != kFamilyIPv4)
        return false;
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(address.m_port);
    std::memcpy(&out.sin_addr, address.m_addr, 4);
    return true;
}

bool DeviceAddressToSockAddrIn6(const CQrnDiscoveryDeviceAddress& address, sockaddr_in6& out)
{
    if (address.m_family != kFamilyIPv6)
        return false;
    out = sockaddr_in6{};
    // The platform's own constant, not a copy of the record's 23, which need not be the same
    // number.
    out.sin6_family = AF_INET6;
    out.sin6_port = htons(address.m_port);
    std::memcpy(&out.sin6_addr, address.m_addr, 16);
    out.sin6_scope_id = IsLinkLocalIPv6(address.m_addr) ? std::uint32_t(address.m_interface) : 0;
    return true;
}

bool DeviceAddressToString(const CQrnDiscoveryDeviceAddress& address, std::wstring& out)
{
    char text[INET6_ADDRSTRLEN + 32];
    std::string printed;
    if (sockaddr_in v4; DeviceAddressToSockAddrIn(address, v4)) {
        if (!::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text))
            return false;
        printed = text;
        if (address.m_port)
            printed += ":" + std::to_string(address.m_port);
    } else if (sockaddr_in6 v6; DeviceAddressToSockAddrIn6(address, v6)) {
        if (!::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text))
            return false;
        printed = text;
        // The scope is appended before the brackets go round, so fe80::1 with interface 3 and port
        // 80 becomes "[fe80::1%3]:80".
        if (v6.sin6_scope_id)
            printed += "%" + std::to_string(v6.sin6_scope_id);
        if (address.m_port)
            printed = "[" + printed + "]:" + std::to_string(address.m_port);
    } else {
        return false;
    }
    out = FromUtf8(printed);
    return true;
}

} // namespace qrn
