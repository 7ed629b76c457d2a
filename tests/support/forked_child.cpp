/*
 * Runs a program as a child with pipes on its standard input and output and gathers what it
 * prints. Output arrives through ReadSome, which appends to one buffer that WaitForLine searches
 * and WaitForExit fills up to the end. The child is reaped once, by WaitForExit or Kill, and
 * m_reaped keeps later calls off its process id.
 */
#include "tests/support/forked_child.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvrtest {

namespace {

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    // execve finds the list's end by this null. The pointers lead into the strings of texts, which
    // must stay alive and unchanged until the exec.
    pointers.push_back(nullptr);
    return pointers;
}

int Remaining(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

CForkedChild::CForkedChild(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment)
{
    // Everything the child needs is made before the fork: between the fork
    // and the exec it only moves descriptors.
    std::vector<std::string> argv {program.toStdString()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    std::vector<std::string> envp;
    for (const QString& entry : environment.toStringList())
        envp.push_back(entry.toStdString());
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envpp = Pointers(envp);
    int in[2], out[2];
    // Without close-on-exec the child would keep the write end of its own input and never see that
    // input end. The copies dup2 makes on 0 and 1 do not carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0)
            ::_exit(127);
        ::execve(argp[0], argp.data(), envpp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_input = in[1];
    m_outputFd = out[0];
    if (pid < 0) {
        CloseFd(m_input);
        CloseFd(m_outputFd);
        return;
    }
    m_pid = pid;
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

CForkedChild::~CForkedChild()
{
    CloseFd(m_input);
    CloseFd(m_outputFd);
    Kill();
    CloseFd(m_pidFd);
}

void CForkedChild::Kill()
{
    // Once reaped, the process id may belong to another process, which the kill would hit.
    if (m_pid <= 0 || m_reaped)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_reaped = true;
    m_exitCode = -1;
}

// True asks for another round, also after an interrupted call. False means time ran out or reading
// ended; a closed m_outputFd marks the latter.
bool CForkedChild::ReadSome(int waitMs)
{
    if (m_outputFd < 0)
        return false;
    pollfd ready {m_outputFd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, waitMs);
    if (polled < 0 && errno == EINTR)
        return true;
    if (polled <= 0)
        return false;
    char buffer[4096];
    const ssize_t got = ::read(m_outputFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
        return true;
    if (got <= 0) {
        CloseFd(m_outputFd);
        return false;
    }
    m_output.append(buffer, static_cast<qsizetype>(got));
    return true;
}

QString CForkedChild::WaitForLine(const QByteArray& prefix, std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    for (;;) {
        // Whole lines only: the last one may still be coming.
        const qsizetype end = m_output.lastIndexOf('\n');
        // With "ready 1\npor" gathered, only "ready 1" is tried. Each search starts at the first
        // output, so a later call can find the same line again.
        if (end >= 0)
            for (const QByteArray& line : m_output.left(end).split('\n'))
                if (line.startsWith(prefix))
                    return QString::fromLocal8Bit(line.mid(prefix.size())).trimmed();
        if (!ReadSome(Remaining(deadline)))
            return QString();
    }
}

bool CForkedChild::Write(const QByteArray& data)
{
    if (m_input < 0)
        return false;
    // A child gone raises SIGPIPE on the test: held back and taken here.
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t put = ::write(m_input, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        written += put;
    }
    // A pending SIGPIPE must be taken before the old mask returns, or it would be delivered then
    // and by default end the test. The zero timeout ends the loop when none is pending.
    const timespec none {0, 0};
    while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return written == data.size();
}

void CForkedChild::CloseInput()
{
    CloseFd(m_input);
}

bool CForkedChild::WaitForExit(std::chrono::milliseconds bound)
{
    if (m_pid <= 0)
        return false;
    if (m_reaped)
        return true;
    const QDeadlineTimer deadline(bound);
    // Emptying the pipe comes first: a child blocked writing to a full one would never exit.
    while (ReadSome(Remaining(deadline))) {
    }
    if (m_outputFd >= 0)
        return false;
    if (m_pidFd >= 0) {
        pollfd ended {m_pidFd, POLLIN, 0};
        // A child can close its output and run on, so its end is waited for separately; the pidfd
        // turns readable then.
        if (::poll(&ended, 1, Remaining(deadline)) <= 0)
            return false;
    }
    int status = 0;
    if (::waitpid(m_pid, &status, 0) != m_pid)
        return false;
    m_reaped = true;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

} // namespace kvrtest
