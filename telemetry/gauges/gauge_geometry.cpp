/*
 * Does the arithmetic of placing gauges with the mouse: snapping to the grid, finding which border
 * a point is in, and proposing new bounds. The hit code from GaugeHitTest selects the edges that
 * SizedGaugeBounds moves, while MovedGaugeBounds shifts the whole rectangle. Both take the
 * starting bounds and the total travel since then, not a step from the last position, so rounding
 * does not add up during a drag.
 */
#include "telemetry/gauges/gauge_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A rectangle from two corners in either order.
QRect Ordered(const QPoint& a, const QPoint& b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace

int SnapToGrid(int value)
{
    // The magnitude is rounded and the sign put back, because integer division truncates toward
    // zero: -15 gives -((15 + 5) / 10) * 10 = -20, and -14 gives -10.
    const int sign = value < 0 ? -1 : 1;
    return sign * ((std::abs(value) + kGaugeGrid / 2) / kGaugeGrid) * kGaugeGrid;
}

QPoint SnapPointToGrid(const QPoint& point, bool clampToZero, bool clampToParent, const QSize& parentSize)
{
    int x = SnapToGrid(point.x());
    int y = SnapToGrid(point.y());
    if (clampToZero) {
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
    // The parent's size is not snapped, so x = 210 in a parent 205 wide becomes 205, off the grid.
    if (clampToParent) {
        x = std::min(x, parentSize.width());
        y = std::min(y, parentSize.height());
    }
    return QPoint(x, y);
}

int GaugeHitTest(const QPoint& point, int width, int height)
{
    // Each border near the point adds its flag: (2, 2) in a 100 x 100 gauge gives 1 + 8 = 9,
    // HTTOPLEFT.
    int zone = 0;
    if (point.x() < kGaugeSizingBorder)
        zone |= 1;
    if (point.x() >= width - kGaugeSizingBorder)
        zone |= 2;
    if (point.y() >= height - kGaugeSizingBorder)
        zone |= 4;
    if (point.y() < kGaugeSizingBorder)
        zone |= 8;
    // Indexed by the flags left 1, right 2, bottom 4, top 8.
    static constexpr int kAnswers[16] = {
        HTCLIENT, HTLEFT,   HTRIGHT,   HTCLIENT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT, HTCLIENT,
        HTTOP,    HTTOPLEFT, HTTOPRIGHT, HTCLIENT, HTCLIENT, HTCLIENT,     HTCLIENT,      HTCLIENT,
    };
    return kAnswers[zone];
}

QRect MovedGaugeBounds(const QRect& start, const QPoint& travel)
{
    // Only the corner is snapped and the size is kept: (20, 30) moved by (-34, 7) is (-14, 37),
    // which snaps to (-10, 40) and is raised to (0, 40).
    const QPoint corner = SnapPointToGrid(start.topLeft() + travel, true, false, QSize());
    return QRect(corner, start.size());
}

QRect SizedGaugeBounds(const QRect& start, int hitCode, const QPoint& travel, const QSize& minimum)
{
    // Corners as the system keeps them: right and bottom just outside.
    int left = start.left();
    int top = start.top();
    // QRect::right() is left + width - 1, so the outside edge is computed from the width instead.
    int right = start.left() + start.width();
    int bottom = start.top() + start.height();
    // A corner code sets one horizontal and one vertical flag; HTCLIENT sets none, and then the
    // bounds are only snapped.
    const bool leftEdge = hitCode == HTLEFT || hitCode == HTTOPLEFT || hitCode == HTBOTTOMLEFT;
    const bool rightEdge = hitCode == HTRIGHT || hitCode == HTTOPRIGHT || hitCode == HTBOTTOMRIGHT;
    const bool topEdge = hitCode == HTTOP || hitCode == HTTOPLEFT || hitCode == HTTOPRIGHT;
    const bool bottomEdge = hitCode == HTBOTTOM || hitCode == HTBOTTOMLEFT || hitCode == HTBOTTOMRIGHT;
    // The system keeps the minimum tracking size while the cursor moves.
    if (leftEdge)
        left = std::min(left + travel.x(), right - minimum.width());
    // The opposite edge stays put and limits the travel: left 10, right 110, minimum 40 and travel
    // -80 give max(30, 50) = 50.
    if (rightEdge)
        right = std::max(right + travel.x(), left + minimum.width());
    if (topEdge)
        top = std::min(top + travel.y(), bottom - minimum.height());
    if (bottomEdge)
        bottom = std::max(bottom + travel.y(), top + minimum.height());
    // The rectangle serves only as a pair of corners here; its width() would be one more than
    // their distance, which is why the size is taken by subtraction at the end.
    const QRect ordered = Ordered(QPoint(left, top), QPoint(right, bottom));
    const QPoint a = SnapPointToGrid(ordered.topLeft(), true, false, QSize());
    const QPoint b = SnapPointToGrid(ordered.bottomRight(), true, false, QSize());
    const QRect snapped = Ordered(a, b);
    // Back from corners to a position and a size.
    return QRect(snapped.left(), snapped.top(), snapped.right() - snapped.left(), snapped.bottom() - snapped.top());
}
