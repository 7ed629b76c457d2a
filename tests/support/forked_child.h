#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace kvrtest {

// A child process made with fork() and exec(), its standard input and
// output through pipes, its standard error the test's own. QProcess makes
// its children the way vfork() does, sharing the test's memory until the
// exec, where ThreadSanitizer cannot tell them apart from the test: what
// such a child does before its exec lands in the test thread's own state,
// and accesses under one lock are reported as races from then on. A test
// that starts children and then goes on with threads uses this instead.
// A child still running when the object ends is killed.
class CForkedChild {
public:
    CForkedChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~CForkedChild();
    CForkedChild(const CForkedChild&) = delete;
    CForkedChild& operator=(const CForkedChild&) = delete;

    bool Started() const { return m_pid > 0; }
    // Reads its output until a line starting with the prefix has come, the
    // output ends or the bound runs out: the rest of that line, trimmed, or
    // empty.
    QString WaitForLine(const QByteArray& prefix, std::chrono::milliseconds bound);
    // False when the child no longer reads.
    bool Write(const QByteArray& data);
    void CloseInput();
    // Reads the rest of its output and waits for its end: true when it ended
    // within the bound.
    bool WaitForExit(std::chrono::milliseconds bound);
    // Ends it at once with SIGKILL, as a crash or a kill would, and waits for
    // its end.
    void Kill();
    // After its end: its exit code, or -1 when a signal ended it.
    int ExitCode() const { return m_exitCode; }
    const QByteArray& Output() const { return m_output; }

private:
    // One read of what is there within the wait; false at the output's end
    // or once the wait is over.
    bool ReadSome(int waitMs);

    int m_pid = -1;
    int m_pidFd = -1;
    int m_input = -1;
    int m_outputFd = -1;
    bool m_reaped = false;
    int m_exitCode = -1;
    QByteArray m_output;
};

} // namespace kvrtest
