#include "foundation/child_process_io.h"

#include "platform/child_process.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr std::size_t kChunkSize = 4096;
// Output still in a pipe when Stop is called is delivered, up to this many
// chunks, so that a child that keeps writing cannot hold Stop up.
constexpr int kMaxDrainChunks = 256;

} // namespace

// A thread whose end can be waited for with a bound.
class CRedirectChildProcessIO::Worker {
public:
    explicit Worker(std::function<void()> work)
        : m_thread([this, work = std::move(work)] {
              work();
              std::lock_guard<std::mutex> lock(m_mutex);
              m_done = true;
              m_ended.notify_all();
          })
    {
    }

    ~Worker() { Join(); }

    bool WaitFor(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_ended.wait_for(lock, bound, [this] { return m_done; });
    }

    // Waits in slices of 100 ms and, in the application's thread, handles the
    // pending events between them, so that handlers waiting for that thread can
    // finish. A worker is never left running: it still uses the object.
    void Join()
    {
        if (!m_thread.joinable())
            return;
        QCoreApplication* app = QCoreApplication::instance();
        const bool pump = app && QThread::currentThread() == app->thread();
        while (!WaitFor(100ms)) {
            if (pump)
                QCoreApplication::processEvents();
        }
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread; // last: starts once the members above exist
};

CRedirectChildProcessIO::CRedirectChildProcessIO() = default;

CRedirectChildProcessIO::~CRedirectChildProcessIO()
{
    Stop();
}

bool CRedirectChildProcessIO::Start(const std::string& commandLine, int timeOutSeconds, bool /*showWindow*/)
{
    return StartProcess(SplitCommandLine(commandLine), commandLine, timeOutSeconds, false);
}

bool CRedirectChildProcessIO::Start(const std::vector<std::string>& arguments, int timeOutSeconds)
{
    std::string shown;
    for (const std::string& argument : arguments)
        shown += (shown.empty() ? "" : " ") + argument;
    return StartProcess(arguments, shown, timeOutSeconds, timeOutSeconds <= 0);
}

bool CRedirectChildProcessIO::StartProcess(const std::vector<std::string>& arguments, const std::string& commandLine,
                                           int timeOutSeconds, bool unlimited)
{
    if (m_process)
        return false; // one child per start; Stop first
    m_finished = false;
    m_exitCode = -1;

    auto process = std::make_unique<ChildProcess>();
    if (!process->Start(arguments))
        return false;

    m_process = std::move(process);
    m_timeOut = timeOutSeconds;
    m_unlimited = unlimited;
    m_outputSeen = false;
    m_timedOut = false;
    m_running = true;
    m_outputThread = std::make_unique<Worker>([this] { ReadLoop(false); });
    m_errorThread = std::make_unique<Worker>([this] { ReadLoop(true); });
    m_watcherThread = std::make_unique<Worker>([this] { Watch(); });
    OnStarted(commandLine);
    return true;
}

bool CRedirectChildProcessIO::IsRunning()
{
    return m_process && !m_timedOut && !m_process->HasExited();
}

void CRedirectChildProcessIO::Stop()
{
    if (!m_process)
        return;
    m_watcherThread->WaitFor(1000ms);
    // A child that timed out is still there; it is ended here as well.
    if (!m_process->HasExited()) {
        m_process->Terminate(1);
        m_process->WaitForExit(5000ms);
    }
    m_running = false;
    m_process->Interrupt();
    m_watcherThread.reset();
    m_outputThread.reset();
    m_errorThread.reset();
    m_process->ClosePipes();
    m_process.reset();
}

bool CRedirectChildProcessIO::GetExitCode(int& exitCode) const
{
    if (!m_finished)
        return false;
    exitCode = m_exitCode;
    return true;
}

void CRedirectChildProcessIO::OnStarted(const std::string&) {}
void CRedirectChildProcessIO::OnOutput(const std::string&) {}
void CRedirectChildProcessIO::OnErrorOutput(const std::string&) {}
void CRedirectChildProcessIO::OnTerminated(int) {}

void CRedirectChildProcessIO::ReadLoop(bool errorStream)
{
    const ChildProcess::Stream stream = errorStream ? ChildProcess::Stream::Error : ChildProcess::Stream::Output;
    char buffer[kChunkSize];
    int drained = 0;
    for (;;) {
        const long count = m_process->Read(stream, buffer, sizeof buffer);
        if (count <= 0)
            break;
        m_outputSeen = true;
        const std::string chunk(buffer, static_cast<std::size_t>(count));
        if (errorStream)
            OnErrorOutput(chunk);
        else
            OnOutput(chunk);
        if (!m_running && ++drained >= kMaxDrainChunks)
            break;
    }
}

void CRedirectChildProcessIO::Watch()
{
    const bool limited = !m_unlimited;
    int idle = 0;
    while ((!limited || idle < m_timeOut) && !m_process->WaitForExit(1000ms)) {
        if (!m_running)
            break; // Stop gave up on the child
        if (m_outputSeen.exchange(false))
            idle = 0;
        else
            ++idle;
    }
    int exitCode = -1;
    if (limited && idle >= m_timeOut) {
        exitCode = -2;
        m_timedOut = true;
    } else if (!m_process->GetExitCode(exitCode)) {
        exitCode = -1;
    }
    m_exitCode = exitCode;
    m_finished = true;
    OnTerminated(exitCode);
}
