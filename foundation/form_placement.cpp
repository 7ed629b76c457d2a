#include "foundation/form_placement.h"

#include "foundation/registry_keys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {

// Monitor with the largest share of the rectangle, else the one nearest to it.
QScreen* NearestScreen(const QRect& rect)
{
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    qint64 bestDistance = LLONG_MAX;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect common = geometry.intersected(rect);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        const qint64 dx = qint64(geometry.center().x()) - rect.center().x();
        const qint64 dy = qint64(geometry.center().y()) - rect.center().y();
        const qint64 distance = dx * dx + dy * dy;
        if (area > bestArea || (bestArea == 0 && area == 0 && distance < bestDistance)) {
            best = screen;
            bestArea = area;
            bestDistance = distance;
        }
    }
    return best;
}

// The window to centre on: the form's owner, else the active window.
const QWidget* ReferenceWindow(const QWidget* form)
{
    if (const QWidget* owner = form->parentWidget())
        return owner;
    const QWidget* active = QApplication::activeWindow();
    return active != form ? active : nullptr;
}

WindowRect ReferenceRect(const QWidget* reference)
{
    if (reference->isWindow())
        return ScreenRectToWorkArea(reference->geometry());
    return ScreenRectToWorkArea(QRect(reference->mapToGlobal(QPoint(0, 0)), reference->size()));
}

} // namespace

WindowRect CenterRectInArea(int width, int height, int areaWidth, int areaHeight)
{
    WindowRect rect;
    rect.left = width < areaWidth ? (areaWidth - width) / 2 : 0;
    rect.top = height < areaHeight ? (areaHeight - height) / 2 : 0;
    rect.right = std::min(rect.left + width, areaWidth);
    rect.bottom = std::min(rect.top + height, areaHeight);
    return rect;
}

void CenterRectOnWorkArea(int width, int height, WindowRect& rect)
{
    const QRect area = PrimaryWorkArea();
    rect = CenterRectInArea(width, height, area.width(), area.height());
}

void CenterRectOnReference(WindowRect& rect, const WindowRect& reference)
{
    const int dx = reference.left + reference.Width() / 2 - (rect.left + rect.right) / 2;
    const int dy = reference.top + reference.Height() / 2 - (rect.top + rect.bottom) / 2;
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

void KeepTopInWorkArea(WindowRect& rect, const QRect& workArea)
{
    if (rect.top < workArea.top()) {
        const int dy = workArea.top() - rect.top;
        rect.top += dy;
        rect.bottom += dy;
    }
}

bool PlaceFormWindow(int width, int height, TRegistry* reg, QWidget* form)
{
    if (!form)
        return false;
    WINDOWPLACEMENT placement;
    placement.length = WINDOWPLACEMENT_LENGTH;
    if (!reg || !ReadWindowPlacement(*reg, placement)) {
        CenterRectOnWorkArea(width, height, placement.rcNormalPosition);
        placement.showCmd = SW_SHOWNORMAL;
        if (const QWidget* reference = ReferenceWindow(form))
            CenterRectOnReference(placement.rcNormalPosition, ReferenceRect(reference));
    }

    // The monitor is found on the screen; its work area is then measured like the rectangle.
    if (QScreen* screen = NearestScreen(WorkAreaRectToScreen(placement.rcNormalPosition)))
        KeepTopInWorkArea(placement.rcNormalPosition,
                          screen->availableGeometry().translated(-PrimaryWorkArea().topLeft()));
    return SetWindowPlacement(form, placement);
}

bool CenterFormOnOwner(QWidget* form)
{
    if (!form)
        return false;
    return PlaceFormWindow(form->width(), form->height(), nullptr, form);
}
