/*
 * Holds the program-wide application state and routes uncaught exceptions to one place. An
 * exception escaping an event handler is caught in notify, turned into an Exception by
 * HandleCurrentException and given to the installed handler, or to the error box if there is none.
 * Terminate and Run share two flags, so ending works both before and during the message loop.
 */
#include "app/dialogs/application.h"

#include "app/controls/field_click_selection.h"
#include "app/controls/help_key.h"
#include "app/dialogs/command_line.h"
#include "foundation/prompt.h"

TApplication& TApplication::Instance()
{
    static TApplication application;
    return application;
}

TApplication& Application()
{
    return TApplication::Instance();
}

QString TApplication::Title() const
{
    return QGuiApplication::applicationDisplayName();
}

void TApplication::SetTitle(const QString& title)
{
    // The display name falls back to the name.
    QCoreApplication::setApplicationName(title);
}

void TApplication::SetOnException(ExceptionHandler handler)
{
    m_onException = std::move(handler);
}

void TApplication::HandleException(const Exception& exception)
{
    if (!m_onException) {
        ShowException(exception);
        return;
    }
    // Whatever the handler throws goes straight to the error box, not back to the handler, which
    // could otherwise fail without end.
    try {
        m_onException(exception);
    } catch (const Exception& inner) {
        ShowException(inner);
    } catch (const std::exception& inner) {
        ShowException(Exception(inner.what()));
    } catch (...) {
        ShowException(Exception(QString()));
    }
}

void TApplication::HandleCurrentException()
{
    try {
        // Rethrows the exception in flight to sort it by type; with none in flight this would end
        // the process.
        throw;
    } catch (const Exception& exception) {
        HandleException(exception);
    } catch (const std::exception& exception) {
        HandleException(Exception(exception.what()));
    } catch (...) {
        HandleException(Exception(QString()));
    }
}

void TApplication::ShowException(const Exception& exception)
{
    ShowMessageBox(exception.Message(), Title(), MB_OK | MB_ICONERROR);
}

void TApplication::SetOnHint(HintHandler handler)
{
    m_onHint = std::move(handler);
}

void TApplication::SetHint(const QString& hint)
{
    // Stored first, so that the handler can read the new text through Hint().
    m_hint = hint;
    if (m_onHint)
        m_onHint();
}

bool TApplication::Active() const
{
    return QApplication::activeWindow() != nullptr;
}

void TApplication::Terminate()
{
    // Set even outside the loop, which makes a later Run return at once.
    m_terminated = true;
    // Outside the loop Qt would refuse every later modal loop instead.
    if (m_running)
        QCoreApplication::exit(ExitCode);
}

int TApplication::Run()
{
    if (!m_terminated) {
        m_running = true;
        QCoreApplication::exec();
        m_running = false;
    }
    // ExitCode is read after the loop, so a value set after Terminate still counts.
    return ExitCode;
}

void TApplication::Reset()
{
    Tag = 0;
    MainFormOnTaskBar = false;
    ShowMainForm = true;
    ExitCode = 0;
    m_onException = nullptr;
    m_onHint = nullptr;
    m_hint.clear();
    m_terminated = false;
}

// Qt keeps the reference to argc, so argc and argv must outlive this object.
TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // What is left once the toolkit took its own options.
    KeepProcessArguments(argc, argv);
    InstallFieldClickSelection(*this);
    InstallHelpKey(*this);
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Exceptions must not pass through Qt's event loop; false reports the event as not
        // handled.
        Application().HandleCurrentException();
        return false;
    }
}
