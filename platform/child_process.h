#pragma once

#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// Splits a command line into arguments by the convention the program's command
// lines are written in: blanks and tabs separate arguments, double quotes group
// them, backslashes are literal except before a double quote, and "" inside
// quotes is one quote. The program name (first argument) takes quotes only.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// One child process started directly (no shell) with its standard input,
// output and error on pipes. Its reads and waits can be interrupted from any
// thread, so workers blocked on it can always be ended.
class ChildProcess {
public:
    enum class Stream { Output, Error };

    ChildProcess();
    // Ends a child still running and reaps it.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts arguments[0] (searched on PATH when it holds no '/') in a new
    // session, with the program's environment and working folder. False, with
    // ErrorText() set, when it cannot be started.
    bool Start(const std::vector<std::string>& arguments);
    const std::string& ErrorText() const { return m_errorText; }
    pid_t ProcessId() const { return m_pid; }

    // Blocks until data arrives: the byte count, 0 at end of stream, -1 on a
    // read error. After Interrupt() it no longer blocks: it returns what is
    // already in the pipe, then 0.
    long Read(Stream stream, char* buffer, std::size_t size);

    // True once the child has ended; waits at most the bound, and less when
    // Interrupt() is called.
    bool WaitForExit(std::chrono::milliseconds bound);
    bool HasExited();

    // Kills the child and everything it started in its session; a child that
    // ends this way reports exitCode as its exit code.
    void Terminate(int exitCode);

    // The exit code once the child has ended by itself or by Terminate; false
    // while it runs or when a signal ended it.
    bool GetExitCode(int& exitCode);

    // Wakes every Read and WaitForExit, now and from now on.
    void Interrupt();

    // Closes the program's ends of the three pipes (input first).
    void ClosePipes();

private:
    bool Reap();
    int WaitReadable(int fd, int timeoutMs);

    pid_t m_pid = -1;
    int m_pidFd = -1;
    int m_inputFd = -1;
    int m_outputFd = -1;
    int m_errorFd = -1;
    int m_wakeFd = -1;
    std::string m_errorText;

    std::mutex m_mutex; // guards the fields below
    bool m_reaped = false;
    int m_status = 0;
    bool m_terminated = false;
    int m_terminateCode = 0;
};
