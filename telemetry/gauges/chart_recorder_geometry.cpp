/*
 * Turns stored telemetry samples into pixel positions for a scrolling strip chart; it draws
 * nothing and keeps no state between calls. LayOutChart derives the plot, labels, grid points and
 * minimum step from text sizes and options. StoreChartSample keeps the newest sample at the front
 * of the history, and WalkChartHistory relies on that order, placing points from the right edge
 * leftwards. The lap segments it returns tell ReferenceLapPoints which stretch of the reference
 * lap belongs under which part of the plot. Traces, grid and reference lap line up when they are
 * given the same plot and history length.
 */
#include "telemetry/gauges/chart_recorder_geometry.h"

#include "channels/units/display_units.h"
#include "foundation/progress.h"
#include "telemetry/gauges/gauge_value_text.h"
#include "platform/conversion_errors.h"

#include <algorithm>

namespace {

constexpr const char* kReferenceLapText = "Reference Lap";

// Converts a span of stamps to pixels, the whole history length filling the width: 2500 of 10000
// stamps across 400 pixels give 100.
int Scaled(std::uint32_t stamps, int width, std::uint32_t historyLength)
{
    return MulDiv(static_cast<int>(stamps), width, static_cast<int>(historyLength));
}

// The rectangles' common part, all zero when they do not meet.
QRect Intersected(int left, int top, int right, int bottom, const QRect& with)
{
    const int l = std::max(left, with.left());
    const int t = std::max(top, with.top());
    // The far edges are exclusive, left plus width, because QRect::right() lies one pixel short of
    // that.
    const int r = std::min(right, with.left() + with.width());
    const int b = std::min(bottom, with.top() + with.height());
    if (r <= l || b <= t)
        return QRect(0, 0, 0, 0);
    return QRect(l, t, r - l, b - t);
}

std::string AxisText(const DisplayUnits& units, std::uint32_t raw)
{
    // A span too large for the units becomes a placeholder text, so the layout still completes.
    try {
        return units.RawU32ToText(raw, true);
    } catch (const EIntOverflow&) {
        return kUnshowableValueText;
    }
}

} // namespace

// Stamps per pixel, rounded down: 10000 over 300 pixels gives 33. A plot without width gives 0,
// which turns thinning off.
std::uint32_t ChartMinimumStep(std::uint32_t historyLength, int plotWidth)
{
    return plotWidth > 0 ? historyLength / static_cast<std::uint32_t>(plotWidth) : 0;
}

bool StoreChartSample(std::deque<TelemDataPoint>& history, const TelemDataPoint& latest, std::uint32_t minimumStep)
{
    while (history.size() >= kChartHistoryLimit)
        history.pop_back();
    if (!history.empty()) {
        // The signed difference lets a stamp that went back, as at a restart, be stored at once;
        // closeness counts only going forward. With a step of 33, stamp 1020 after 1000 is refused
        // and 1033 is kept.
        const auto difference = static_cast<std::int32_t>(latest.Stamp - history.front().Stamp);
        if (difference >= 0 && static_cast<std::uint32_t>(difference) < minimumStep)
            return false;
    }
    history.push_front(latest);
    return true;
}

// Maps a stamp to its place within the lap. The lap length is in tenths of the stamp's unit, so
// 10000 means a lap of 1000; stamp 50 with offset -80 gives -30, which wraps to 970. A lap length
// below 10 returns the stamp unchanged.
std::uint32_t ChartLapDistance(std::uint32_t stamp, std::int16_t beaconOffset, std::uint32_t lapLength)
{
    const std::int64_t lap = lapLength / 10;
    if (lap == 0)
        return stamp;
    std::int64_t distance = (static_cast<std::int64_t>(stamp) + beaconOffset) % lap;
    if (distance < 0)
        distance += lap;
    return static_cast<std::uint32_t>(distance);
}

int ChartY(std::int32_t value, std::int32_t min, std::int32_t max, const ChartPlot& plot)
{
    return plot.Bottom - MulDiv(value - min, plot.Height(), max - min);
}

// Expected after each appended point: it tests just the last three and, when they share a line,
// drops the middle one, so long straight runs stay short.
void DropCollinearPoint(std::vector<QPoint>& points)
{
    const std::size_t n = points.size();
    if (n <= 2)
        return;
    const QPoint p1 = points[n - 3];
    const QPoint p2 = points[n - 2];
    const QPoint p3 = points[n - 1];
    const bool sameX = p1.x() == p2.x() && p2.x() == p3.x();
    const bool sameY = p1.y() == p2.y() && p2.y() == p3.y();
    // Compares the slopes by cross multiplication in 64 bits, which avoids dividing by zero on
    // vertical runs.
    const std::int64_t a = static_cast<std::int64_t>(p2.y() - p1.y()) * (p3.x() - p1.x());
    const std::int64_t b = static_cast<std::int64_t>(p3.y() - p1.y()) * (p2.x() - p1.x());
    if (sameX || sameY || a == b) {
        points[n - 2] = p3;
        points.pop_back();
    }
}

