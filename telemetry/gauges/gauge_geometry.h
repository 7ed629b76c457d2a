#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a point of a gauge lies for moving and sizing, with the system's
// hit-test numbers.
constexpr int HTCLIENT = 1;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;

// Gauges are placed on a 10-pixel grid.
constexpr int kGaugeGrid = 10;
// The border in which a press sizes the gauge instead of moving it.
constexpr int kGaugeSizingBorder = 4;

// The nearest multiple of the grid, halves away from zero.
int SnapToGrid(int value);
// The point on the grid, negative coordinates raised to 0 with clampToZero,
// coordinates beyond the parent's size lowered to it with clampToParent.
QPoint SnapPointToGrid(const QPoint& point, bool clampToZero, bool clampToParent, const QSize& parentSize);

// The hit-test answer for a point in a gauge's client coordinates: a border
// zone of 4 pixels sizes, opposite edges at once (a gauge under 8 pixels)
// count as the client area.
int GaugeHitTest(const QPoint& point, int width, int height);

// The bounds a move proposes: the start corner moved by the cursor's travel,
// snapped and kept right of and below the origin.
QRect MovedGaugeBounds(const QRect& start, const QPoint& travel);
// The bounds a size from the hit zone proposes: the zone's edges moved by
// the cursor's travel, no smaller than the minimum, both corners snapped.
QRect SizedGaugeBounds(const QRect& start, int hitCode, const QPoint& travel, const QSize& minimum);
