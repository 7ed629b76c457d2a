#pragma once

#include <QRect>

#include <vector>

namespace qrn {

struct ScreenArea {
    QRect geometry;
    QRect workArea; // without panels and docks
};

// The x at which a popup menu opens for a point: unchanged on a screen, or
// with no screen at all; else clamped into the work area of the nearest one.
int ClampPopupX(int x, int y, const std::vector<ScreenArea>& screens);
// Over the application's screens.
int ClampPopupX(int x, int y);

} // namespace qrn
