/*
 * Turns a loaded track map into pixels and places a lap distance on the result.
 * BuildTrackMapGeometry picks one scale for both axes, walks the segments to get a point for each
 * joint, thins these into the outline to draw and adds the section markers and leaders.
 * TrackMapDistanceToPoint needs the full Points list, not the thinned Outline, because its indexes
 * must match the map's segments. Distances should first go through TrackMapScaledDistance, which
 * brings them to the finer unit used there.
 */
#include "telemetry/gauges/track_map_geometry.h"

#include "foundation/support_routines.h"
#include "telemetry/gauges/track_map_file.h"

#include <cmath>
#include <cstdlib>

namespace {

std::int64_t Abs64(std::int32_t value)
{
    return std::llabs(static_cast<long long>(value));
}

std::int32_t Trunc(long double value)
{
    return static_cast<std::int32_t>(std::trunc(value));
}

// Drops repeats and merges runs that bend by less than 50 (slopes in
// thousandths, summed over the run).
std::vector<QPoint> ThinOutline(const std::vector<QPoint>& points)
{
    std::vector<QPoint> drawn;
    std::int64_t bend = 0;
    for (const QPoint& point : points) {
        // Neighbouring joints often fall on the same pixel at a coarse scale; a repeat would also
        // give a zero-length line.
        if (!drawn.empty() && drawn.back() == point)
            continue;
        drawn.push_back(point);
        if (drawn.size() < 3)
            continue;
        const QPoint a = drawn[drawn.size() - 3];
        const QPoint b = drawn[drawn.size() - 2];
        const QPoint c = drawn[drawn.size() - 1];
        bool merge = false;
        if ((a.x() == b.x() && b.x() == c.x()) || (a.y() == b.y() && b.y() == c.y())) {
            // Three points on one vertical or horizontal line merge without touching the bend
            // gathered so far.
            merge = true;
        } else if (b.x() != a.x() && c.x() != a.x()) {
            // Both slopes are taken from a, and the test above keeps the divisors from being zero.
            // For (0,0), (100,10), (200,24) they are 100 and 120, so bend grows by 20 and the
            // middle point goes.
            const std::int64_t slope1 = static_cast<std::int64_t>(b.y() - a.y()) * 1000 / (b.x() - a.x());
            const std::int64_t slope2 = static_cast<std::int64_t>(c.y() - a.y()) * 1000 / (c.x() - a.x());
            // Summed over the run, so many slight bends can't add up to a visible curve drawn as
            // one straight line. Once the sum reaches 50 the middle point stays and the sum starts
            // again.
            bend += std::llabs(slope2 - slope1);
            merge = bend < 50;
            if (!merge)
                bend = 0;
        } else {
            bend = 0;
        }
        if (merge) {
            // The newest point takes the middle one's place, so the run's start stays as a for the
            // next test.
            drawn[drawn.size() - 2] = c;
            drawn.pop_back();
        }
    }
    return drawn;
}

} // namespace

