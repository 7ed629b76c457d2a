/*
 * Turns one engine log record into texts and into a histogram of running time over engine speed,
 * given as points, lines and placed labels. FindHistogramRange picks the bins and the height to
 * show; LayoutHistogram needs that range and works out plot, scales, ticks, outline, separators
 * and arrows in turn. Nothing is drawn here. Running times pass through CountsToSeconds, which
 * gives 0 without a device family.
 */
#include "online/engine_log_histogram.h"

#include "foundation/time_text.h"

#include <algorithm>
#include <cstdio>

namespace engine_log_view {

namespace {

constexpr double kDecimalBelowSeconds = 4.0;

// Add 0.5 and truncate, held to the ints a drawing can take.
int Round(double value)
{
    // The clamp comes before the cast, since converting a double that an int cannot hold is
    // undefined.
    return static_cast<int>(std::clamp(value + 0.5, -1.0e9, 1.0e9));
}

} // namespace

double CountsToSeconds(std::uint32_t count, const DEVICE_FAMILY_INFO* family)
{
    if (!family || family->TimingBase == 0)
        return 0.0;
    // A count of 100 at a timing base of 20 gives 4000000 / 20000 = 200 seconds.
    return static_cast<long double>(count) * 40000.0L / (static_cast<long double>(family->TimingBase) * 1000.0L);
}

std::string FormatRunningTime(double seconds, bool decimal)
{
    if (decimal) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.2lf", seconds);
        return text;
    }
    // Written as a negation so that NaN is caught too; the upper limit is the largest value the
    // cast below can take.
    if (!(seconds >= 0.0) || seconds > 4294967295.0)
        return "########";
    return FormatSecondsHMS(static_cast<std::uint32_t>(seconds));
}

std::string RunningTimeText(const ENGINE_LOG_DATA& record, const DEVICE_FAMILY_INFO* family)
{
    const double seconds = CountsToSeconds(record.Words[2], family);
    const bool decimal = seconds < kDecimalBelowSeconds;
    return FormatRunningTime(seconds, decimal) + (decimal ? " seconds" : "");
}

std::string RevolutionsText(const ENGINE_LOG_DATA& record)
{
    return std::to_string(record.Words[1]);
}

std::uint32_t Bin(const ENGINE_LOG_DATA& record, std::uint32_t index)
{
    return record.Words[engine_log::kFirstBandWord + index];
}

HISTOGRAM_RANGE FindHistogramRange(const ENGINE_LOG_DATA& record)
{
    HISTOGRAM_RANGE range;
    for (std::uint32_t i = 0; i < kBins; ++i) {
        if (Bin(record, i) != 0) {
            range.FirstBin = std::min(range.FirstBin, i);
            range.EndBin = i + 1;
        }
    }
    // The lowest third of the bins is left out of the maximum, so a tall bar there cannot flatten
    // the rest. With EndBin 30 the scan starts at bin 10; if bin 6 is above the maximum, it is cut
    // at the plot top and gets an arrow.
    for (std::uint32_t i = range.EndBin / 3; i < range.EndBin; ++i)
        range.Maximum = std::max(range.Maximum, Bin(record, i));
    // LayoutHistogram divides by both differences, so neither may be zero in a valid range.
    range.Valid = range.EndBin > range.FirstBin && range.Maximum > range.Minimum;
    return range;
}

