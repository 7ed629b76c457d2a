#include "service/process/stop_deadline.h"

#include "service/common/thread_name.h"

#include <cstdio>
#include <unistd.h>

namespace qrn {

CStopDeadline::CStopDeadline(std::chrono::milliseconds bound) : m_bound(bound)
{
}

CStopDeadline::~CStopDeadline()
{
    {
        std::lock_guard guard(m_lock);
        m_done = true;
    }
    m_finished.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CStopDeadline::Arm()
{
    if (!m_thread.joinable())
        m_thread = std::thread(&CStopDeadline::Run, this);
}

void CStopDeadline::Run()
{
    SetCurrentThreadName("Stop Deadline");
    std::unique_lock guard(m_lock);
    if (m_finished.wait_for(guard, m_bound, [this] { return m_done; }))
        return;
    std::fprintf(stderr, "quarn-discovery: the stop took longer than %lld ms, ending without waiting for the calls "
                         "in progress\n",
                 static_cast<long long>(m_bound.count()));
    std::fflush(stderr);
    // Nothing that still runs may hold the end up: no exit handlers.
    ::_exit(0);
}

} // namespace qrn
