#pragma once

#include "platform/socket_api.h"

#include <cstddef>
#include <cstdint>

// Time as the socket drivers see it: a millisecond tick count and a bounded
// wait for a socket. Tests put in a clock whose waits cost no real time.
class IpClock {
public:
    virtual ~IpClock() = default;
    virtual std::uint32_t Ticks();
    // Receives from a blocking socket whose own receive time-out
    // (SO_RCVTIMEO) the caller set to ms: waiting and taking are one call.
    // What Recv gives; a time-out fails with WSAEWOULDBLOCK.
    virtual ssize_t ReceiveWithin(int fd, void* buffer, std::size_t count, int ms);
};

// The steady clock of the system.
IpClock& SystemIpClock();
