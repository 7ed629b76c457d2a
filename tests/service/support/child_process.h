#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace qrntest {

// The environment of a child of the test: the test's own private folders,
// `scratch` as its temporary folder, no display (so no window and no message
// box), tracing on, and the test program's sanitizer settings, their leak
// suppressions written to `scratch`.
QProcessEnvironment ChildEnvironment(const QString& scratch);

// One child process of the test, its standard error gathered as it comes.
// A child still running when the object ends is killed.
class CChildProcess {
public:
    CChildProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                  const QString& workingFolder = QString());
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_started; }
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    // True once it has ended within the bound.
    bool WaitForExit(std::chrono::milliseconds bound);
    // True once standard error holds the text within the bound.
    bool WaitForError(const QString& text, std::chrono::milliseconds bound);
    void Signal(int signal);
    qint64 ProcessId() const { return m_process.processId(); }

    // After it ended: how.
    bool ExitedNormally() const { return m_process.exitStatus() == QProcess::NormalExit; }
    int ExitCode() const { return ExitedNormally() ? m_process.exitCode() : -1; }
    int TermSignal() const { return ExitedNormally() ? 0 : m_process.exitCode(); }

    QString StandardOutput();
    QString StandardError();
    int CountInError(const QString& text);

private:
    QProcess m_process;
    bool m_started = false;
    QByteArray m_output;
    QByteArray m_error;
};

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString error;
};

// Runs a program to its end within the bound.
RunResult RunProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                     std::chrono::milliseconds bound = std::chrono::seconds(30), const QString& workingFolder = QString());

} // namespace qrntest
