#include "service/process/shutdown_monitor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace qrn;
using namespace std::chrono_literals;

namespace {

// Records when the monitor asked to quit.
class QuitRecorder {
public:
    std::function<void()> Callback()
    {
        return [this] {
            std::lock_guard guard(m_mutex);
            ++m_calls;
            m_at = std::chrono::steady_clock::now();
            m_changed.notify_all();
        };
    }
    bool WaitForQuit(std::chrono::milliseconds bound)
    {
        std::unique_lock guard(m_mutex);
        return m_changed.wait_for(guard, bound, [this] { return m_calls > 0; });
    }
    int Calls()
    {
        std::lock_guard guard(m_mutex);
        return m_calls;
    }
    std::chrono::steady_clock::time_point At()
    {
        std::lock_guard guard(m_mutex);
        return m_at;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_calls = 0;
    std::chrono::steady_clock::time_point m_at;
};

constexpr auto kTimeout = 300ms;

TEST(ShutdownMonitorTest, AnIdleProcessQuitsAfterTheTimeout)
{
    CModuleLock lock;
    QuitRecorder quit;
    CShutdownMonitor monitor(lock, kTimeout, quit.Callback());
    const auto start = std::chrono::steady_clock::now();
    monitor.Start();
    ASSERT_TRUE(quit.WaitForQuit(10s));
    EXPECT_GE(quit.At() - start, kTimeout);
    monitor.Stop();
    EXPECT_EQ(quit.Calls(), 1);
}

TEST(ShutdownMonitorTest, LiveObjectsKeepItRunningAndTheLastOneRestartsTheTimeout)
{
    CModuleLock lock;
    QuitRecorder quit;
    CShutdownMonitor monitor(lock, kTimeout, quit.Callback());
    lock.Lock();
    monitor.Start();
    EXPECT_FALSE(quit.WaitForQuit(3 * kTimeout));
    const auto released = std::chrono::steady_clock::now();
    lock.Unlock();
    ASSERT_TRUE(quit.WaitForQuit(10s));
    EXPECT_GE(quit.At() - released, kTimeout);
}

TEST(ShutdownMonitorTest, AnObjectMadeAndReleasedDuringTheTimeoutStartsItAgain)
{
    CModuleLock lock;
    QuitRecorder quit;
    CShutdownMonitor monitor(lock, kTimeout, quit.Callback());
    monitor.Start();
    lock.Lock();
    const auto released = std::chrono::steady_clock::now();
    lock.Unlock();
    ASSERT_TRUE(quit.WaitForQuit(10s));
    EXPECT_GE(quit.At() - released, kTimeout);
}

TEST(ShutdownMonitorTest, StoppingNeverQuits)
{
    CModuleLock lock;
    QuitRecorder quit;
    {
        CShutdownMonitor monitor(lock, 10s, quit.Callback());
        monitor.Start();
        monitor.Stop();
        lock.Lock();
        lock.Unlock(); // no listener left
    }
    EXPECT_EQ(quit.Calls(), 0);
}

} // namespace
