#pragma once

#include "foundation/device_family.h"
#include "config/records/engine_log_records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One engine log turned into texts and into the running-time histogram over
// engine RPM: the range drawn and every point, line and text of the graph,
// worked out apart from any painting.
namespace engine_log_view {

constexpr std::uint32_t kBins = engine_log::kDataWords - engine_log::kFirstBandWord;

// Counts of the logger's timer (40 ms each) in seconds; 0 without a family.
double CountsToSeconds(std::uint32_t count, const DEVICE_FAMILY_INFO* family);
// Decimal: "%.2lf" seconds; else hours, minutes and seconds with the
// locale's separator, "########" outside 0 to 4294967295 seconds.
std::string FormatRunningTime(double seconds, bool decimal);
std::string RunningTimeText(const ENGINE_LOG_DATA& record, const DEVICE_FAMILY_INFO* family);
std::string RevolutionsText(const ENGINE_LOG_DATA& record);
std::uint32_t Bin(const ENGINE_LOG_DATA& record, std::uint32_t index);

struct HISTOGRAM_RANGE {
    bool Valid = false;
    std::uint32_t FirstBin = kBins;
    std::uint32_t Minimum = 0;
    std::uint32_t EndBin = 0;
    std::uint32_t Maximum = 0;
};
// The bins in use; the lowest third of them is left out of the scale.
HISTOGRAM_RANGE FindHistogramRange(const ENGINE_LOG_DATA& record);

struct Point {
    int X = 0;
    int Y = 0;
    bool operator==(const Point& other) const { return X == other.X && Y == other.Y; }
};
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};
// A text with its top-left corner.
struct PlacedText {
    std::string Text;
    Point At;
};
struct Line {
    Point From;
    Point To;
};
struct Tick {
    Line Mark;
    PlacedText Label;
};

// What the graph's texts measure in the font it is drawn with.
struct TextMetrics {
    std::function<int(const std::string& text)> Width;
    int Height = 0;
};

// The histogram of a valid range in the area.
struct HistogramLayout {
    Rect Plot;
    double XScale = 0;
    double YScale = 0;
    // The time axis in decimal seconds (the largest bin below 4 s).
    bool Decimal = false;
    PlacedText RpmTitle;
    PlacedText TimeTitle;
    std::vector<Tick> TimeTicks;
    std::vector<Tick> RpmTicks;
    // Places the outline needs, 2 x (end - first) + 5, at most 407.
    std::size_t PolygonCapacity = 0;
    // The outline drawn: 2 x (end - first) + 3 of those places.
    std::vector<Point> Polygon;
    // Lines between bars, only above 3 pixels per bin.
    std::vector<Line> Separators;
    // An upward arrow over each bar clipped at the top: five points drawn as
    // a line through them.
    std::vector<std::vector<Point>> Arrows;
};
HistogramLayout LayoutHistogram(const ENGINE_LOG_DATA& record, const HISTOGRAM_RANGE& range, const Rect& area,
                                const TextMetrics& metrics, const DEVICE_FAMILY_INFO* family);

// "No points to graph." placed in the area.
PlacedText LayoutNoPoints(const Rect& area, const TextMetrics& metrics);

} // namespace engine_log_view
