/*
 * Serves help requests through one program-wide help object, with the viewer, its loader, the
 * object and the request handler each held in a function's own static. Open makes the object,
 * whose constructor installs a handler that calls its ApplicationHelp; a request then passes
 * through CallHtmlHelp, which loads the viewer if none is loaded. Destroying the object empties
 * the handler and unloads the viewer, while a loader set by SetHtmlHelpLoader stays for the next
 * object.
 */
#include "app/html_help.h"

#include "app/html_help_viewer.h"
#include "foundation/file_utils.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/system_folders.h"

#include <QApplication>
#include <QWidget>

namespace {

const char* const kHelpFolderName = "help";

// The loaded viewer: absent until the first help request, and again after
// the help object that loaded it is destroyed.
std::unique_ptr<IHtmlHelpLibrary>& LoadedLibrary()
{
    static std::unique_ptr<IHtmlHelpLibrary> library;
    return library;
}

HtmlHelpLoader& Loader()
{
    static HtmlHelpLoader loader;
    return loader;
}

std::unique_ptr<CQrnHtmlHelp>& ProgramHelp()
{
    static std::unique_ptr<CQrnHtmlHelp> help;
    return help;
}

ApplicationHelpHandler& HelpHandler()
{
    static ApplicationHelpHandler handler;
    return handler;
}

QString ActiveWindowCaption()
{
    if (QWidget* active = QApplication::activeWindow())
        return active->windowTitle();
    return QGuiApplication::applicationDisplayName();
}

// Loads the viewer when it is not loaded yet; false, after telling the user,
// when it cannot be. Every later request tries again.
bool EnsureLibraryLoaded()
{
    std::unique_ptr<IHtmlHelpLibrary>& library = LoadedLibrary();
    if (library)
        return true;
    QString error;
    // An empty loader stands for LoadHtmlHelpViewer; a set one replaces it entirely, even when it
    // returns null.
    library = Loader() ? Loader()(error) : LoadHtmlHelpViewer(error);
    if (library)
        return true;
    if (error.isEmpty())
        error = QStringLiteral("The help viewer could not be started.");
    ShowMessageBox(error, QStringLiteral("Error Initialising HTML Help"), MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace

// Takes effect at the next load only, as a viewer already loaded stays in use. The previous loader
// is returned so that a caller can restore it; it may be empty, which can be passed back in.
HtmlHelpLoader SetHtmlHelpLoader(HtmlHelpLoader loader)
{
    HtmlHelpLoader previous = std::move(Loader());
    Loader() = std::move(loader);
    return previous;
}

std::string DefaultHelpFilePath()
{
    return AppendPathName(ProgramDataFolder(), kHelpFolderName);
}

CQrnHtmlHelp::CQrnHtmlHelp(const std::string& helpFilePath)
    : m_helpFile(helpFilePath)
{
    SetApplicationHelpHandler(
        [this](unsigned command, std::intptr_t data) { return ApplicationHelp(command, data); });
}

CQrnHtmlHelp::~CQrnHtmlHelp()
{
    // Requests are cut off first, since the handler calls into this object; only then is the
    // viewer closed and dropped, if a request had loaded one.
    SetApplicationHelpHandler(nullptr);
    if (std::unique_ptr<IHtmlHelpLibrary>& library = LoadedLibrary()) {
        library->CloseAll();
        library.reset();
    }
}

CQrnHtmlHelp& CQrnHtmlHelp::Open(const std::string& helpFilePath)
{
    // The old object is ended first because its destructor empties the shared handler; run after
    // the new constructor, it would leave the new object without requests.
    ProgramHelp().reset();
    ProgramHelp().reset(new CQrnHtmlHelp(helpFilePath));
    return *ProgramHelp();
}

void CQrnHtmlHelp::Close()
{
    ProgramHelp().reset();
}

CQrnHtmlHelp* CQrnHtmlHelp::Instance()
{
    return ProgramHelp().get();
}

void CQrnHtmlHelp::SetWindowName(const std::string& windowType)
{
    // The type belongs to the object, so it is lost when Open makes another, and with no object
    // open the call does nothing.
    if (CQrnHtmlHelp* help = Instance())
        help->m_windowType = windowType;
}

bool CQrnHtmlHelp::ApplicationHelp(unsigned command, std::intptr_t data)
{
    switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP: {
        std::string file = m_helpFile;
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

void CQrnHtmlHelp::CallHtmlHelp(unsigned command, const std::string& file, std::intptr_t data)
{
    if (!EnsureLibraryLoaded())
        return;
    IHtmlHelpLibrary& library = *LoadedLibrary();
    if (library.HtmlHelp(nullptr, file, command, data) != nullptr)
        return;
    HH_LAST_ERROR error;
    // Three things must hold before the user is told: the viewer can answer, its code is negative
    // and it gives a text.
    if (library.GetLastError(error) && error.hr < 0 && !error.description.isEmpty())
        ShowMessageBox(error.description, QStringLiteral("HTML Help Error"), MB_OK | MB_ICONWARNING);
}

void SetApplicationHelpHandler(ApplicationHelpHandler handler)
{
    HelpHandler() = std::move(handler);
}

bool ApplicationHelpCommand(unsigned command, std::intptr_t data)
{
    if (HelpHandler())
        return HelpHandler()(command, data);
    ShowMessageBox(QStringLiteral("Help is not available: no help file has been opened."),
                   ActiveWindowCaption(), MB_OK | MB_ICONINFORMATION);
    return false;
}

bool ApplicationHelpContext(int topic)
{
    return ApplicationHelpCommand(HELP_CONTEXT, topic);
}
