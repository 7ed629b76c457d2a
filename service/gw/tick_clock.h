#pragma once

#include <cstdint>

namespace qrn::gw {

// The time the gateway commands count their time-outs in: milliseconds as a
// 32-bit count that wraps, and the wait on a transport's read event. Tests
// install a clock of their own so that time-outs cost no real time.
class ITickClock {
public:
    virtual std::uint32_t GetTickCount() = 0;
    // Waits until the descriptor is readable or the milliseconds pass; true
    // when it is readable. Nothing is consumed.
    virtual bool WaitForEvent(int event, std::uint32_t milliseconds) = 0;

protected:
    ~ITickClock() = default;
};

// The installed clock, else the system's steady clock.
ITickClock& TickClock();
// Not owned; null puts the system's clock back. Set it while no command runs.
void SetTickClock(ITickClock* clock);

} // namespace qrn::gw