ChartWalk WalkChartHistory(const std::deque<TelemDataPoint>& history, const TelemDataPoint& latest,
                           const ChartWalkInput& input, std::array<std::vector<QPoint>, kChartTraces>& points)
{
    ChartWalk walk;
    // Cleared before the empty check, so an empty history leaves no points from an earlier walk.
    for (std::vector<QPoint>& buffer : points) {
        buffer.clear();
        if (buffer.capacity() < history.size())
            buffer.reserve(history.size());
    }
    if (history.empty())
        return walk;
    const ChartPlot& plot = input.Plot;
    const int w = plot.Width();
    const std::uint32_t hl = input.HistoryLength;
    auto lapDistance = [&](std::uint32_t s) { return ChartLapDistance(s, input.BeaconOffset, input.LapLength); };

    int baseX = plot.Right;
    std::uint32_t baseStamp = history.front().Stamp;
    int previousX = plot.Right;
    std::uint32_t previousStamp = baseStamp;
    std::uint32_t previousDistance = lapDistance(baseStamp);
    LapSegment open{0, plot.Right, static_cast<int>(previousDistance)};
    std::array<bool, kChartTraces> drawn{};
    // Validity of the latest sample decides for the whole trace, not sample by sample.
    for (int t = 0; t < kChartTraces; ++t)
        drawn[t] = input.TraceOn[t] && latest.Valid[t];

    int x = plot.Right;
    for (const TelemDataPoint& sample : history) {
        const std::uint32_t s = sample.Stamp;
        bool restarted = false;
        // Going back in time, stamps should fall; a rise means the older sample precedes a
        // restart. The mark goes where stamp 0 would lie, and the older run continues from the
        // last x. With right edge 400, width 400 and length 1000, stamps 50, 10, 990 give x 400
        // and 384, a mark at 380, then 384 again.
        if (s > previousStamp) {
            walk.LapMarks.push_back(baseX - Scaled(baseStamp, w, hl));
            baseX = previousX;
            baseStamp = s;
            restarted = true;
        }
        const std::uint32_t d = lapDistance(s);
        // A lap distance that rises while walking back has crossed the lap's start, so the segment
        // closes here even if the stamps did not restart.
        if (d > previousDistance || restarted) {
            open.LeftX = previousX;
            walk.Segments.push_back(open);
            open = LapSegment{0, previousX, static_cast<int>(d)};
        }
        x = baseX - Scaled(baseStamp - s, w, hl);
        previousX = x;
        previousStamp = s;
        previousDistance = d;
        for (int t = 0; t < kChartTraces; ++t) {
            if (!drawn[t])
                continue;
            points[t].push_back(QPoint(x, ChartY(sample.Values[t], input.Min, input.Max, plot)));
            DropCollinearPoint(points[t]);
        }
        ++walk.Walked;
        // Tested after the point is added, so the trace reaches the left edge instead of stopping
        // short of it.
        if (x <= plot.Left)
            break;
    }
    open.LeftX = x;
    walk.Segments.push_back(open);
    return walk;
}

void ReferenceLapPoints(const std::vector<std::uint32_t>& distances, const std::vector<std::int16_t>& samples,
                        const LapSegment& segment, const ChartPlot& plot, std::int32_t min, std::int32_t max,
                        std::uint32_t historyLength, std::uint32_t minimumStep, std::vector<QPoint>& points)
{
    points.clear();
    if (distances.empty())
        return;
    if (points.capacity() < distances.size())
        points.reserve(distances.size());
    // The distances must be ascending and are in tenths, hence the factor 10, widened to 64 bits
    // against overflow. The search finds the first point beyond the segment's right end, or falls
    // back to the last one, so the line runs up to that end.
    const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(segment.LapDistance)) * 10;
    auto first = std::upper_bound(distances.begin(), distances.end(), key,
                                  [](std::uint64_t k, std::uint32_t d) { return k < d; });
    std::size_t p = first == distances.end() ? distances.size() - 1 : static_cast<std::size_t>(first - distances.begin());
    bool any = false;
    std::uint32_t lastPlotted = 0;
    // Counts down from p to 0 without the unsigned index wrapping.
    for (std::size_t k = p + 1; k-- > 0;) {
        const std::uint32_t o = distances[k] / 10;
        // Thins the points to one per minimum step; the order test comes first because the
        // unsigned subtraction would otherwise wrap.
        if (any && !(o <= lastPlotted && lastPlotted - o >= minimumStep))
            continue;
        any = true;
        lastPlotted = o;
        const std::int32_t value = k < samples.size() ? samples[k] : 0;
        // A point beyond the segment's distance lands right of RightX: distance 500 and point 510,
        // at width 400 and length 1000, give RightX + 4.
        const int x = segment.RightX
            - MulDiv(segment.LapDistance - static_cast<int>(o), plot.Width(), static_cast<int>(historyLength));
        points.push_back(QPoint(x, ChartY(value, min, max, plot)));
        DropCollinearPoint(points);
        if (x < segment.LeftX)
            break;
    }
}