HistogramLayout LayoutHistogram(const ENGINE_LOG_DATA& record, const HISTOGRAM_RANGE& range, const Rect& area,
                                const TextMetrics& metrics, const DEVICE_FAMILY_INFO* family)
{
    HistogramLayout layout;
    if (!range.Valid)
        return layout;
    const int th = metrics.Height;
    Rect& plot = layout.Plot;
    plot.Left = area.Left + metrics.Width("999999999") + area.Width() / 12;
    plot.Top = area.Top + 4 * th;
    plot.Right = area.Left + area.Width() * 11 / 12;
    plot.Bottom = area.Top + area.Height() - 4 * th;
    const std::uint32_t bins = range.EndBin - range.FirstBin;
    layout.XScale = static_cast<double>(plot.Width()) / bins;
    layout.YScale = static_cast<double>(plot.Height()) / (range.Maximum - range.Minimum);
    layout.Decimal = CountsToSeconds(range.Maximum, family) < kDecimalBelowSeconds;

    // Values above the maximum are held at the top edge. The inner max keeps the clamp bounds in
    // order when the area is too small for the margins.
    const auto valueY = [&](std::uint32_t value) {
        const int y = plot.Bottom - Round(layout.YScale * (value - range.Minimum));
        return std::clamp(y, plot.Top, std::max(plot.Top, plot.Bottom));
    };
    const auto binX = [&](std::uint32_t bin) {
        return std::min(plot.Right, plot.Left + Round(layout.XScale * (bin - range.FirstBin)));
    };

    const std::string rpmTitle = "Engine RPM";
    layout.RpmTitle = {rpmTitle, {plot.Left + (plot.Width() - metrics.Width(rpmTitle)) / 2, area.Bottom - (3 * th) / 2}};
    const std::string timeTitle = layout.Decimal ? "Running Time (seconds)" : "Running Time";
    layout.TimeTitle = {timeTitle, {area.Left + 3 * metrics.Width(" "), plot.Top - 3 * th}};

    // Spans are taken in 64 bits: a quarter of a large maximum times three
    // would wrap in 32.
    const std::uint64_t span = range.Maximum - range.Minimum;
    const int gap = metrics.Width("  ");
    for (std::uint64_t k = 0; k <= 4; ++k) {
        const auto value = static_cast<std::uint32_t>(k == 4 ? range.Maximum : range.Minimum + span * k / 4);
        const int y = valueY(value);
        const std::string label = FormatRunningTime(CountsToSeconds(value, family), layout.Decimal);
        layout.TimeTicks.push_back(
            {{{plot.Left, y}, {plot.Left - gap, y}}, {label, {plot.Left - metrics.Width(label) - 2 * gap, y - th / 2}}});
    }
    for (std::uint32_t k = 0; k <= 4; ++k) {
        // Whole bins, so ticks fall on bin edges: 10 bins from bin 6 put them at 6, 8, 11, 13 and
        // 16, labelled 600 to 1600.
        const std::uint32_t bin = k == 4 ? range.EndBin : range.FirstBin + bins * k / 4;
        const int x = std::clamp(plot.Left + Round(layout.XScale * (bin - range.FirstBin)), plot.Left,
                                 std::max(plot.Left, plot.Right));
        char label[16];
        std::snprintf(label, sizeof(label), "%u", bin * 100);
        layout.RpmTicks.push_back(
            {{{x, plot.Bottom}, {x, plot.Bottom + th / 2}}, {label, {x - metrics.Width(label) / 2, plot.Bottom + 2 * (th / 2)}}});
    }

    // The outline takes two points a bin and three corners, so 10 bins fill 23 of the 25 places.
    layout.PolygonCapacity = 2 * static_cast<std::size_t>(bins) + 5;
    std::vector<Point>& points = layout.Polygon;
    points.reserve(layout.PolygonCapacity);
    points.push_back({plot.Left, plot.Bottom});
    // Runs one past the last bin to close its right side. Each inner edge first ends the old
    // height, then steps to the new one.
    for (std::uint32_t i = range.FirstBin; i <= range.EndBin; ++i) {
        const int x = binX(i);
        if (i > range.FirstBin)
            points.push_back({x, points.back().Y});
        if (i < range.EndBin)
            points.push_back({x, valueY(Bin(record, i))});
    }
    points.push_back({plot.Right, plot.Bottom});
    points.push_back({plot.Left, plot.Bottom});

    if (layout.XScale > 3.0) {
        // A point level with the one before ends a flat bar top or joins two equal bars, and gets
        // a line to the base. Stopping at size - 3 leaves out the two closing corners.
        for (std::size_t k = 1; k <= points.size() - 3; ++k) {
            if (points[k].Y == points[k - 1].Y)
                layout.Separators.push_back({points[k], {points[k].X, plot.Bottom}});
        }
    }

    for (std::uint32_t j = range.FirstBin; j < range.EndBin; ++j) {
        if (Bin(record, j) <= range.Maximum)
            continue;
        const int x0 = binX(j);
        const int x1 = binX(j + 1);
        const int xm = (x0 + x1) / 2;
        const int ya = plot.Top - th;
        const int yb = ya + th / 4;
        // One unbroken line: up to the tip, out to one barb, back to the tip and out to the other.
        layout.Arrows.push_back({{xm, plot.Top}, {xm, ya}, {x0, yb}, {xm, ya}, {x1, yb}});
    }
    return layout;
}

PlacedText LayoutNoPoints(const Rect& area, const TextMetrics& metrics)
{
    const std::string text = "No points to graph.";
    return {text, {area.Left + (area.Width() - metrics.Width(text)) / 2, area.Top + area.Height() / 12}};
}

} // namespace engine_log_view