bool BuildTrackMapGeometry(const TrackMapFiler& map, const QRect& mapRect, TrackMapGeometry& geometry)
{
    // Cleared first, so a false return leaves no points or markers from an earlier build, though
    // Scale and the offsets may be set.
    geometry = TrackMapGeometry();
    // A margin of one twelfth on each side: a width of 240 gives 20, leaving 200 to draw in.
    const std::int64_t mx = mapRect.width() / 12;
    const std::int64_t my = mapRect.height() / 12;
    const std::int64_t w = mapRect.width() - 2 * mx;
    const std::int64_t h = mapRect.height() - 2 * my;
    if (w <= 0 || h <= 0)
        return false;
    const std::int64_t extentX = static_cast<std::int64_t>(map.MaxX()) - map.MinX();
    const std::int64_t extentY = static_cast<std::int64_t>(map.MaxY()) - map.MinY();
    const std::int64_t sx = extentX / w;
    const std::int64_t sy = extentY / h;
    // The axis needing more map units per pixel sets the scale for both, which keeps the shape;
    // the other axis is centred. With 200 by 200 pixels and extents of 100000 and 60000, sx is 500
    // and sy 300. Scale becomes 500, the height takes 120 pixels and OffsetY is 20 + 80 / 2 = 60.
    if (sy < sx) {
        geometry.Scale = sx;
        geometry.OffsetX = mx;
        geometry.OffsetY = my + (h - extentY / sx) / 2;
    } else {
        // Scale is a divisor below, so zero can't be accepted.
        if (sy == 0)
            return false;
        geometry.Scale = sy;
        geometry.OffsetX = mx + (w - extentX / sy) / 2;
        geometry.OffsetY = my;
    }
    const std::int64_t scale = geometry.Scale;
    const std::int32_t points = map.PointCount();
    if (points < 0 || map.Lengths.size() < static_cast<std::size_t>(points) ||
        map.Headings.size() < static_cast<std::size_t>(points) + 1)
        return false;

    // The running position stays in map units and is divided only when a pixel is taken, so pixel
    // rounding doesn't build up along the lap. The walk starts at the map's origin, shifted so
    // that the box's minimum lands on the margin.
    std::int64_t ax = geometry.OffsetX * scale - map.MinX();
    std::int64_t ay = geometry.OffsetY * scale - map.MinY();
    auto pixel = [&] {
        return QPoint(static_cast<int>(ax / scale + mapRect.left()), static_cast<int>(ay / scale + mapRect.top()));
    };
    geometry.Points.reserve(static_cast<std::size_t>(points) + 1);
    geometry.Points.push_back(pixel());
    for (std::int32_t i = 0; i < points; ++i) {
        const long double length = map.Lengths[i];
        const long double heading = map.Headings[i];
        ax = static_cast<std::int64_t>(std::trunc(ax + length * std::cos(heading) + map.StepCorrectionX()));
        // The sine is subtracted because y grows downwards on the screen.
        ay = static_cast<std::int64_t>(std::trunc(ay - length * std::sin(heading) + map.StepCorrectionY()));
        geometry.Points.push_back(pixel());
    }
    geometry.Outline = ThinOutline(geometry.Points);

    const std::vector<QPoint>& p = geometry.Points;
    for (int k = 0; k < map.SectionCount; ++k) {
        const std::int32_t e = map.SectionEndPoints[k];
        const long double se = std::sin(static_cast<long double>(map.Headings[e]));
        const long double ce = std::cos(static_cast<long double>(map.Headings[e]));
        // Sine and cosine swap places here to give the direction across the track, so the marker
        // reaches 5 pixels to either side. At heading 0 it is a vertical line.
        geometry.EndMarkers.push_back({Trunc(p[e].x() - 5 * se), Trunc(p[e].y() - 5 * ce), Trunc(p[e].x() + 5 * se),
                                       Trunc(p[e].y() + 5 * ce)});
        // The middle segment of the section, whose start is the previous section's end, or 0 for
        // the first. Ends of 40 and 100 give 20 and 70.
        const std::int32_t m = (map.SectionEndPoints[k] + (k >= 1 ? map.SectionEndPoints[k - 1] : 0)) / 2;
        long double s = std::sin(static_cast<long double>(map.Headings[m]));
        long double c = std::cos(static_cast<long double>(map.Headings[m]));
        // Odd sections get their leader on the other side of the track, so neighbours are kept
        // apart.
        if (k % 2 == 1)
            s = -s, c = -c;
        geometry.Leaders.push_back({Trunc(p[m].x() + 5 * s), Trunc(p[m].y() + 5 * c), Trunc(p[m].x() + 30 * s),
                                    Trunc(p[m].y() + 30 * c)});
    }
    return true;
}

std::int64_t TrackMapScaledDistance(std::int32_t raw, std::int32_t exponent)
{
    std::int32_t scaled = raw;
    // The 4 extra decimal places match the factor 10000 applied to section distances below. If
    // scaling reports a failure, raw comes back unchanged.
    if (ScaleByPowerOfTen(scaled, raw, exponent + 4) != 0)
        return raw;
    return scaled;
}

QPoint TrackMapDistanceToPoint(const TrackMapFiler& map, const std::vector<QPoint>& points, std::int64_t d)
{
    if (!map.Loaded || map.SectionCount < 1 || points.empty())
        return QPoint(0, 0);
    const std::int64_t n = map.PointCount();
    int k = 0;
    // Section distances count from the start of the lap, so this finds the first section ending
    // beyond d; anything further stays in the last one. With ends at 300 and 800, d = 4500000
    // falls in the second and 1500000 is left after the subtraction below.
    while (Abs64(map.SectionDistances[k]) * 10000 <= d && k < map.SectionCount - 1)
        ++k;
    std::int64_t j = 0;
    if (k > 0) {
        j = map.SectionEndPoints[k - 1];
        d -= Abs64(map.SectionDistances[k - 1]) * 10000;
    }
    const std::int64_t end = map.SectionEndPoints[k];
    auto lengthAt = [&](std::int64_t at) { return at >= 0 && at < n ? Abs64(map.Lengths[at]) : 0; };
    std::int64_t len = lengthAt(j);
    // Walks the segments from the section's own start, so differences between the lengths and the
    // section distances don't carry over from one section to the next. It stops at the section's
    // last segment.
    while (len <= d && j < end - 1 && j <= n) {
        d -= len;
        ++j;
        len = lengthAt(j);
    }
    // Capped at the segment's length, so leftover distance can't push the dot past its end; a
    // negative distance becomes 0.
    std::int64_t f = std::min(len, d);
    if (f < 1)
        f = 0;
    const auto pointAt = [&](std::int64_t at) {
        return at >= 0 && at < static_cast<std::int64_t>(points.size()) ? points[at] : points.front();
    };
    const QPoint a = pointAt(j);
    // The last segment leads back to the first point, which closes the lap.
    const QPoint b = j < n - 1 ? pointAt(j + 1) : points.front();
    if (f == 0 || len == 0)
        return a;
    // Multiplies before dividing to keep the fraction: from x = 100 to 110 with f = 250 and len =
    // 1000 gives 102.
    return QPoint(static_cast<int>(a.x() + static_cast<std::int64_t>(b.x() - a.x()) * f / len),
                  static_cast<int>(a.y() + static_cast<std::int64_t>(b.y() - a.y()) * f / len));
}
