#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    const char* p = commandLine.c_str();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };

    while (isBlank(*p))
        ++p;
    if (*p == '\0')
        return arguments;

    // The program name: quotes group, nothing else is special.
    std::string name;
    bool inQuotes = false;
    for (; *p != '\0' && (inQuotes || !isBlank(*p)); ++p) {
        if (*p == '"')
            inQuotes = !inQuotes;
        else
            name += *p;
    }
    arguments.push_back(name);

    for (;;) {
        while (isBlank(*p))
            ++p;
        if (*p == '\0')
            break;
        std::string argument;
        inQuotes = false;
        for (;;) {
            std::size_t backslashes = 0;
            while (*p == '\\') {
                ++p;
                ++backslashes;
            }
            bool copy = true;
            if (*p == '"') {
                if (backslashes % 2 == 0) {
                    if (inQuotes && p[1] == '"')
                        ++p; // "" inside quotes: one literal quote
                    else {
                        copy = false;
                        inQuotes = !inQuotes;
                    }
                }
                backslashes /= 2;
            }
            argument.append(backslashes, '\\');
            if (*p == '\0' || (!inQuotes && isBlank(*p)))
                break;
            if (copy)
                argument += *p;
            ++p;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

namespace {

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Keeps pipe ends off 0..2, where the child's dup2 onto them would be a no-op
// that leaves close-on-exec set.
bool MoveAboveStandard(int& fd)
{
    if (fd > 2)
        return true;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (moved < 0)
        return false;
    ::close(fd);
    fd = moved;
    return true;
}

// Called directly: the C library's wrapper is not declared for C++ here.
int OpenPidFd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs)
{
    for (;;) {
        const int rc = ::poll(fds, count, timeoutMs);
        if (rc >= 0 || errno != EINTR)
            return rc;
    }
}

} // namespace

ChildProcess::ChildProcess()
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0 && !Reap()) {
        Terminate(1);
        if (m_pidFd >= 0) {
            pollfd fd{m_pidFd, POLLIN, 0};
            PollRetrying(&fd, 1, 5000);
        }
        Reap();
    }
    ClosePipes();
    CloseFd(m_pidFd);
    CloseFd(m_wakeFd);
}

bool ChildProcess::Start(const std::vector<std::string>& arguments)
{
    if (m_pid > 0) {
        m_errorText = "A child process was already started";
        return false;
    }
    if (arguments.empty() || arguments.front().empty()) {
        m_errorText = "No program to start";
        return false;
    }
    if (m_wakeFd < 0) {
        m_errorText = std::strerror(errno);
        return false;
    }

    int input[2] = {-1, -1}, output[2] = {-1, -1}, error[2] = {-1, -1};
    const auto closeAll = [&] {
        for (int* pipe : {input, output, error}) {
            CloseFd(pipe[0]);
            CloseFd(pipe[1]);
        }
    };
    bool ok = ::pipe2(input, O_CLOEXEC) == 0 && ::pipe2(output, O_CLOEXEC) == 0 &&
              ::pipe2(error, O_CLOEXEC) == 0;
    for (int* pipe : {input, output, error})
        ok = ok && MoveAboveStandard(pipe[0]) && MoveAboveStandard(pipe[1]);
    if (!ok) {
        m_errorText = std::strerror(errno);
        closeAll();
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // A session of its own: no controlling terminal to prompt on, and one
    // process group that Terminate can end as a whole.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    CloseFd(input[0]);
    CloseFd(output[1]);
    CloseFd(error[1]);
    if (rc != 0) {
        m_errorText = std::strerror(rc);
        closeAll();
        return false;
    }

    m_pid = pid;
    m_pidFd = OpenPidFd(pid); // -1 on old kernels: waits then poll
    m_inputFd = input[1];
    m_outputFd = output[0];
    m_errorFd = error[0];
    m_errorText.clear();
    return true;
}

int ChildProcess::WaitReadable(int fd, int timeoutMs)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    if (PollRetrying(fds, 2, timeoutMs) < 0)
        return -1;
    if (fds[0].revents != 0)
        return 1;
    return 0;
}

long ChildProcess::Read(Stream stream, char* buffer, std::size_t size)
{
    const int fd = stream == Stream::Output ? m_outputFd : m_errorFd;
    if (fd < 0)
        return -1;
    const int ready = WaitReadable(fd, -1);
    if (ready < 0)
        return -1;
    if (ready == 0)
        return 0; // interrupted and nothing left
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR)
            return -1;
    }
}

bool ChildProcess::Reap()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pid <= 0)
        return false;
    if (m_reaped)
        return true;
    int status = 0;
    pid_t rc;
    do
        rc = ::waitpid(m_pid, &status, WNOHANG);
    while (rc < 0 && errno == EINTR);
    if (rc == m_pid) {
        m_reaped = true;
        m_status = status;
    }
    return m_reaped;
}

bool ChildProcess::HasExited()
{
    return Reap();
}

bool ChildProcess::WaitForExit(std::chrono::milliseconds bound)
{
    if (m_pid <= 0)
        return false;
    if (Reap())
        return true;
    const int timeoutMs = static_cast<int>(bound.count());
    if (m_pidFd >= 0) {
        if (WaitReadable(m_pidFd, timeoutMs) > 0)
            Reap();
        return Reap();
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd wake{m_wakeFd, POLLIN, 0};
        if (PollRetrying(&wake, 1, 10) > 0)
            break;
        if (Reap())
            return true;
    }
    return Reap();
}

void ChildProcess::Terminate(int exitCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // While the child is not reaped its pid (and so its group id) cannot be
    // taken by another process.
    if (m_pid <= 0 || m_reaped)
        return;
    m_terminated = true;
    m_terminateCode = exitCode;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
}

bool ChildProcess::GetExitCode(int& exitCode)
{
    if (!Reap())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (WIFEXITED(m_status)) {
        exitCode = WEXITSTATUS(m_status);
        return true;
    }
    if (m_terminated && WIFSIGNALED(m_status)) {
        exitCode = m_terminateCode;
        return true;
    }
    return false;
}

void ChildProcess::Interrupt()
{
    if (m_wakeFd >= 0) {
        const eventfd_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}

void ChildProcess::ClosePipes()
{
    CloseFd(m_inputFd);
    CloseFd(m_outputFd);
    CloseFd(m_errorFd);
}
