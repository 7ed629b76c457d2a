#include "service/engine/icmp_pinger.h"

#include "service/engine/discovery_log.h"
#include "service/engine/location_key.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrn {

namespace {

constexpr char kPayload[] = "Quarn-PING"; // sent with its zero: 11 bytes

int OpenPingSocket(int domain, int protocol)
{
    return ::socket(domain, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
}

// Replies to earlier echoes that came after their time-out.
void DrainStaleReplies(int fd)
{
    char buffer[512];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

} // namespace

CIcmpPinger::CIcmpPinger()
{
    m_socket4 = OpenPingSocket(AF_INET, IPPROTO_ICMP);
    const int error4 = m_socket4 < 0 ? errno : 0;
    m_socket6 = OpenPingSocket(AF_INET6, IPPROTO_ICMPV6);
    const int error6 = m_socket6 < 0 ? errno : 0;
    if (m_socket6 >= 0) {
        const int hops = 255;
        ::setsockopt(m_socket6, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof hops);
    }
    if (error4 || error6) {
        DiscoveryWarning("Pings are not available for%s%s (%s): this process's group must be within "
                         "net.ipv4.ping_group_range",
                         error4 ? " IPv4" : "", error6 ? " IPv6" : "", std::strerror(error4 ? error4 : error6));
    }
}

CIcmpPinger::~CIcmpPinger()
{
    if (m_socket4 >= 0)
        ::close(m_socket4);
    if (m_socket6 >= 0)
        ::close(m_socket6);
}

bool CIcmpPinger::IsAvailable(std::int16_t family) const
{
    return family == kFamilyIPv4 ? m_socket4 >= 0 : family == kFamilyIPv6 ? m_socket6 >= 0 : false;
}

bool CIcmpPinger::Echo(std::int16_t family, const std::uint8_t address[16], std::int32_t interface, int timeoutMs)
{
    if (!IsAvailable(family))
        return false;
    const bool v4 = family == kFamilyIPv4;
    const int fd = v4 ? m_socket4 : m_socket6;
    DrainStaleReplies(fd);

    // The system fills in the identifier of a ping socket and checks the sum.
    const std::uint16_t sequence = ++m_sequence;
    std::uint8_t request[8 + sizeof kPayload] = {};
    request[0] = v4 ? ICMP_ECHO : ICMP6_ECHO_REQUEST;
    request[6] = std::uint8_t(sequence >> 8);
    request[7] = std::uint8_t(sequence);
    std::memcpy(request + 8, kPayload, sizeof kPayload);

    sockaddr_storage destination{};
    socklen_t length = 0;
    if (v4) {
        auto* to = reinterpret_cast<sockaddr_in*>(&destination);
        to->sin_family = AF_INET;
        std::memcpy(&to->sin_addr, address, 4);
        length = sizeof *to;
    } else {
        auto* to = reinterpret_cast<sockaddr_in6*>(&destination);
        to->sin6_family = AF_INET6;
        std::memcpy(&to->sin6_addr, address, 16);
        to->sin6_scope_id = std::uint32_t(interface);
        length = sizeof *to;
    }
    if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&destination), length) < 0)
        return false;

    // A client's time-out would otherwise hold the engine thread for every client.
    const int bounded = std::clamp(timeoutMs, 0, kMaxTimeoutMs);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bounded);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        std::uint8_t reply[512];
        const ssize_t got = ::recv(fd, reply, sizeof reply, MSG_DONTWAIT);
        if (got < 8)
            continue;
        const std::uint8_t expectedType = v4 ? ICMP_ECHOREPLY : ICMP6_ECHO_REPLY;
        const std::uint16_t replySequence = std::uint16_t((reply[6] << 8) | reply[7]);
        if (reply[0] == expectedType && replySequence == sequence)
            return true;
    }
}

} // namespace qrn
