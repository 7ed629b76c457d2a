#include "app/dialogs/window_fit.h"

#include "app/dialogs/file_dialog_fit.h"
#include "foundation/form_placement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The program's windows, but for menus, tips and splash screens, and the main
// window, which places itself on the work area and fits itself when shown.
bool IsFittedWindow(const QWidget* widget)
{
    if (!widget->isWindow() || qobject_cast<const QMainWindow*>(widget) != nullptr)
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

QMargins Larger(const QMargins& a, const QMargins& b)
{
    return QMargins(std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
                    std::max(a.bottom(), b.bottom()));
}

// The frame the window manager told for the window; none before it framed it.
QMargins ToldFrameMargins(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// The least size the window is fitted to.
QSize LeastSize(const QWidget* window)
{
    return window->minimumSize().expandedTo(window->minimumSizeHint().boundedTo(window->size()));
}

QScreen* ScreenOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget(); parent && parent->isVisible())
        if (QScreen* screen = parent->window()->screen())
            return screen;
    if (QScreen* screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

// The screen a window is fitted to; none for no window, or one that is
// maximised or full screen.
const QScreen* FittedOnScreen(const QWidget* window)
{
    if (window == nullptr || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return nullptr;
    return ScreenOf(window);
}

// The frame width the title bar needs for the whole title beside the
// window's icon and its buttons, the title in the bold face of the program's
// font as window managers draw it; 0 for no title.
int TitledFrameWidth(const QWidget* window)
{
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kIconAndButtons = 128;
    return QFontMetrics(font).horizontalAdvance(title) + kIconAndButtons;
}

} // namespace

QMargins AssumedFrameMargins()
{
    return QMargins(6, 32, 6, 6);
}

QRect FitFrameToArea(const QRect& frame, const QSize& leastFrame, const QRect& area)
{
    QSize size = frame.size().boundedTo(area.size()).expandedTo(leastFrame);
    QRect fitted(frame.topLeft(), size);
    // Within the area where it fits; a window larger than the area keeps
    // its top left corner (and so its title bar) on the screen.
    const int right = area.left() + area.width() - fitted.width();
    const int bottom = area.top() + area.height() - fitted.height();
    fitted.moveLeft(std::max(area.left(), std::min(fitted.left(), right)));
    fitted.moveTop(std::max(area.top(), std::min(fitted.top(), bottom)));
    return fitted;
}

void FitWindowToScreen(QWidget* window)
{
    const QScreen* screen = FittedOnScreen(window);
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QRect inner = window->geometry();
    const QMargins told = ToldFrameMargins(window);
    // Before the window manager has framed the window its frame is unknown:
    // a usual one is allowed for.
    const QMargins frame = Larger(told, AssumedFrameMargins());
    const QSize least = LeastSize(window);
    // Wide enough for its title where its largest size allows, about the
    // same centre (a window centred on its owner stays so); the area may
    // cut that again.
    QRect wanted = inner.marginsAdded(frame);
    const int titled = std::min(TitledFrameWidth(window), window->maximumWidth() + frame.left() + frame.right());
    if (const int extra = titled - wanted.width(); extra > 0)
        wanted.adjust(-extra / 2, 0, extra - extra / 2, 0);
    const QRect fitted = FitFrameToArea(wanted, least.grownBy(frame), area).marginsRemoved(frame);
    if (fitted.size() != window->size())
        window->resize(fitted.size());
    if (fitted.topLeft() == inner.topLeft())
        return;
    // A framed window's position is that of its frame. One not framed yet
    // (it is being shown) is placed by its inside: moved by its corner, its
    // inside would go there and the title bar above it.
    if (told.isNull())
        window->setGeometry(QRect(fitted.topLeft(), window->size()));
    else
        window->move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

void FitFramedWindowToScreen(QWidget* window, const QMargins& frame)
{
    const QScreen* screen = FittedOnScreen(window);
    if (screen == nullptr || !window->isVisible())
        return;
    const QRect area = screen->availableGeometry();
    const QRect inner = window->geometry();
    if (area.contains(inner.marginsAdded(frame)))
        return;
    // Placed by its inside, which the window manager keeps where it is put.
    window->setGeometry(FitFrameToArea(inner.marginsAdded(frame), LeastSize(window).grownBy(frame), area)
                            .marginsRemoved(frame));
}

void CWindowFitter::Install()
{
    static CWindowFitter* installed = nullptr;
    if (installed != nullptr || QCoreApplication::instance() == nullptr)
        return;
    installed = new CWindowFitter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

bool CWindowFitter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const bool fitted = IsFittedWindow(widget);
        if (fitted) {
            if (auto* files = qobject_cast<QFileDialog*>(widget))
                FitFileDialogColumns(*files);
            // A dialog its own code does not place is placed over its owner
            // here, as the dialog would place itself when shown: moved into
            // the work area below, it would place itself no more.
            if (qobject_cast<QDialog*>(widget) != nullptr && !widget->testAttribute(Qt::WA_Moved))
                CenterFormOnOwner(widget);
            FitWindowToScreen(widget);
        }
        // The frame is known once the window manager has framed the window,
        // by the time it is exposed: fitted again then by that frame.
        const bool main = widget->isWindow() && qobject_cast<const QMainWindow*>(widget) != nullptr;
        if ((fitted || main) && ToldFrameMargins(widget).isNull()
            && std::find(m_unframed.begin(), m_unframed.end(), widget) == m_unframed.end())
            m_unframed.emplace_back(widget);
        return QObject::eventFilter(watched, event);
    }
    if (m_unframed.empty() || (type != QEvent::Expose && type != QEvent::Hide))
        return QObject::eventFilter(watched, event);
    std::erase_if(m_unframed, [](const QPointer<QWidget>& window) { return window.isNull(); });
    const auto found = std::find_if(m_unframed.begin(), m_unframed.end(), [watched](const QPointer<QWidget>& window) {
        return window == watched || window->windowHandle() == watched;
    });
    if (found == m_unframed.end())
        return QObject::eventFilter(watched, event);
    const QPointer<QWidget> window = *found;
    if (type == QEvent::Hide) {
        m_unframed.erase(found);
        return QObject::eventFilter(watched, event);
    }
    // The widget's record of its frame may still be the none it had before
    // the window manager framed it; its native window knows, once framed
    // (before, it may tell a frame inside out).
    const QMargins told = window->windowHandle() != nullptr ? window->windowHandle()->frameMargins() : QMargins();
    if (!told.isNull() && told.left() >= 0 && told.top() >= 0 && told.right() >= 0 && told.bottom() >= 0) {
        m_unframed.erase(found);
        FitFramedWindowToScreen(window, told);
    }
    return QObject::eventFilter(watched, event);
}
