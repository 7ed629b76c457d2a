/*
 * Shows help pages from a folder in browser windows, one window for each window type. HtmlHelp
 * splits the file text into folder and window type, picks the page for the command and checks that
 * it exists, then finds or makes the window and calls its ShowPage; a failure goes through Fail,
 * which keeps the reason for GetLastError. The windows delete themselves when closed, which the
 * library notices through its QPointer map. ShowPage also settles which modal box, if any, owns
 * the window and where it opens.
 */
#include "app/help/html_help_viewer.h"

#include "platform/ansi_text.h"
#include "platform/paths.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kFailed = -2147467259; // E_FAIL

struct HelpTarget {
    QString folder;
    QString windowType;
};

// "folder" or "folder>window type"; a ">" followed by a path delimiter belongs to the folder.
HelpTarget SplitHelpFile(const std::string& file)
{
    HelpTarget target;
    std::string folder = file;
    const std::size_t mark = file.rfind('>');
    // Only a mark after the last delimiter counts. With "/" as the delimiter, "pages>Main" gives
    // folder "pages" and type "Main", while "a>b/pages" stays whole and gets an empty type.
    if (mark != std::string::npos && file.find(PathDelimiter, mark) == std::string::npos) {
        folder = file.substr(0, mark);
        target.windowType = AnsiToUnicode(file.substr(mark + 1));
    }
    target.folder = QFile::decodeName(NativePath(folder));
    return target;
}

// The program's window the help is about: the active one, else the first
// visible program window that is not help.
const QWidget* ReferenceWindow()
{
    const QWidget* active = QApplication::activeWindow();
    if (active && !qobject_cast<const THtmlHelpViewer*>(active))
        return active;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowType() == Qt::Window && !qobject_cast<const THtmlHelpViewer*>(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

THtmlHelpViewer::THtmlHelpViewer(const QString& windowType)
    : QWidget(nullptr)
{
    setObjectName(windowType.isEmpty() ? QStringLiteral("HelpViewer") : windowType);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QGuiApplication::applicationDisplayName() + QStringLiteral(" Help"));
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(720, 540);
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = Browser->documentTitle();
        if (!title.isEmpty())
            setWindowTitle(title);
    });
}

void THtmlHelpViewer::ShowPage(const QString& pagePath)
{
    Browser->setSource(QUrl::fromLocalFile(pagePath));
    // A window of its own would be blocked, and stacked behind, by a running modal box.
    QWidget* modal = QApplication::activeModalWidget();
    // A change of owner means a new place, even if the user had moved the window; another page
    // under the same owner leaves it where it is.
    if (SetOwner(modal != nullptr && modal != this ? modal : nullptr))
        m_placed = false;
    if (!m_placed) {
        m_placed = true;
        Place();
    }
    show();
    raise();
    activateWindow();
}

bool THtmlHelpViewer::SetOwner(QWidget* owner)
{
    QWidget* previous = parentWidget();
    if (owner == previous)
        return false;
    if (previous)
        previous->removeEventFilter(this);
    // setParent hides a widget, so its visibility and position are noted first. Qt::Window keeps
    // it a separate window in spite of the parent. With an owner it is left hidden, as ShowPage
    // shows it next; on release it is shown again here if it was visible.
    const bool shown = isVisible();
    const QRect placed = geometry();
    setParent(owner, windowFlags() | Qt::Window);
    setGeometry(placed);
    if (owner)
        owner->installEventFilter(this);
    else if (shown)
        show();
    return true;
}

// A hide that comes from the window system, such as minimising, is spontaneous and leaves the
// owner in place. Letting go on the other kind keeps the help from being deleted as a child of the
// box.
bool THtmlHelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The box is done: the help stays open by itself (a box being destroyed hides first).
    if (watched == parentWidget() && event->type() == QEvent::Hide && !event->spontaneous())
        SetOwner(nullptr);
    return QWidget::eventFilter(watched, event);
}

void THtmlHelpViewer::Place()
{
    const QWidget* reference = ReferenceWindow();
    if (!reference || !reference->screen())
        return;
    // Not framed yet: the reference's frame stands in for its own.
    const QRect outer = reference->frameGeometry();
    const QRect inner = reference->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QRect placed = HelpWindowBeside(size().grownBy(frame), outer, reference->screen()->availableGeometry());
    // The inside is placed, not the frame: an unframed window moved by
    // its corner would have its title bar above the screen.
    setGeometry(placed.marginsRemoved(frame));
}

