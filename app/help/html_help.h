#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

// The program's help: every help request (Help buttons, the help menu) goes
// to the application's help handler, which the program-wide CQrnHtmlHelp
// turns into a page of the help viewer. The help "file" is the folder of
// help pages beside the program, one page per topic number.

// Help commands of the application's help handler.
inline constexpr unsigned HELP_CONTEXT = 0x0001;
inline constexpr unsigned HELP_CONTEXTPOPUP = 0x0008;
inline constexpr unsigned HELP_FINDER = 0x000B;

// Commands of the help viewer.
inline constexpr unsigned HH_DISPLAY_TOPIC = 0x0000;
inline constexpr unsigned HH_DISPLAY_TOC = 0x0001;
inline constexpr unsigned HH_HELP_CONTEXT = 0x000F;
inline constexpr unsigned HH_CLOSE_ALL = 0x0012;
inline constexpr unsigned HH_GET_LAST_ERROR = 0x0014;

// The viewer's account of its last failure: hr below 0 is a failure.
struct HH_LAST_ERROR {
    int hr = 0;
    QString description;
};

// The help viewer as the help object drives it.
class IHtmlHelpLibrary {
public:
    virtual ~IHtmlHelpLibrary() = default;
    // Shows help: HH_HELP_CONTEXT with a topic number, HH_DISPLAY_TOC for the
    // contents, HH_DISPLAY_TOPIC for a page that is the file itself. The file
    // may end in ">" and a window type naming the viewer window to use.
    // Returns the viewer window, or null when it failed.
    virtual QWidget* HtmlHelp(QWidget* caller, const std::string& file, unsigned command,
                              std::intptr_t data) = 0;
    // HH_GET_LAST_ERROR; false when the viewer cannot tell.
    virtual bool GetLastError(HH_LAST_ERROR& error) = 0;
    // HH_CLOSE_ALL: closes every help window.
    virtual void CloseAll() = 0;
};

// Makes the help viewer; null, with the reason, when it cannot.
using HtmlHelpLoader = std::function<std::unique_ptr<IHtmlHelpLibrary>(QString& error)>;
// The program's own viewer (app/help/html_help_viewer.h); null, with the
// reason, when the program has no windows.
std::unique_ptr<IHtmlHelpLibrary> LoadHtmlHelpViewer(QString& error);

// The folder of help pages installed beside the program.
std::string DefaultHelpFilePath();

// Routes help requests to the program's help file. One instance serves the
// program and is the application's help handler while it lives. The viewer
// is loaded on the first request and unloaded with the instance, which holds
// it. Whoever opens the program-wide instance closes it before the
// application object ends (the main window does when it is destroyed): the
// viewer's windows cannot outlive that object.
class CQrnHtmlHelp {
public:
    ~CQrnHtmlHelp();
    CQrnHtmlHelp(const CQrnHtmlHelp&) = delete;
    CQrnHtmlHelp& operator=(const CQrnHtmlHelp&) = delete;

    // Makes the program-wide instance for the help file, whose viewer the
    // loader makes (the program's own unless a test gives a fake); a
    // previous one is destroyed.
    static CQrnHtmlHelp& Open(const std::string& helpFilePath, HtmlHelpLoader loader = &LoadHtmlHelpViewer);
    // Destroys the program-wide instance, closing its help windows.
    static void Close();
    // The program-wide instance, null when none is open.
    static CQrnHtmlHelp* Instance();
    // The window type of context help on the program-wide instance ("" for none).
    static void SetWindowName(const std::string& windowType);

    const std::string& HelpFile() const { return m_helpFile; }
    const std::string& WindowType() const { return m_windowType; }

    // Shows a page of the program's own (such as the release notes) in a help
    // window of its own type; a failure is told.
    void ShowDocument(const std::string& pagePath, const std::string& windowType);

    // The application's help handler: HELP_CONTEXT and HELP_CONTEXTPOPUP show
    // the topic, HELP_FINDER the contents; other commands are ignored. Always
    // true, so no other help is tried.
    bool ApplicationHelp(unsigned command, std::intptr_t data);

private:
    CQrnHtmlHelp(const std::string& helpFilePath, HtmlHelpLoader loader);
    // Loads the viewer when it is not loaded yet; false, after telling the
    // user, when it cannot be. Every later request tries again.
    bool EnsureLibraryLoaded();
    void CallHtmlHelp(unsigned command, const std::string& file, std::intptr_t data);

    HtmlHelpLoader m_loader;
    std::unique_ptr<IHtmlHelpLibrary> m_library;
    std::string m_helpFile;
    std::string m_windowType;
    std::string m_contentsWindowType; // stays empty
};

// The application's help handler; the program-wide CQrnHtmlHelp installs itself.
using ApplicationHelpHandler = std::function<bool(unsigned command, std::intptr_t data)>;
void SetApplicationHelpHandler(ApplicationHelpHandler handler);
// Passes the command to the handler. Without one it says that help is not
// available and answers false.
bool ApplicationHelpCommand(unsigned command, std::intptr_t data);
// The help topic of a window (HELP_CONTEXT).
bool ApplicationHelpContext(int topic);
