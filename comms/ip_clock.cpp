/*
 * Supplies the default clock: steady milliseconds, and a receive bounded by the socket's own
 * time-out.
 */
#include "comms/ip_clock.h"

#include "platform/socket_api.h"

#include <chrono>

std::uint32_t IpClock::Ticks()
{
    using namespace std::chrono;
    // Wraps after about 49.7 days.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ssize_t IpClock::ReceiveWithin(int fd, void* buffer, std::size_t count, int)
{
    return Sockets().Recv(fd, buffer, count);
}

IpClock& SystemIpClock()
{
    static IpClock clock;
    return clock;
}
