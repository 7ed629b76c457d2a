#pragma once

#include "telemetry/gauges/line_segment.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

class TrackMapFiler;

// The outline of a track map fitted into a map rectangle, and the section
// items drawn over it; computed without painting.
struct TrackMapGeometry {
    // Map units per pixel, and where the outline's box starts in the map
    // rectangle.
    std::int64_t Scale = 0;
    std::int64_t OffsetX = 0;
    std::int64_t OffsetY = 0;
    // One point per segment end, N + 1 in all.
    std::vector<QPoint> Points;
    // The points as drawn: repeats dropped, nearly straight runs merged.
    std::vector<QPoint> Outline;
    std::vector<LineSegment> EndMarkers;
    std::vector<LineSegment> Leaders;
};

// Fits the map into the rectangle. False when it cannot be drawn: a drawing
// box without width or height, or an outline smaller in map units than the
// box in pixels in both directions (a scale of 0).
bool BuildTrackMapGeometry(const TrackMapFiler& map, const QRect& mapRect, TrackMapGeometry& geometry);

// The pixel the lap distance d (ten-thousandths of the map's section unit)
// puts the car on, walking the sections and their segments; integers only.
// (0, 0) for a map that is not loaded or has no sections.
QPoint TrackMapDistanceToPoint(const TrackMapFiler& map, const std::vector<QPoint>& points, std::int64_t d);

// The raw channel value as such a distance: raw · 10^(exponent + 4). When
// the scaling fails the raw value is kept.
std::int64_t TrackMapScaledDistance(std::int32_t raw, std::int32_t exponent);
