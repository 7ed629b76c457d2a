#pragma once

// A named pipe where a reader expects a file, with a watchdog: a reader that
// waits on the pipe is let go after a bound (the watchdog opens the other
// end and closes it, which ends the wait with nothing read) and the guard
// remembers that it had to.
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kvrtest {

class FifoGuard {
public:
    explicit FifoGuard(const QString& name, std::chrono::seconds bound = std::chrono::seconds(10))
        : m_path(m_dir.filePath(name).toStdString())
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        m_watchdog = std::thread([this, bound] {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_cv.wait_for(lock, bound, [this] { return m_done; }))
                return;
            m_blocked = true;
            lock.unlock();
            // Both ends from here: whoever opened one side is released.
            const int fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~FifoGuard()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_done = true;
        }
        m_cv.notify_all();
        m_watchdog.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool Made() const { return m_made; }
    const std::string& Path() const { return m_path; }
    QString QPath() const { return QString::fromStdString(m_path); }
    QString Folder() const { return m_dir.path(); }
    // The reader had to be let go: it waited on the pipe.
    bool Blocked()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_blocked;
    }

private:
    QTemporaryDir m_dir;
    std::string m_path;
    bool m_made = false;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
    bool m_blocked = false;
    std::thread m_watchdog;
};

} // namespace kvrtest
