#pragma once

#include <cstdint>

namespace qrn {

// ICMP echo over the system's datagram ping sockets, which need no special
// privilege: only membership of net.ipv4.ping_group_range. A family whose
// socket the system refuses answers every echo with false.
class CIcmpPinger {
public:
    static constexpr int kMaxTimeoutMs = 10000;

    CIcmpPinger();
    ~CIcmpPinger();
    CIcmpPinger(const CIcmpPinger&) = delete;
    CIcmpPinger& operator=(const CIcmpPinger&) = delete;

    // Family 2 or 23.
    bool IsAvailable(std::int16_t family) const;

    // One echo with the payload "Quarn-PING" and its zero; true when a
    // matching reply came within the time-out (at most kMaxTimeoutMs). An
    // IPv6 echo leaves with hop limit 255 and the interface as its scope.
    bool Echo(std::int16_t family, const std::uint8_t address[16], std::int32_t interface, int timeoutMs);

private:
    int m_socket4 = -1;
    int m_socket6 = -1;
    std::uint16_t m_sequence = 0;
};

} // namespace qrn
