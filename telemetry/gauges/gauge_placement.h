#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

// Where a new gauge goes on a gauge window, over the rectangles of the
// window's other controls (the background picture left out).

// The spot is inside the window's width (the height is no limit: the window
// scrolls down) and overlaps no control; rectangles that only touch do not
// overlap.
bool IsFreeSpot(const QRect& spot, int clientWidth, const std::vector<QRect>& controls);
// The first free spot right of or below a control, the controls taken by
// their top, then their left (in their order where both are equal); (0, 0)
// when there is none.
QPoint FindFreeSpot(const QSize& size, int clientWidth, const std::vector<QRect>& controls);
