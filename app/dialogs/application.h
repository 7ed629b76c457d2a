#pragma once

#include "platform/exception.h"

#include <QApplication>
#include <QString>

#include <functional>

// The program-wide application object as the program's windows use it: its
// title, tag and exit code, the current hint, the handler that every
// exception nobody caught reaches, and the end of the message loop.
// The exit code of a run that an error ended, so that a script can tell it
// from success.
inline constexpr int kFatalErrorExitCode = 1;

class TApplication {
public:
    static TApplication& Instance();

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The application's display name, which message boxes and the
    // single-instance check read as the title. It is set as the
    // application's name: a display name of its own would be added by the
    // window system's plugin to every window title.
    QString Title() const;
    void SetTitle(const QString& title);

    // Marks which of the maker's programs is running.
    int Tag = 0;
    // The main window itself stands on the task bar.
    bool MainFormOnTaskBar = false;
    // Whether the main window is shown when the message loop starts.
    bool ShowMainForm = true;
    // The process's exit code once the loop has ended.
    int ExitCode = 0;

    using ExceptionHandler = std::function<void(const Exception&)>;
    // Replaces the handler of uncaught exceptions (empty: the standard display).
    void SetOnException(ExceptionHandler handler);
    // Gives the exception to the handler; an exception the handler throws in
    // turn is shown with the standard display.
    void HandleException(const Exception& exception);
    // HandleException of the exception being handled (call inside a catch):
    // a standard exception keeps its text, anything else has an empty message.
    void HandleCurrentException();
    // The standard display: the message in an error box captioned with the title.
    void ShowException(const Exception& exception);

    using HintHandler = std::function<void()>;
    void SetOnHint(HintHandler handler);
    const QString& Hint() const { return m_hint; }
    // Stores the hint and calls the hint handler.
    void SetHint(const QString& hint);
    // One of the application's windows has the focus.
    bool Active() const;

    // Ends the message loop after the current message (at once when it is
    // not running yet: Run then returns without running it).
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // Runs the message loop unless the application was terminated; returns ExitCode.
    int Run();

    // Back to the state at start, for tests.
    void Reset();

private:
    TApplication() = default;

    ExceptionHandler m_onException;
    HintHandler m_onHint;
    QString m_hint;
    bool m_terminated = false;
    bool m_running = false;
};

TApplication& Application();

// Runs the callable; an exception that escapes it goes to the application's
// exception handler instead of into the event loop.
template <typename F>
void RunGuarded(F&& work)
{
    try {
        work();
    } catch (...) {
        Application().HandleCurrentException();
    }
}

// The GUI application whose event delivery hands every exception that escapes
// an event handler to TApplication's handler.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
