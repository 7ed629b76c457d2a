/*
 * Checks how an engine log record becomes a histogram: the range of bins in use with its vertical
 * scale, the running-time texts, and the pixel positions of plot, ticks, outline and arrows. Most
 * layout tests build a record, pass it to FindHistogramRange, and hand both to LayoutHistogram.
 * Nothing is drawn. A fixed timing base, text size and area let each expected number be worked out
 * by hand. The tests share only these constants, so they can run in any order.
 */
#include "online/engine_log_histogram.h"

#include "foundation/device_family.h"
#include "foundation/time_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace engine_log_view;

// Every family counts 40 ms per timer count.
DeviceFamilyInfo Family()
{
    DeviceFamilyInfo family {};
    family.TimingBase = 1000;
    return family;
}
const DeviceFamilyInfo kFamily = Family();

// Bins not listed stay zero, which means unused, so Log({}) is a record without points. Tests that
// write Words[3 + bin] directly rely on kFirstBandWord being 3.
ENGINE_LOG_DATA Log(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> bins)
{
    ENGINE_LOG_DATA record {};
    for (const auto& [bin, value] : bins)
        record.Words[engine_log::kFirstBandWord + bin] = value;
    return record;
}

// Eight pixels a character, twelve a line.
const TextMetrics kMetrics {[](const std::string& text) { return static_cast<int>(text.size()) * 8; }, 12};
const Rect kArea {0, 0, 600, 300};

TEST(HistogramRange, BinsInUseAndTheScaleWithoutTheLowestThird)
{
    // With no bin in use the range is inverted, the first bin lying above the end.
    EXPECT_FALSE(FindHistogramRange(Log({})).Valid);
    EXPECT_EQ(FindHistogramRange(Log({})).FirstBin, 201u);
    EXPECT_EQ(FindHistogramRange(Log({})).EndBin, 0u);

    // EndBin is one past the last bin in use, so bin 0 alone gives 0 to 1.
    const HISTOGRAM_RANGE single = FindHistogramRange(Log({{0, 7}}));
    EXPECT_TRUE(single.Valid);
    EXPECT_EQ(single.FirstBin, 0u);
    EXPECT_EQ(single.EndBin, 1u);
    EXPECT_EQ(single.Maximum, 7u);
    EXPECT_EQ(single.Minimum, 0u);

    ENGINE_LOG_DATA tenToThirty = Log({});
    for (std::uint32_t bin = 10; bin <= 30; ++bin)
        tenToThirty.Words[3 + bin] = bin == 10 ? 900 : 50;
    // The scale leaves out bins below EndBin / 3 in whole numbers. Here 31 / 3 is 10, so bin 10
    // just counts and its 900 is the maximum.
    const HISTOGRAM_RANGE ten = FindHistogramRange(tenToThirty);
    EXPECT_EQ(ten.FirstBin, 10u);
    EXPECT_EQ(ten.EndBin, 31u);
    EXPECT_EQ(ten.Maximum, 900u);

    ENGINE_LOG_DATA twoToThirty = tenToThirty;
    // Starts at 2 and so also overwrites the 900 in bin 10, leaving bin 2 as the only tall one.
    for (std::uint32_t bin = 2; bin <= 30; ++bin)
        twoToThirty.Words[3 + bin] = bin == 2 ? 900 : 50;
    const HISTOGRAM_RANGE two = FindHistogramRange(twoToThirty);
    EXPECT_EQ(two.FirstBin, 2u);
    EXPECT_EQ(two.Maximum, 50u) << "bin 2 is below 31 / 3 and left out of the scale";

    const HISTOGRAM_RANGE top = FindHistogramRange(Log({{200, 1}}));
    EXPECT_EQ(top.FirstBin, 200u);
    EXPECT_EQ(top.EndBin, 201u);
}

TEST(RunningTime, TextsOfCounts)
{
    // Read from the formatter itself, so the expected texts hold whichever separator it uses.
    const std::string separator = FormatSecondsHMS(0).substr(2, 1);
    // 99 counts of 40 ms are 3.96 s. Without a family there is no timing base, and the result is
    // 0.
    EXPECT_DOUBLE_EQ(CountsToSeconds(99, &kFamily), 3.96);
    EXPECT_EQ(CountsToSeconds(99, nullptr), 0.0);
    ENGINE_LOG_DATA record {};
    record.Words[2] = 99;
    EXPECT_EQ(RunningTimeText(record, &kFamily), "3.96 seconds");
    // 100 counts, or 4 s, is where the text changes from decimal seconds to hours, minutes and
    // seconds.
    record.Words[2] = 100;
    EXPECT_EQ(RunningTimeText(record, &kFamily), "00" + separator + "00" + separator + "04");
    // 9,000,000 counts are 360,000 s, exactly 100 hours, so the hours must be able to take a third
    // digit.
    record.Words[2] = 100 * 3600 * 25;
    EXPECT_EQ(RunningTimeText(record, &kFamily), "100" + separator + "00" + separator + "00");
    // 2^32 seconds and negative times do not fit the hours form and give the filler. One second
    // less than 2^32 still fits, at 1193046 hours. The decimal form prints a negative number as it
    // is.
    EXPECT_EQ(FormatRunningTime(4294967296.0, false), "########");
    EXPECT_EQ(FormatRunningTime(-1.0, false), "########");
    EXPECT_EQ(FormatRunningTime(4294967295.0, false).substr(0, 7), "1193046");
    EXPECT_EQ(FormatRunningTime(-1.0, true), "-1.00");
    // Above the largest signed 32-bit number, so a signed conversion would show up as a negative
    // text.
    record.Words[1] = 4000000000u;
    EXPECT_EQ(RevolutionsText(record), "4000000000");
}

