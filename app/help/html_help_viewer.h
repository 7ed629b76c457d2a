#pragma once

#include "app/help/html_help.h"

#include <QPointer>
#include <QWidget>

#include <map>

class QTextBrowser;

// One help window: the pages of the help folder in a browser, titled with the
// page's title. It first opens beside the program's window in front, and
// Escape closes it. Asked for while a modal box runs, it belongs to the box
// for as long as the box is shown, so that the box neither blocks it nor
// covers it; then it is a window of its own again.
class THtmlHelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit THtmlHelpViewer(const QString& windowType);

    // Shows the page and brings the window forward.
    void ShowPage(const QString& pagePath);

    QTextBrowser* Browser;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the window the modal box's, or its own again; false when it stays as it was.
    bool SetOwner(QWidget* owner);
    void Place();

    bool m_placed = false;
};

// Where a help window of the frame size opens beside the reference window's
// frame: right of it when the work area has room there, else left of it, else
// against the area's right edge; never outside the area.
QRect HelpWindowBeside(const QSize& size, const QRect& reference, const QRect& area);

// The program's own help viewer. A help file is a folder holding one page per
// topic, named after its number ("1114.html"), and the contents page
// "index.html", or for HH_DISPLAY_TOPIC one page; each window type has its
// own window.
class CHtmlHelpLibrary : public IHtmlHelpLibrary {
public:
    CHtmlHelpLibrary() = default;
    ~CHtmlHelpLibrary() override;
    CHtmlHelpLibrary(const CHtmlHelpLibrary&) = delete;
    CHtmlHelpLibrary& operator=(const CHtmlHelpLibrary&) = delete;

    QWidget* HtmlHelp(QWidget* caller, const std::string& file, unsigned command,
                      std::intptr_t data) override;
    bool GetLastError(HH_LAST_ERROR& error) override;
    void CloseAll() override;

    // The page of a topic in a help folder, and the contents page.
    static QString TopicPagePath(const QString& folder, std::intptr_t topic);
    static QString ContentsPagePath(const QString& folder);

private:
    QWidget* Fail(const QString& description);

    std::map<QString, QPointer<THtmlHelpViewer>> m_windows;
    HH_LAST_ERROR m_lastError;
};