DisplayUnits ChartAxisUnits(bool distance)
{
    return distance ? DisplayUnits(3, 3, 0, -1) : DisplayUnits(2, 2, -1, -1);
}

// Used together with ChartAxisUnits under the same flag: a time span of 10000 is passed on as 100,
// a distance unchanged.
std::uint32_t ChartAxisDivisor(bool distance)
{
    return distance ? 1 : 100;
}

ChartLayout LayOutChart(const TTextMeasure& measure, const DisplayUnits& units, const ChartLayoutInput& input)
{
    ChartLayout layout;
    const int h = measure.Height;
    layout.LineHeight = h;
    int n = input.UseReferenceLap ? 1 : 0;
    for (bool on : input.TraceOn)
        n += on ? 1 : 0;
    layout.Legend = QRect(0, 0, input.Width - 5, h * n);

    int names = input.UseReferenceLap ? measure.WidthOf(kReferenceLapText) : 0;
    // Names of traces that are switched off count too, so the column width does not depend on
    // which are shown.
    for (const std::string& name : input.Names)
        names = std::max(names, measure.WidthOf(name));
    names += measure.Overhang;
    const int e = 5 + names + 2 * measure.MaxCharWidth;
    layout.Names = Intersected(5, 5, e - 1, h * n - 5, layout.Legend);
    // Sized for a long negative number rather than the current value, so the column stays put as
    // values change.
    const int v = std::max(measure.WidthOf(GaugeRaw32Text(units, -134217727, true)), 0) + measure.Overhang;
    layout.Values = Intersected(e, 5, e + v, h * n - 5, layout.Legend);

    layout.MinLabel = GaugeRaw16Text(units, input.Min, false);
    layout.MaxLabel = GaugeRaw16Text(units, input.Max, false);
    const DisplayUnits axis = ChartAxisUnits(input.UseReferenceLap);
    layout.SpanLabel = "-" + AxisText(axis, input.HistoryLength / ChartAxisDivisor(input.UseReferenceLap));
    layout.ZeroLabel = AxisText(axis, 0);

    ChartPlot& plot = layout.Plot;
    plot.Top = layout.Legend.top() + layout.Legend.height() + h;
    plot.Left = 5 * measure.AveCharWidth
        + std::max(measure.WidthOf(layout.MinLabel), measure.WidthOf(layout.MaxLabel)) + measure.Overhang;
    plot.Right = input.Width - 10;
    plot.Bottom = input.Height - 2 * h;

    const int w = plot.Width();
    const std::uint64_t hl = input.HistoryLength;
    auto columnOf = [&](int c) {
        // Stamps back from the right edge: column 1 of 4 over 10000 gives 7500. The 64-bit product
        // cannot overflow here.
        const std::uint64_t part =
            hl - hl * static_cast<std::uint64_t>(c) / static_cast<std::uint64_t>(input.HorizDivisions);
        // The upper bound is raised to at least Left because std::clamp needs ordered bounds, and
        // a narrow gauge can put Right left of Left.
        return std::clamp(plot.Right - Scaled(static_cast<std::uint32_t>(part), w, input.HistoryLength), plot.Left,
                          std::max(plot.Left, plot.Right));
    };
    const std::int32_t range = static_cast<std::int32_t>(input.Max) - input.Min;
    auto rowOf = [&](int d) {
        const auto step = static_cast<std::int32_t>(static_cast<std::int64_t>(d) * range / input.VertDivisions);
        return std::clamp(plot.Bottom - MulDiv(step, plot.Height(), range), plot.Top, std::max(plot.Top, plot.Bottom));
    };
    // More lines than the plot has pixels (only a layout can ask for them)
    // fill every pixel between the first and the last line.
    auto lines = [](int count, int pixels, auto&& at, auto&& add) {
        // With 300 pixels, up to 602 lines are placed one by one. A count of 1 or less adds none
        // and never calls the position function, so zero divisions are not divided by.
        if (count - 1 <= 2 * std::max(pixels, 0) + 2) {
            for (int i = 1; i < count; ++i)
                add(at(i));
            return;
        }
        const int first = at(1);
        const int last = at(count - 1);
        // Rows climb as their index grows while columns move right, so the two ends are put in
        // order first.
        for (int p = std::min(first, last); p <= std::max(first, last); ++p)
            add(p);
    };
    lines(input.HorizDivisions, w, columnOf, [&](int x) {
        layout.GridPoints.push_back(QPoint(x, plot.Top));
        layout.GridPoints.push_back(QPoint(x, plot.Bottom));
    });
    lines(input.VertDivisions, plot.Height(), rowOf, [&](int y) {
        layout.GridPoints.push_back(QPoint(plot.Left, y));
        layout.GridPoints.push_back(QPoint(plot.Right, y));
    });
    layout.MinimumStep = ChartMinimumStep(input.HistoryLength, w);
    return layout;
}
