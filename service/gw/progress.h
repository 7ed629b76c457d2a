#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace qrn::gw {

// A caller's receiver of transfer progress.
class IProgressSink {
public:
    virtual void GetStart(std::uint32_t& start) = 0;
    virtual void GetEnd(std::uint32_t& end) = 0;
    // On the progress thread, never on the transfer's.
    virtual void Report(std::uint32_t position) = 0;

protected:
    ~IProgressSink() = default;
};

// Hands a transfer's positions to its sink on a thread of its own, so that a
// slow sink never slows the transfer: the sink sees the latest position at
// each wake-up, not every position.
class CProgress {
public:
    // The thread starts at once; throws std::system_error when it cannot.
    CProgress();
    // Stops the thread and waits for it.
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Null removes the sink. The old sink first hears the latest position
    // if it has not yet, and nothing more once SetSink returns.
    void SetSink(IProgressSink* sink);
    // Never calls the sink.
    void Update(std::uint32_t position);

private:
    void ThreadProc();

    // The report lock is held while the sink is changed or called; the state
    // lock, taken inside it, guards the positions, so Update never waits for
    // a report.
    std::mutex m_reportLock;
    std::mutex m_stateLock;
    std::condition_variable m_wake;
    std::condition_variable m_delivered;
    bool m_changed = false;
    bool m_stop = false;
    IProgressSink* m_sink = nullptr; // not owned
    std::uint32_t m_start = 0;
    std::uint32_t m_end = 0;
    std::uint32_t m_current = 0;
    std::uint32_t m_lastReported = 0;
    std::thread m_thread;
};

} // namespace qrn::gw
