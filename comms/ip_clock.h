#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// Time as the socket drivers see it: a millisecond tick count and a bounded
// wait on a condition. Tests put in a clock whose waits cost no real time.
class IpClock {
public:
    virtual ~IpClock() = default;
    virtual std::uint32_t Ticks();
    // Waits at most ms for ready to hold; its result.
    virtual bool Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, int ms,
                      const std::function<bool()>& ready);
};

// The steady clock of the system.
IpClock& SystemIpClock();
