/*
 * Starts helper programs with a prepared environment, waits on them within bounds and gathers what
 * they print. RunProgram wraps one CChildProcess for a single run, while a longer-lived child is
 * polled through the same object. Both output readers append to member buffers, so text drained
 * from QProcess by one call is still there for the next.
 */
#include "tests/service/support/child_process.h"

#include "tests/service/support/wait.h"

#include <QDir>
#include <QFile>

#include <csignal>

// The test program's own settings (tests/support/sanitizer_settings.h).
extern "C" const char* __asan_default_options();
extern "C" const char* __ubsan_default_options();
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __tsan_default_options();

namespace qrntest {

QProcessEnvironment ChildEnvironment(const QString& scratch)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QRN_DISCOVERY_TRACE"), QStringLiteral("1"));
    // Its temporary files (the discovery log) go with the test's scratch folder.
    environment.insert(QStringLiteral("TMPDIR"), scratch);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QString::fromUtf8(__asan_default_options()));
    environment.insert(QStringLiteral("UBSAN_OPTIONS"), QString::fromUtf8(__ubsan_default_options()));
    environment.insert(QStringLiteral("TSAN_OPTIONS"), QString::fromUtf8(__tsan_default_options()));
    // The suppressions option takes a file path, not the rules themselves, so the text must be on
    // disk before the child starts.
    const QString leaks = QDir(scratch).filePath(QStringLiteral("lsan-suppressions.txt"));
    QFile file(leaks);
    if (file.open(QIODevice::WriteOnly))
        file.write(__lsan_default_suppressions());
    environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + leaks);
    return environment;
}

CChildProcess::CChildProcess(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, const QString& workingFolder)
{
    m_process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        m_process.setWorkingDirectory(workingFolder);
    m_process.start(program, arguments);
    m_started = m_process.waitForStarted(10000);
}

CChildProcess::~CChildProcess()
{
    if (IsRunning()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool CChildProcess::WaitForExit(std::chrono::milliseconds bound)
{
    if (!IsRunning())
        return true;
    return m_process.waitForFinished(int(bound.count()));
}

bool CChildProcess::WaitForError(const QString& text, std::chrono::milliseconds bound)
{
    // Stops early when the child ends, so a crash does not cost the whole bound; the second check
    // then decides, as the child may have ended with or without the text.
    return WaitUntil([&] { return StandardError().contains(text) || !IsRunning(); }, bound) &&
           StandardError().contains(text);
}

void CChildProcess::Signal(int signal)
{
    // Once the child has ended its process id reads 0, and kill with pid 0 would signal the test's
    // own process group.
    if (IsRunning())
        ::kill(pid_t(m_process.processId()), signal);
}

QString CChildProcess::StandardOutput()
{
    m_output += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_output);
}

QString CChildProcess::StandardError()
{
    m_error += m_process.readAllStandardError();
    return QString::fromUtf8(m_error);
}

int CChildProcess::CountInError(const QString& text)
{
    return int(StandardError().count(text));
}

RunResult RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                     std::chrono::milliseconds bound, const QString& workingFolder)
{
    CChildProcess child(program, arguments, environment, workingFolder);
    RunResult result;
    if (!child.Started())
        return result;
    // On a timeout the output so far is still returned, exitCode stays -1, and the child is killed
    // when it goes out of scope.
    result.finished = child.WaitForExit(bound);
    result.output = child.StandardOutput();
    result.error = child.StandardError();
    if (result.finished)
        result.exitCode = child.ExitCode();
    return result;
}

} // namespace qrntest
