#include "comms/ip_clock.h"

#include <chrono>

std::uint32_t IpClock::Ticks()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool IpClock::Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, int ms,
                   const std::function<bool()>& ready)
{
    return condition.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

IpClock& SystemIpClock()
{
    static IpClock clock;
    return clock;
}
