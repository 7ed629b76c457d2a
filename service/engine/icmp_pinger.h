#pragma once

#include "service/common/waitable_event.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qrn {

// ICMP echo, one socket per echo so that any number of threads ping at once
// and no echo sees another's replies. The system's datagram ping sockets come
// first: they need no privilege, only membership of
// net.ipv4.ping_group_range. Where that range leaves the process out (Debian
// keeps it empty), a raw ICMP socket, which needs CAP_NET_RAW (the unit
// grants it and nothing else). A family with neither answers every echo with
// false.
class CIcmpPinger {
public:
    static constexpr int kMaxTimeoutMs = 10000;

    enum class Means { None, Datagram, Raw };

    CIcmpPinger();
    CIcmpPinger(const CIcmpPinger&) = delete;
    CIcmpPinger& operator=(const CIcmpPinger&) = delete;

    // Family 2 or 23.
    Means MeansOf(std::int16_t family) const;

    struct Target {
        std::int16_t family;
        std::uint8_t address[16];
        std::int32_t interface;
    };
    // The echo's data: "Quarn-PING" and its zero, then a token drawn afresh
    // for each echo, so that nobody who has not seen the echo can answer it.
    static constexpr std::size_t kTokenBytes = 16;
    static constexpr std::size_t kPayloadBytes = 11 + kTokenBytes;

    // An echo to each target at once, all within the one time-out (at most
    // kMaxTimeoutMs); true as soon as a reply came from one that carries the
    // echo's identifier, sequence and data. A raw echo's identifier is drawn
    // at random (a datagram socket's is the system's); sequences start at a
    // random number. An IPv6 echo leaves with hop limit 255 and the interface
    // as its scope. Targets of a family without a means are skipped. False
    // as soon as `cancel` is set (from any thread). Any thread.
    bool EchoAny(const std::vector<Target>& targets, int timeoutMs, const CWaitableEvent* cancel = nullptr);

private:
    Means m_means4 = Means::None;
    Means m_means6 = Means::None;
    std::atomic<std::uint16_t> m_sequence{0};
};

} // namespace qrn
