#pragma once

#include "service/common/module_lock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qrn {

// Ends a session-mode process once its live-object count has stayed at zero
// for the whole time-out: a thread of its own that only waits and then asks
// the main thread to quit. Each fall of the count to zero starts the time-out
// again. The process starts idle, so one that no client ever uses ends too.
class CShutdownMonitor : private CModuleLock::IListener {
public:
    // `quit` runs on the monitor's thread and must only post the request.
    CShutdownMonitor(CModuleLock& lock, std::chrono::milliseconds timeout, std::function<void()> quit);
    ~CShutdownMonitor();
    CShutdownMonitor(const CShutdownMonitor&) = delete;
    CShutdownMonitor& operator=(const CShutdownMonitor&) = delete;

    void Start();
    // Stops the thread without quitting; waits for it.
    void Stop();

private:
    void OnLockCountZero() override;
    void Run();

    CModuleLock& m_lock;
    const std::chrono::milliseconds m_timeout;
    const std::function<void()> m_quit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_activity = false; // guarded by m_mutex
    bool m_stop = false;     // guarded by m_mutex
    std::thread m_thread;
};

} // namespace qrn
