#include "service/gw/socket_address.h"

#include "service/engine/location_key.h"

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qrn {

bool SockAddrToDeviceAddress(const sockaddr* address, unsigned length, CQrnDiscoveryDeviceAddress& out)
{
    if (!address || length < sizeof(sa_family_t))
        return false;
    if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in v4;
        std::memcpy(&v4, address, sizeof v4);
        out = CQrnDiscoveryDeviceAddress{};
        out.m_family = kFamilyIPv4;
        out.m_port = ntohs(v4.sin_port);
        std::memcpy(out.m_addr, &v4.sin_addr, 4);
        return true;
    }
    if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 v6;
        std::memcpy(&v6, address, sizeof v6);
        out = CQrnDiscoveryDeviceAddress{};
        out.m_family = kFamilyIPv6;
        out.m_port = ntohs(v6.sin6_port);
        std::memcpy(out.m_addr, &v6.sin6_addr, 16);
        out.m_interface = static_cast<std::int32_t>(v6.sin6_scope_id);
        return true;
    }
    return false;
}

bool DeviceAddressToSockAddr(const CQrnDiscoveryDeviceAddress& address, sockaddr_storage& out, unsigned& length)
{
    std::memset(&out, 0, sizeof out);
    if (sockaddr_in v4; DeviceAddressToSockAddrIn(address, v4)) {
        std::memcpy(&out, &v4, sizeof v4);
        length = sizeof v4;
        return true;
    }
    if (sockaddr_in6 v6; DeviceAddressToSockAddrIn6(address, v6)) {
        std::memcpy(&out, &v6, sizeof v6);
        length = sizeof v6;
        return true;
    }
    return false;
}

} // namespace qrn
