/*
 * Looks for a place for a new gauge by trying the two spots next to each existing control, and
 * takes the first that fits the width and overlaps nothing. With no controls the result is the
 * origin.
 */
#include "telemetry/gauges/gauge_placement.h"

#include <algorithm>
#include <cstdint>

bool IsFreeSpot(const QRect& spot, int clientWidth, const std::vector<QRect>& controls)
{
    if (spot.x() + spot.width() > clientWidth)
        return false;
    return std::none_of(controls.begin(), controls.end(), [&](const QRect& control) { return control.intersects(spot); });
}

QPoint FindFreeSpot(const QSize& size, int clientWidth, const std::vector<QRect>& controls)
{
    std::vector<QRect> ordered = controls;
    // Top counts before left: (10, 20) gives 10 + 20 * 65536 = 1310730, below (0, 21) with
    // 1376256. The 64-bit sum keeps large tops from overflowing.
    auto key = [](const QRect& r) { return std::int64_t{r.x()} + std::int64_t{r.y()} * 65536; };
    std::stable_sort(ordered.begin(), ordered.end(), [&](const QRect& a, const QRect& b) { return key(a) < key(b); });
    for (const QRect& control : ordered) {
        for (const QPoint& spot : {QPoint(control.x() + control.width(), control.y()),
                                   QPoint(control.x(), control.y() + control.height())}) {
            if (IsFreeSpot(QRect(spot, size), clientWidth, controls))
                return spot;
        }
    }
    // This fallback is not tested against the controls, so the new gauge may overlap one here.
    return QPoint(0, 0);
}