TEST(HistogramLayout, PlotTicksAndTitles)
{
    const ENGINE_LOG_DATA record = Log({{10, 100}, {11, 400}, {12, 200}, {13, 300}, {14, 400}});
    const HISTOGRAM_RANGE range = FindHistogramRange(record);
    const HistogramLayout layout = LayoutHistogram(record, range, kArea, kMetrics, &kFamily);
    EXPECT_EQ(layout.Plot.Left, 72 + 50);
    EXPECT_EQ(layout.Plot.Top, 48);
    EXPECT_EQ(layout.Plot.Right, 550);
    EXPECT_EQ(layout.Plot.Bottom, 252);
    // The plot is 550 - 122 = 428 pixels wide for the five bins 10 to 14, and 252 - 48 = 204 high
    // for the maximum of 400.
    EXPECT_DOUBLE_EQ(layout.XScale, 428.0 / 5);
    EXPECT_DOUBLE_EQ(layout.YScale, 204.0 / 400);
    EXPECT_FALSE(layout.Decimal);
    EXPECT_EQ(layout.TimeTitle.Text, "Running Time");
    EXPECT_EQ(layout.TimeTitle.At.X, 24);
    EXPECT_EQ(layout.TimeTitle.At.Y, 48 - 36);
    EXPECT_EQ(layout.RpmTitle.Text, "Engine RPM");
    EXPECT_EQ(layout.RpmTitle.At.Y, 300 - 18);

    ASSERT_EQ(layout.RpmTicks.size(), 5u);
    // A bin spans 100 RPM. The ticks divide bins 10 to 15 in quarters, rounded down to a whole
    // bin: 10, 11.25, 12.5, 13.75 and 15 give these labels.
    const char* rpm[] = {"1000", "1100", "1200", "1300", "1500"};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(layout.RpmTicks[k].Label.Text, rpm[k]);
    EXPECT_EQ(layout.RpmTicks[4].Mark.From.X, layout.Plot.Right);
    EXPECT_EQ(layout.RpmTicks[0].Mark.To.Y, layout.Plot.Bottom + 6);
    ASSERT_EQ(layout.TimeTicks.size(), 5u);
    EXPECT_EQ(layout.TimeTicks[0].Mark.From.Y, layout.Plot.Bottom);
    EXPECT_EQ(layout.TimeTicks[4].Mark.From.Y, layout.Plot.Top);
    // 400 counts are 16 s.
    EXPECT_EQ(layout.TimeTicks[4].Label.Text, FormatSecondsHMS(16));
    // The label has eight characters of 8 pixels, and its right end lies 32 pixels left of the
    // plot.
    EXPECT_EQ(layout.TimeTicks[4].Label.At.X, layout.Plot.Left - 8 * 8 - 32);

    // Below 100 counts the time axis is in decimal seconds.
    const ENGINE_LOG_DATA small = Log({{10, 99}});
    const HistogramLayout decimal = LayoutHistogram(small, FindHistogramRange(small), kArea, kMetrics, &kFamily);
    EXPECT_TRUE(decimal.Decimal);
    EXPECT_EQ(decimal.TimeTitle.Text, "Running Time (seconds)");
    EXPECT_EQ(decimal.TimeTicks[4].Label.Text, "3.96");
}

