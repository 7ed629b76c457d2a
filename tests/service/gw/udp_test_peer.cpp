/*
 * Gives the tests their own end of a UDP exchange on loopback, built on plain sockets apart from
 * the transports under test. A peer binds in its constructor and learns its port there; SendTo and
 * Receive then share that one descriptor, so an answer to the sending port comes back to the same
 * peer. The constructor reports no failure, so a test asks IsBound first. WaitReadable does the
 * bounded waiting for Receive and also serves the tests on the transports' event descriptors.
 */
#include "tests/service/gw/udp_test_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace qrntest {

qrn::CQrnDiscoveryDeviceAddress Loopback6(std::uint16_t port)
{
    qrn::CQrnDiscoveryDeviceAddress address;
    address.m_family = 23;
    address.m_port = port;
    // Only the last byte is set, so [::1] relies on the record starting out with a zero address.
    address.m_addr[15] = 1;
    return address;
}

qrn::CQrnDiscoveryDeviceAddress Any6(std::uint16_t port)
{
    qrn::CQrnDiscoveryDeviceAddress address;
    address.m_family = 23;
    address.m_port = port;
    return address;
}

bool WaitReadable(int fd, std::chrono::milliseconds bound)
{
    pollfd watch{fd, POLLIN, 0};
    // A timeout (0) and a failed poll (-1) both give false, and so does a descriptor that reports
    // only an error.
    return ::poll(&watch, 1, int(bound.count())) == 1 && (watch.revents & POLLIN);
}

UdpPeer::UdpPeer(bool ipv6, std::uint16_t port) : m_ipv6(ipv6)
{
    m_fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    if (ipv6) {
        sockaddr_in6 local{};
        local.sin6_family = AF_INET6;
        local.sin6_addr = in6addr_loopback;
        local.sin6_port = htons(port);
        socklen_t length = sizeof local;
        // After the bind, getsockname overwrites local, which is how a port chosen by the system
        // for port 0 reaches m_port.
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0
                  && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
        m_port = ntohs(local.sin6_port);
    } else {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(port);
        socklen_t length = sizeof local;
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0
                  && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) == 0;
        m_port = ntohs(local.sin_port);
    }
}

UdpPeer::~UdpPeer()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool UdpPeer::SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes)
{
    ssize_t sent;
    if (m_ipv6) {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_addr = in6addr_loopback;
        to.sin6_port = htons(port);
        sent = ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } else {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sent = ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    return sent == ssize_t(bytes.size());
}

std::vector<std::uint8_t> UdpPeer::Receive(std::chrono::milliseconds bound)
{
    if (!WaitReadable(m_fd, bound))
        return {};
    std::vector<std::uint8_t> bytes(65536);
    // A descriptor reported readable can still have nothing to give, so the read must not block.
    // The buffer is larger than the largest UDP payload, so no datagram is cut.
    const ssize_t got = ::recv(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
    bytes.resize(got > 0 ? std::size_t(got) : 0);
    return bytes;
}

} // namespace qrntest
