#pragma once

#include "telemetry/gauges/gauge_face_items.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class DisplayUnits;

// The chart recorder's arithmetic without painting: its history of samples,
// the walk that turns it into screen points, lap marks and reference-lap
// stretches, and the layout of its legend, labels, plot and grid.

constexpr int kChartTraces = 4;
constexpr std::size_t kChartHistoryLimit = 4000;

// One sample: the values of the four traces in the main channel's raw units,
// whether each was received, and where it lies on the horizontal axis (a
// millisecond tick stamp, or the distance channel's raw value).
struct TelemDataPoint {
    std::array<std::int32_t, kChartTraces> Values{};
    std::array<bool, kChartTraces> Valid{};
    std::uint32_t Stamp = 0;
};

// A stretch of the plot within one lap of the reference lap: its left and
// right x and the lap distance (stamp units) at its right x.
struct LapSegment {
    int LeftX = 0;
    int RightX = 0;
    int LapDistance = 0;
    bool operator==(const LapSegment&) const = default;
};

// The plot's edges; Right and Bottom lie just outside it.
struct ChartPlot {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// The smallest stamp difference between two stored samples: about one per
// pixel column, 0 when the plot has no width.
std::uint32_t ChartMinimumStep(std::uint32_t historyLength, int plotWidth);

// Stores the latest sample at the front unless it follows the newest stored
// one by less than the minimum step (a stamp that goes backwards is always
// stored); the oldest samples go first while the history is full. True when
// it was stored.
bool StoreChartSample(std::deque<TelemDataPoint>& history, const TelemDataPoint& latest, std::uint32_t minimumStep);

// (stamp + beacon offset) modulo (lap length / 10), never negative; the stamp
// itself when the lap length gives no lap.
std::uint32_t ChartLapDistance(std::uint32_t stamp, std::int16_t beaconOffset, std::uint32_t lapLength);

// The y of a raw value: bottom − MulDiv(value − min, height, max − min).
int ChartY(std::int32_t value, std::int32_t min, std::int32_t max, const ChartPlot& plot);

// Drops the middle one of the last three points when the three lie on one line.
void DropCollinearPoint(std::vector<QPoint>& points);

// What the history walk gives the painting.
struct ChartWalk {
    // Where stamp 0 of each newer stretch lies.
    std::vector<int> LapMarks;
    std::vector<LapSegment> Segments;
    // How many samples, from the newest, the plot shows (with one beyond its
    // left edge); the rest can go.
    std::size_t Walked = 0;
};

struct ChartWalkInput {
    ChartPlot Plot;
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::uint32_t HistoryLength = 0;
    std::int16_t BeaconOffset = 0;
    std::uint32_t LapLength = 0;
    // Traces with a channel; the latest sample's valid flags decide the rest.
    std::array<bool, kChartTraces> TraceOn{};
};

// Walks the history from the newest sample, appending each drawn trace's
// points to its buffer (cleared first, capacity kept).
ChartWalk WalkChartHistory(const std::deque<TelemDataPoint>& history, const TelemDataPoint& latest,
                           const ChartWalkInput& input, std::array<std::vector<QPoint>, kChartTraces>& points);

// The reference lap's points within one segment, from the lap distance at the
// segment's right back toward its left (buffer cleared first).
void ReferenceLapPoints(const std::vector<std::uint32_t>& distances, const std::vector<std::int16_t>& samples,
                        const LapSegment& segment, const ChartPlot& plot, std::int32_t min, std::int32_t max,
                        std::uint32_t historyLength, std::uint32_t minimumStep, std::vector<QPoint>& points);

// The axis units of the span: kilometres over raw metres in distance mode,
// seconds over raw tenths in time mode (the stamp in milliseconds, divided by 100).
DisplayUnits ChartAxisUnits(bool distance);
std::uint32_t ChartAxisDivisor(bool distance);

// What the layout depends on.
struct ChartLayoutInput {
    int Width = 0;
    int Height = 0;
    std::array<std::string, kChartTraces> Names;
    std::array<bool, kChartTraces> TraceOn{};
    bool UseReferenceLap = false;
    std::int16_t Min = 0;
    std::int16_t Max = 0;
    std::uint32_t HistoryLength = 0;
    int HorizDivisions = 1;
    int VertDivisions = 1;
};

// The layout: boxes are (left, top, right − left, bottom − top).
struct ChartLayout {
    int LineHeight = 0;
    QRect Legend;
    QRect Names;
    QRect Values;
    ChartPlot Plot;
    // Pairs of end points, one line each.
    std::vector<QPoint> GridPoints;
    std::string MinLabel;
    std::string MaxLabel;
    std::string SpanLabel;
    std::string ZeroLabel;
    std::uint32_t MinimumStep = 0;
};

ChartLayout LayOutChart(const TTextMeasure& measure, const DisplayUnits& units, const ChartLayoutInput& input);
