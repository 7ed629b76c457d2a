#include "service/process/shutdown_monitor.h"

#include "service/common/debug_trace.h"
#include "service/common/thread_name.h"

namespace qrn {

CShutdownMonitor::CShutdownMonitor(CModuleLock& lock, std::chrono::milliseconds timeout,
                                   std::function<void()> quit)
    : m_lock(lock), m_timeout(timeout), m_quit(std::move(quit))
{
}

CShutdownMonitor::~CShutdownMonitor()
{
    Stop();
}

void CShutdownMonitor::Start()
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard guard(m_mutex);
        m_stop = false;
        m_activity = false;
    }
    m_lock.SetListener(this);
    m_thread = std::thread(&CShutdownMonitor::Run, this);
}

void CShutdownMonitor::Stop()
{
    m_lock.SetListener(nullptr);
    {
        std::lock_guard guard(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CShutdownMonitor::OnLockCountZero()
{
    {
        std::lock_guard guard(m_mutex);
        m_activity = true;
    }
    m_wake.notify_all();
}

void CShutdownMonitor::Run()
{
    SetCurrentThreadName("CShutdownMonitor");
    std::unique_lock guard(m_mutex);
    for (;;) {
        // A time-out with no fall to zero in it, then the count must still be zero.
        do {
            m_activity = false;
            m_wake.wait_for(guard, m_timeout, [this] { return m_activity || m_stop; });
        } while (m_activity && !m_stop);
        if (m_stop)
            return;
        if (m_lock.GetLockCount() == 0) {
            DebugTrace("CShutdownMonitor::Run: idle for %lld ms, quitting\n", static_cast<long long>(m_timeout.count()));
            m_quit();
            return;
        }
        // Objects live: wait for the next fall to zero.
        m_wake.wait(guard, [this] { return m_activity || m_stop; });
        if (m_stop)
            return;
    }
}

} // namespace qrn
