#pragma once

#include <cstdint>

// Time as the socket drivers see it: a millisecond tick count and a bounded
// wait for a socket. Tests put in a clock whose waits cost no real time.
class IpClock {
public:
    virtual ~IpClock() = default;
    virtual std::uint32_t Ticks();
    // Waits at most ms for the socket to have something to read: 1 when it
    // has, 0 when the time ran out, -1 when the wait failed.
    virtual int WaitReadable(int fd, int ms);
};

// The steady clock of the system.
IpClock& SystemIpClock();
