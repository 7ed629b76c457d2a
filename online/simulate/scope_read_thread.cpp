/*
 * Polls one live value on a thread of its own and appends it to a buffer shared under a timed
 * mutex. Each cycle reads the device first and takes the lock just to trim and append, so the lock
 * is not held during device traffic or sleeps. Time comes through ScopeClock, whose empty
 * functions are filled from the system's.
 */
#include "online/simulate/scope_read_thread.h"

#include "comms/device_comms.h"
#include "comms/memory_areas.h"

#include <chrono>
#include <exception>

bool LockScopeBuffer(std::timed_mutex& mutex)
{
    return mutex.try_lock_until(std::chrono::system_clock::now()
                                + std::chrono::milliseconds(TScopeReadThread::kLockWaitMs));
}

ScopeClock SystemScopeClock()
{
    ScopeClock clock;
    clock.Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    clock.TickCount = [] {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    return clock;
}

ScopeClock CompleteScopeClock(ScopeClock clock)
{
    ScopeClock system = SystemScopeClock();
    if (!clock.Sleep)
        clock.Sleep = std::move(system.Sleep);
    if (!clock.TickCount)
        clock.TickCount = std::move(system.TickCount);
    return clock;
}

TScopeReadThread::TScopeReadThread(CDeviceComms* comms, int slot, std::uint32_t startTick, GraphPoints& buffer,
                                   std::timed_mutex& mutex, ScopeClock clock)
    : m_comms(comms), m_slot(slot), m_startTick(startTick), m_buffer(buffer), m_mutex(mutex),
      m_clock(std::move(clock))
{
    // Last: every member the thread reads is in place.
    m_thread = std::thread([this] { Execute(); });
}

TScopeReadThread::~TScopeReadThread()
{
    // The join waits for the cycle in progress, its sleep included. The thread uses the buffer and
    // mutex by reference, so both must outlive this object.
    Terminate();
    if (m_thread.joinable())
        m_thread.join();
}

void TScopeReadThread::Execute()
{
    std::int16_t value = 0;
    while (!m_terminated) {
        ++m_cycles;
        try {
            // A busy comms object moves nothing: no sample then, rather
            // than the last one again.
            const int moved = m_comms->ReadSwapped(reinterpret_cast<std::uint8_t*>(&value), 2,
                                                   MemoryArea::LiveValues16, static_cast<std::uint32_t>(2 * m_slot));
            // Unsigned subtraction stays right when the 32-bit tick count wraps: a start of
            // 0xFFFFFFF0 and a tick of 0x10 give 32 ms.
            const std::uint32_t time = m_clock.TickCount() - m_startTick;
            // A short read, or a lock not gained in time, drops this sample and the loop carries
            // on.
            if (moved == 2 && LockScopeBuffer(m_mutex)) {
                // The mutex is already locked here; adopt_lock makes the guard responsible only
                // for the unlock.
                std::lock_guard<std::timed_mutex> held(m_mutex, std::adopt_lock);
                while (m_buffer.size() >= kMaxSamples)
                    m_buffer.pop_front();
                m_buffer.push_back({value, time});
            }
            m_clock.Sleep(kSamplePauseMs);
        } catch (const std::exception&) {
            // The trace stops growing while the logger cannot be read.
            m_clock.Sleep(kFailurePauseMs);
        }
    }
}