// QRect's right edge is inclusive, hence the + 1. Take an area 1920 wide from 0 and help 720 wide:
// a reference spanning 100 to 899 gives 899 + 720 = 1619, which fits, so help starts at 900; one
// spanning 900 to 1699 has no room on the right, so help starts at 900 - 720 = 180; one filling
// the area gives 1920 - 720 = 1200.
QRect HelpWindowBeside(const QSize& size, const QRect& reference, const QRect& area)
{
    const QSize fitted = size.boundedTo(area.size());
    QRect placed(QPoint(), fitted);
    if (reference.right() + fitted.width() <= area.right())
        placed.moveLeft(reference.right() + 1);
    else if (reference.left() - fitted.width() >= area.left())
        placed.moveLeft(reference.left() - fitted.width());
    else
        placed.moveLeft(area.right() + 1 - fitted.width());
    // std::clamp needs a lower bound that is not above the upper one; cutting the size to the area
    // first guarantees that.
    placed.moveTop(std::clamp(reference.top(), area.top(), area.bottom() + 1 - fitted.height()));
    return placed;
}

void THtmlHelpViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

CHtmlHelpLibrary::~CHtmlHelpLibrary()
{
    CloseAll();
}

QString CHtmlHelpLibrary::TopicPagePath(const QString& folder, std::intptr_t topic)
{
    return folder + QLatin1Char('/') + QString::number(topic) + QStringLiteral(".html");
}

QString CHtmlHelpLibrary::ContentsPagePath(const QString& folder)
{
    return folder + QStringLiteral("/index.html");
}

QWidget* CHtmlHelpLibrary::HtmlHelp(QWidget*, const std::string& file, unsigned command,
                                    std::intptr_t data)
{
    const HelpTarget target = SplitHelpFile(file);
    QString page;
    if (command == HH_HELP_CONTEXT)
        page = TopicPagePath(target.folder, data);
    else if (command == HH_DISPLAY_TOC)
        page = ContentsPagePath(target.folder);
    else if (command == HH_DISPLAY_TOPIC)
        page = target.folder;
    else
        return Fail(QStringLiteral("The help viewer does not know command %1.").arg(command));

    // Checked before a window is looked up, so a missing page neither opens an empty window nor
    // disturbs one already shown.
    if (!QFileInfo(page).isFile()) {
        if (command == HH_HELP_CONTEXT)
            return Fail(QStringLiteral("There is no help for topic %1: the page \"%2\" was not found.")
                            .arg(data)
                            .arg(page));
        if (command == HH_DISPLAY_TOPIC)
            return Fail(QStringLiteral("The page \"%1\" was not found.").arg(page));
        return Fail(QStringLiteral("The help contents were not found: the page \"%1\" is missing.").arg(page));
    }

    // The entry is null for a type not seen before and for a window since closed and deleted; both
    // get a new window.
    QPointer<THtmlHelpViewer>& window = m_windows[target.windowType];
    if (!window)
        window = new THtmlHelpViewer(target.windowType);
    window->ShowPage(page);
    m_lastError = HH_LAST_ERROR();
    return window;
}

bool CHtmlHelpLibrary::GetLastError(HH_LAST_ERROR& error)
{
    error = m_lastError;
    return true;
}

void CHtmlHelpLibrary::CloseAll()
{
    for (auto& [type, window] : m_windows)
        delete window.data();
    m_windows.clear();
}

QWidget* CHtmlHelpLibrary::Fail(const QString& description)
{
    m_lastError.hr = kFailed;
    m_lastError.description = description;
    return nullptr;
}

std::unique_ptr<IHtmlHelpLibrary> LoadHtmlHelpViewer(QString& error)
{
    // The cast is null both without an application object and with one that has no widgets, such
    // as a plain QCoreApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        error = QStringLiteral("The help viewer needs the program's windows, which are not available.");
        return nullptr;
    }
    return std::make_unique<CHtmlHelpLibrary>();
}
