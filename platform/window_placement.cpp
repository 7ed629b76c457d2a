/*
 * Converts between Qt window geometry and a stored placement record. Reading takes the state and
 * normal rectangle from the widget; applying checks the record first, then sets geometry and state
 * in that order. Top-level rectangles are shifted by the primary work area's origin, while child
 * widgets keep their parent's coordinates.
 */
#include "platform/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

QRect ToQRect(const WindowRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// Adds the size to the origin because QRect::right() is the last pixel inside: x 10 and width 100
// give right 110, where QRect::right() says 109.
WindowRect FromQRect(const QRect& rect)
{
    return WindowRect{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

// Placements are read back from the settings store: a coordinate no screen
// reaches is damage, and would overflow the width or a moved rectangle.
constexpr int kMaxCoordinate = 1 << 24;

// With each coordinate within 2^24, a width or height is at most 2^25, well inside an int.
bool WithinReach(const WindowRect& rect)
{
    for (const int value : {rect.left, rect.top, rect.right, rect.bottom}) {
        if (value < -kMaxCoordinate || value > kMaxCoordinate)
            return false;
    }
    return true;
}

// Squared distance between the centres: good enough to pick the nearest screen.
qint64 CentreDistance(const QRect& a, const QRect& b)
{
    // Widened before subtracting and squaring: a square of 50000 pixels already exceeds a 32-bit
    // int.
    const qint64 dx = qint64(a.center().x()) - b.center().x();
    const qint64 dy = qint64(a.center().y()) - b.center().y();
    return dx * dx + dy * dy;
}

// A rectangle that no screen shows would leave the window out of reach.
QRect KeepOnSomeScreen(const QRect& rect)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return rect;
    QScreen* nearest = nullptr;
    qint64 best = LLONG_MAX;
    for (QScreen* screen : screens) {
        // Any overlap is enough, so a window partly off screen stays where it was put.
        if (screen->geometry().intersects(rect))
            return rect;
        const qint64 distance = CentreDistance(screen->geometry(), rect);
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    const QRect area = nearest->availableGeometry();
    QRect moved = rect;
    // The upper limit is applied first and the area's edge last, so a rectangle wider than the
    // area starts at its left edge. With an area from 0 to 1920, a window 800 wide at 3000 moves
    // to 1120. Its size is kept.
    moved.moveLeft(std::max(area.left(), std::min(rect.left(), area.left() + area.width() - rect.width())));
    moved.moveTop(std::max(area.top(), std::min(rect.top(), area.top() + area.height() - rect.height())));
    return moved;
}

} // namespace

QRect PrimaryWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The empty rectangle's top left is (0, 0), so without a screen the conversions below shift
    // nothing.
    if (!screen)
        return QRect();
    const QRect available = screen->availableGeometry();
    return available.isValid() ? available : screen->geometry();
}

QRect WorkAreaRectToScreen(const WindowRect& rect)
{
    // With a panel 30 pixels high along the top, work-area position (0, 0) is screen position (0,
    // 30).
    return ToQRect(rect).translated(PrimaryWorkArea().topLeft());
}

WindowRect ScreenRectToWorkArea(const QRect& rect)
{
    return FromQRect(rect.translated(-PrimaryWorkArea().topLeft()));
}

bool GetWindowPlacement(const QWidget* window, WINDOWPLACEMENT* placement)
{
    if (!window || !placement)
        return false;
    WINDOWPLACEMENT result;
    result.length = WINDOWPLACEMENT_LENGTH;
    // Tested before the maximised state because a window can carry both; the flag then records
    // that it restores to maximised.
    if (window->isMinimized()) {
        result.showCmd = SW_SHOWMINIMIZED;
        if (window->isMaximized())
            result.flags = WPF_RESTORETOMAXIMIZED;
    } else if (window->isMaximized()) {
        result.showCmd = SW_SHOWMAXIMIZED;
    } else {
        result.showCmd = SW_SHOWNORMAL;
    }
    // Positions of the minimised and maximised window are the system's to choose.
    result.ptMinPosition = WindowPoint{-1, -1};
    result.ptMaxPosition = WindowPoint{-1, -1};

    // Qt keeps a normal geometry for top-level windows only; a child, or a window without one yet,
    // gives its current geometry.
    QRect normal = window->isWindow() ? window->normalGeometry() : QRect();
    if (normal.isEmpty())
        normal = window->geometry();
    result.rcNormalPosition = window->isWindow() ? ScreenRectToWorkArea(normal) : FromQRect(normal);
    *placement = result;
    return true;
}

bool SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& placement)
{
    if (!window || placement.length != WINDOWPLACEMENT_LENGTH)
        return false;
    const WindowRect& normal = placement.rcNormalPosition;
    // The reach is tested first, so that the subtractions in Width and Height cannot overflow. A
    // refused record leaves the window untouched.
    if (!WithinReach(normal) || normal.Width() <= 0 || normal.Height() <= 0)
        return false;

    const QRect geometry = window->isWindow() ? KeepOnSomeScreen(WorkAreaRectToScreen(normal)) : ToQRect(normal);
    Qt::WindowStates state =
        window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    // The rectangle is the normal one: set it while the window is in its normal state.
    window->setWindowState(state);
    window->setGeometry(geometry);
    switch (placement.showCmd) {
    case SW_SHOWMAXIMIZED:
        state |= Qt::WindowMaximized;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        state |= Qt::WindowMinimized;
        if (placement.flags & WPF_RESTORETOMAXIMIZED)
            state |= Qt::WindowMaximized;
        break;
    default:
        break;
    }
    // Applied after the geometry, so that the rectangle set above is what the window returns to
    // when restored. Other show commands, SW_HIDE among them, end in the normal state.
    window->setWindowState(state);
    return true;
}
