#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qrn {

// Ends the process when a stop takes longer than its bound: a client's call
// in progress or a bus that does not answer never keeps the service running
// past systemd's stop, whatever its clients are doing.
class CStopDeadline {
public:
    explicit CStopDeadline(std::chrono::milliseconds bound);
    // The stop finished in time: nothing more happens.
    ~CStopDeadline();
    CStopDeadline(const CStopDeadline&) = delete;
    CStopDeadline& operator=(const CStopDeadline&) = delete;

    // The stop begins; later calls change nothing.
    void Arm();

private:
    void Run();

    const std::chrono::milliseconds m_bound;
    std::mutex m_lock;
    std::condition_variable m_finished;
    bool m_done = false; // under m_lock
    std::thread m_thread;
};

} // namespace qrn