TEST(HistogramLayout, OutlineSeparatorsAndArrows)
{
    ENGINE_LOG_DATA record = Log({});
    for (std::uint32_t bin = 2; bin <= 30; ++bin)
        record.Words[3 + bin] = bin == 2 ? 900 : 50;
    const HISTOGRAM_RANGE range = FindHistogramRange(record);
    const HistogramLayout layout = LayoutHistogram(record, range, kArea, kMetrics, &kFamily);
    const std::size_t bins = range.EndBin - range.FirstBin;
    EXPECT_EQ(layout.PolygonCapacity, 2 * bins + 5);
    // Two points for each of the 29 bins, plus the bottom left start, the bottom right corner and
    // the return to the start: 61 points.
    ASSERT_EQ(layout.Polygon.size(), 2 * bins + 3);
    EXPECT_EQ(layout.Polygon.front(), (Point {layout.Plot.Left, layout.Plot.Bottom}));
    EXPECT_EQ(layout.Polygon.back(), (Point {layout.Plot.Left, layout.Plot.Bottom}));
    EXPECT_EQ(layout.Polygon[layout.Polygon.size() - 2], (Point {layout.Plot.Right, layout.Plot.Bottom}));
    // Bin 2 is clipped at the top and has the only arrow.
    EXPECT_EQ(layout.Polygon[1], (Point {layout.Plot.Left, layout.Plot.Top}));
    ASSERT_EQ(layout.Arrows.size(), 1u);
    const std::vector<Point>& arrow = layout.Arrows[0];
    ASSERT_EQ(arrow.size(), 5u);
    // The right edge of the first bin: 428 / 29 is about 14.76, rounded to 15, so x1 is 137 and
    // the arrow's shaft stands at (122 + 137) / 2 = 129.
    const int x1 = layout.Plot.Left + static_cast<int>(layout.XScale + 0.5);
    EXPECT_EQ(arrow[0], (Point {(layout.Plot.Left + x1) / 2, layout.Plot.Top}));
    EXPECT_EQ(arrow[1], (Point {(layout.Plot.Left + x1) / 2, layout.Plot.Top - 12}));
    EXPECT_EQ(arrow[2], (Point {layout.Plot.Left, layout.Plot.Top - 12 + 3}));
    EXPECT_EQ(arrow[4], (Point {x1, layout.Plot.Top - 12 + 3}));
    // 29 bins over 428 pixels are wider than 3 pixels.
    EXPECT_FALSE(layout.Separators.empty());
    for (const Line& line : layout.Separators)
        EXPECT_EQ(line.To.Y, layout.Plot.Bottom);

    // Every bin in use: the most places, and bins of about 2 pixels without separators.
    ENGINE_LOG_DATA full = Log({});
    // Adding 10 keeps bin 0 above zero, so all 201 bins are in use. That gives 2 * 201 + 3 = 405
    // points, and 428 / 201 is about 2.1 pixels a bin.
    for (std::uint32_t bin = 0; bin < kBins; ++bin)
        full.Words[3 + bin] = 10 + bin;
    const HistogramLayout wide = LayoutHistogram(full, FindHistogramRange(full), kArea, kMetrics, &kFamily);
    EXPECT_EQ(wide.PolygonCapacity, 407u);
    EXPECT_EQ(wide.Polygon.size(), 405u);
    EXPECT_LE(wide.XScale, 3.0);
    EXPECT_TRUE(wide.Separators.empty());
    for (const Point& point : wide.Polygon) {
        EXPECT_GE(point.X, wide.Plot.Left);
        EXPECT_LE(point.X, wide.Plot.Right);
        EXPECT_GE(point.Y, wide.Plot.Top);
        EXPECT_LE(point.Y, wide.Plot.Bottom);
    }
}

TEST(HistogramLayout, HugeValuesStayInsideThePlot)
{
    // EndBin is 7 and 7 / 3 is 2, so bin 1 is left out of the scale and bin 6 sets the maximum.
    // Bin 1 exceeds it by just one, which is enough for the single arrow expected below.
    const ENGINE_LOG_DATA record = Log({{1, 0xFFFFFFFFu}, {5, 1}, {6, 0xFFFFFFFEu}});
    const HISTOGRAM_RANGE range = FindHistogramRange(record);
    const HistogramLayout layout = LayoutHistogram(record, range, kArea, kMetrics, &kFamily);
    for (const Tick& tick : layout.TimeTicks) {
        EXPECT_GE(tick.Mark.From.Y, layout.Plot.Top);
        EXPECT_LE(tick.Mark.From.Y, layout.Plot.Bottom);
    }
    // The middle ticks are quarters of the maximum, not a wrapped product.
    EXPECT_LT(layout.TimeTicks[1].Mark.From.Y, layout.Plot.Bottom);
    EXPECT_GT(layout.TimeTicks[3].Mark.From.Y, layout.Plot.Top);
    EXPECT_LT(layout.TimeTicks[3].Mark.From.Y, layout.TimeTicks[1].Mark.From.Y);
    EXPECT_EQ(layout.Arrows.size(), 1u);
}

TEST(HistogramLayout, NoPointsText)
{
    const PlacedText text = LayoutNoPoints(kArea, kMetrics);
    EXPECT_EQ(text.Text, "No points to graph.");
    // The text's 19 characters are 152 pixels wide, so centring it in 600 puts its left end at
    // 224.
    EXPECT_EQ(text.At.X, (600 - 19 * 8) / 2);
    EXPECT_EQ(text.At.Y, 25);
}

} // namespace
