#pragma once

#include "online/simulate/scope_view_context.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CDeviceComms;

// The oscilloscope's sleeps and millisecond tick count: the system's unless a
// test gives its own.
struct ScopeClock {
    std::function<void(int ms)> Sleep;
    std::function<std::uint32_t()> TickCount;
};
ScopeClock SystemScopeClock();
// The clock with its empty members the system's.
ScopeClock CompleteScopeClock(ScopeClock clock);

// Takes the sample buffer's lock, waiting at most TScopeReadThread::kLockWaitMs.
// The deadline is on the system clock: a wait on the steady clock goes through
// a call the thread checker cannot see, so each unlock after it would read as
// an unlock of a mutex nobody holds.
bool LockScopeBuffer(std::timed_mutex& mutex);

// Reads one live 16-bit value of the logger again and again and appends it,
// stamped, to the view's sample buffer. The only thread besides the GUI's:
// it shares the buffer under the mutex and is the only user of the comms
// object while it runs. Starts at once; the destructor stops and joins it.
class TScopeReadThread {
public:
    static constexpr std::size_t kMaxSamples = 5000;
    static constexpr int kSamplePauseMs = 15;
    static constexpr int kFailurePauseMs = 500;
    static constexpr int kLockWaitMs = 1000;

    TScopeReadThread(CDeviceComms* comms, int slot, std::uint32_t startTick, GraphPoints& buffer,
                     std::timed_mutex& mutex, ScopeClock clock = SystemScopeClock());
    ~TScopeReadThread();
    TScopeReadThread(const TScopeReadThread&) = delete;
    TScopeReadThread& operator=(const TScopeReadThread&) = delete;

    // Seen at the start of the next cycle.
    void Terminate() { m_terminated = true; }
    // Cycles begun, failed ones included.
    std::uint64_t Cycles() const { return m_cycles; }

private:
    void Execute();

    CDeviceComms* m_comms;
    const int m_slot;
    const std::uint32_t m_startTick;
    GraphPoints& m_buffer;
    std::timed_mutex& m_mutex;
    const ScopeClock m_clock;
    std::atomic<bool> m_terminated {false};
    std::atomic<std::uint64_t> m_cycles {0};
    std::thread m_thread;
};
