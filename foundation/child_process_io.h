#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ChildProcess;

// Runs an outside command-line program with its standard output and error
// captured: two reader threads hand each chunk to the handlers, a watcher
// thread decides the exit code, or -2 after the time-out's number of seconds
// without any output. Subclasses decide what the output is for.
//
// The command line is split into the program and its arguments here and run
// without a shell, so no text in it can change what is run. Handlers run on the
// worker threads; a subclass whose handlers use its own members calls Stop in
// its destructor.
class CRedirectChildProcessIO {
public:
    CRedirectChildProcessIO();
    virtual ~CRedirectChildProcessIO();

    CRedirectChildProcessIO(const CRedirectChildProcessIO&) = delete;
    CRedirectChildProcessIO& operator=(const CRedirectChildProcessIO&) = delete;

    // True when the child was started. showWindow has no meaning here: the
    // child never gets a window or terminal of its own.
    bool Start(const std::string& commandLine, int timeOutSeconds, bool showWindow);
    // The same with the program and its arguments already apart; a time-out
    // of 0 or less lets the child stay silent for as long as it runs.
    bool Start(const std::vector<std::string>& arguments, int timeOutSeconds);

    // A child exists, has not timed out and has not ended.
    bool IsRunning();

    // Ends the child when it is still there, ends the threads and closes every
    // pipe. Output already in the pipes is still delivered.
    void Stop();

    // False until the watcher has decided; then the child's exit code, -1 when
    // it cannot be read (a signal ended the child), -2 after a time-out, 1 for
    // a child that Stop had to end.
    bool GetExitCode(int& exitCode) const;

protected:
    virtual void OnStarted(const std::string& commandLine);
    // At most 4,096 bytes, as the pipe delivered them: a line or a multi-byte
    // character may be split between two chunks.
    virtual void OnOutput(const std::string& text);
    virtual void OnErrorOutput(const std::string& text);
    virtual void OnTerminated(int exitCode);

private:
    class Worker;

    bool StartProcess(const std::vector<std::string>& arguments, const std::string& commandLine, int timeOutSeconds,
                      bool unlimited);
    void ReadLoop(bool errorStream);
    void Watch();

    std::unique_ptr<ChildProcess> m_process;
    std::unique_ptr<Worker> m_outputThread;
    std::unique_ptr<Worker> m_errorThread;
    std::unique_ptr<Worker> m_watcherThread;

    int m_timeOut = 0;
    bool m_unlimited = false; // no time-out at all
    std::atomic<bool> m_finished{false};
    std::atomic<std::int32_t> m_exitCode{-1};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_outputSeen{false};
    std::atomic<bool> m_timedOut{false};
};
