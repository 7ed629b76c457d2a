#include "service/gw/progress.h"

#include "service/common/thread_name.h"

namespace qrn::gw {

CProgress::CProgress() : m_thread([this] { ThreadProc(); })
{
}

CProgress::~CProgress()
{
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CProgress::SetSink(IProgressSink* sink)
{
    // The position already given reaches the old sink first, so a transfer's
    // sink always hears its last position.
    {
        std::unique_lock<std::mutex> hold(m_stateLock);
        m_delivered.wait(hold, [this] { return !m_changed || m_stop; });
    }
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::lock_guard<std::mutex> reporting(m_reportLock);
    if (sink) {
        sink->GetStart(start);
        sink->GetEnd(end);
    }
    std::lock_guard<std::mutex> hold(m_stateLock);
    m_sink = sink;
    m_start = start;
    m_end = end;
    m_current = start;
    m_lastReported = start;
    m_changed = false;
}

void CProgress::Update(std::uint32_t position)
{
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        if (position == m_current)
            return;
        m_current = position;
        m_changed = true;
    }
    m_wake.notify_one();
}

void CProgress::ThreadProc()
{
    SetCurrentThreadName("qrn::gw::CProgress");
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m_stateLock);
            m_wake.wait(hold, [this] { return m_changed || m_stop; });
            if (m_stop)
                return;
        }
        std::lock_guard<std::mutex> reporting(m_reportLock);
        IProgressSink* sink;
        std::uint32_t position;
        {
            std::lock_guard<std::mutex> hold(m_stateLock);
            if (!m_changed)
                continue;
            m_changed = false;
            sink = m_sink;
            position = m_current;
            m_lastReported = position;
        }
        m_delivered.notify_all();
        if (sink)
            sink->Report(position);
    }
}

} // namespace qrn::gw
