#include "service/gw/tick_clock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>

namespace qrn::gw {

namespace {

class CSystemTickClock final : public ITickClock {
public:
    std::uint32_t GetTickCount() override
    {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    bool WaitForEvent(int event, std::uint32_t milliseconds) override
    {
        const std::uint32_t start = GetTickCount();
        for (;;) {
            const std::uint32_t spent = GetTickCount() - start;
            const std::uint32_t left = spent >= milliseconds ? 0 : milliseconds - spent;
            pollfd watch{event, POLLIN, 0};
            const int ready = ::poll(&watch, 1, left > INT_MAX ? INT_MAX : int(left));
            if (ready > 0)
                return (watch.revents & POLLIN) != 0;
            if (ready == 0 && left <= INT_MAX)
                return false;
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }
};

CSystemTickClock g_systemClock;
std::atomic<ITickClock*> g_clock{nullptr};

} // namespace

ITickClock& TickClock()
{
    ITickClock* installed = g_clock.load(std::memory_order_acquire);
    return installed ? *installed : g_systemClock;
}

void SetTickClock(ITickClock* clock)
{
    g_clock.store(clock, std::memory_order_release);
}

} // namespace qrn::gw
