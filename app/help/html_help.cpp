/*
 * Turns help requests into calls on a help viewer that is loaded when first needed.
 * ApplicationHelpContext and ApplicationHelpCommand pass a request to the installed handler, which
 * the help object's constructor points at its own ApplicationHelp; from there CallHtmlHelp loads
 * the viewer, passes the command on and tells the user about a failure. The handler and the
 * program-wide object share one static HelpState, and Open has to run before requests can reach a
 * viewer.
 */
#include "app/help/html_help.h"

#include "app/help/html_help_viewer.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/system_folders.h"

#include <QApplication>
#include <QWidget>

namespace {

const char* const kHelpFolderName = "help";

// The program-wide help and the hooks around it, in one object so that
// nothing here is destroyed before what uses it. The help itself ends with
// the main window that opened it, before the application object does.
struct HelpState {
    ApplicationHelpHandler handler;
    std::unique_ptr<CQrnHtmlHelp> help; // last: its destructor clears the handler
};

HelpState& State()
{
    static HelpState state;
    return state;
}

QString ActiveWindowCaption()
{
    if (QWidget* active = QApplication::activeWindow())
        return active->windowTitle();
    return QGuiApplication::applicationDisplayName();
}

} // namespace

std::string DefaultHelpFilePath()
{
    return AppendPathName(ProgramDataFolder(), kHelpFolderName);
}

CQrnHtmlHelp::CQrnHtmlHelp(const std::string& helpFilePath, HtmlHelpLoader loader)
    : m_loader(std::move(loader)), m_helpFile(helpFilePath)
{
    SetApplicationHelpHandler(
        [this](unsigned command, std::intptr_t data) { return ApplicationHelp(command, data); });
}

CQrnHtmlHelp::~CQrnHtmlHelp()
{
    // The handler holds this object's address, so it is emptied before anything else goes; a later
    // request then gets the message that help is not available.
    SetApplicationHelpHandler(nullptr);
    if (m_library) {
        m_library->CloseAll();
        m_library.reset();
    }
}

CQrnHtmlHelp& CQrnHtmlHelp::Open(const std::string& helpFilePath, HtmlHelpLoader loader)
{
    std::unique_ptr<CQrnHtmlHelp>& help = State().help;
    // The old object has to go before the new one is made: its destructor empties the handler,
    // which would otherwise wipe out the one the new constructor had just installed.
    help.reset();
    help.reset(new CQrnHtmlHelp(helpFilePath, std::move(loader)));
    return *help;
}

void CQrnHtmlHelp::Close()
{
    State().help.reset();
}

CQrnHtmlHelp* CQrnHtmlHelp::Instance()
{
    return State().help.get();
}

void CQrnHtmlHelp::SetWindowName(const std::string& windowType)
{
    // Without an open instance the name is dropped, not kept for a later one; an instance made by
    // Open starts with an empty window type.
    if (CQrnHtmlHelp* help = Instance())
        help->m_windowType = windowType;
}

bool CQrnHtmlHelp::ApplicationHelp(unsigned command, std::intptr_t data)
{
    switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP: {
        std::string file = m_helpFile;
        // With the file "help" and the window type "Main" the viewer is given "help>Main"; an
        // empty type adds no mark.
        if (!m_windowType.empty())
            file += ">" + m_windowType;
        CallHtmlHelp(HH_HELP_CONTEXT, file, data);
        break;
    }
    case HELP_FINDER: {
        std::string file = m_helpFile;
        if (!m_contentsWindowType.empty())
            file += ">" + m_contentsWindowType;
        CallHtmlHelp(HH_DISPLAY_TOC, file, 0);
        break;
    }
    default:
        break;
    }
    return true;
}

void CQrnHtmlHelp::ShowDocument(const std::string& pagePath, const std::string& windowType)
{
    CallHtmlHelp(HH_DISPLAY_TOPIC, windowType.empty() ? pagePath : pagePath + ">" + windowType, 0);
}

bool CQrnHtmlHelp::EnsureLibraryLoaded()
{
    if (m_library)
        return true;
    QString error;
    m_library = m_loader(error);
    if (m_library)
        return true;
    if (error.isEmpty())
        error = QStringLiteral("The help viewer could not be started.");
    ShowMessageBox(error, QStringLiteral("Error Initialising HTML Help"), MB_OK | MB_ICONWARNING);
    return false;
}

void CQrnHtmlHelp::CallHtmlHelp(unsigned command, const std::string& file, std::intptr_t data)
{
    if (!EnsureLibraryLoaded())
        return;
    IHtmlHelpLibrary& library = *m_library;
    if (library.HtmlHelp(nullptr, file, command, data) != nullptr)
        return;
    // A null window is what marks a failure. The message needs an answer from the viewer with a
    // negative code and a text; without them nothing is shown.
    HH_LAST_ERROR error;
    if (library.GetLastError(error) && error.hr < 0 && !error.description.isEmpty())
        ShowMessageBox(error.description, QStringLiteral("HTML Help Error"), MB_OK | MB_ICONWARNING);
}

void SetApplicationHelpHandler(ApplicationHelpHandler handler)
{
    State().handler = std::move(handler);
}

bool ApplicationHelpCommand(unsigned command, std::intptr_t data)
{
    if (const ApplicationHelpHandler& handler = State().handler)
        return handler(command, data);
    ShowMessageBox(QStringLiteral("Help is not available: no help file has been opened."),
                   ActiveWindowCaption(), MB_OK | MB_ICONINFORMATION);
    return false;
}

bool ApplicationHelpContext(int topic)
{
    return ApplicationHelpCommand(HELP_CONTEXT, topic);
}
