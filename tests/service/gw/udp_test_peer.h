#pragma once

#include "service/engine/device_address.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace qrntest {

// [::1] or [::] with the port, as the service's address record.
qrn::CQrnDiscoveryDeviceAddress Loopback6(std::uint16_t port);
qrn::CQrnDiscoveryDeviceAddress Any6(std::uint16_t port);

// True once the descriptor is readable, within the bound.
bool WaitReadable(int fd, std::chrono::milliseconds bound = std::chrono::seconds(10));

// A plain UDP socket of the test's own on loopback.
class UdpPeer {
public:
    // IPv6 on [::1], or IPv4 on 127.0.0.1; port 0 for an ephemeral one.
    explicit UdpPeer(bool ipv6 = true, std::uint16_t port = 0);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool IsBound() const { return m_bound; }
    std::uint16_t Port() const { return m_port; }
    int Socket() const { return m_fd; }
    bool SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes);
    // One datagram within the bound, or nothing.
    std::vector<std::uint8_t> Receive(std::chrono::milliseconds bound = std::chrono::seconds(10));

private:
    bool m_ipv6;
    int m_fd = -1;
    bool m_bound = false;
    std::uint16_t m_port = 0;
};

} // namespace qrntest
