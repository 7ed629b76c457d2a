#include "telemetry/gauges/chart_recorder.h"

#include "channels/units/display_units.h"
#include "foundation/progress.h"
#include "setup/reflap/reference_lap_filer.h"
#include "telemetry/gauges/chart_recorder_geometry.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/reference_lap_holder.h"
#include "telemetry/warning_messages.h"
#include "tests/setup/reference_lap_samples.h"
#include "app/controls/graph_interaction.h"
#include "tests/support/graph_checks.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QCoreApplication>
#include <QApplication>
#include <QPaintEvent>
#include <QWindow>
#include <QTimer>

#include <memory>

namespace {

using namespace gaugetest;

TelemDataPoint Sample(std::uint32_t stamp, std::int32_t value = 0)
{
    TelemDataPoint point;
    point.Stamp = stamp;
    point.Values = {value, value, value, value};
    point.Valid = {true, true, true, true};
    return point;
}

std::vector<std::uint32_t> Stamps(const std::deque<TelemDataPoint>& history)
{
    std::vector<std::uint32_t> stamps;
    for (const TelemDataPoint& point : history)
        stamps.push_back(point.Stamp);
    return stamps;
}

TEST(ChartHistory, OneSamplePerMinimumStepIsStored)
{
    EXPECT_EQ(ChartMinimumStep(10000, 200), 50u);
    EXPECT_EQ(ChartMinimumStep(10000, 3), 3333u);
    EXPECT_EQ(ChartMinimumStep(10000, 0), 0u);
    EXPECT_EQ(ChartMinimumStep(10000, -20), 0u);

    // Values every 20 ms over a 200-pixel plot of 10 s.
    std::deque<TelemDataPoint> history;
    std::vector<bool> stored;
    for (std::uint32_t t = 0; t <= 140; t += 20)
        stored.push_back(StoreChartSample(history, Sample(t), 50));
    EXPECT_EQ(stored, (std::vector<bool>{true, false, false, true, false, false, true, false}));
    EXPECT_EQ(Stamps(history), (std::vector<std::uint32_t>{120, 60, 0}));

    // The same stamp again is not stored; one that goes back always is.
    EXPECT_FALSE(StoreChartSample(history, Sample(120), 50));
    EXPECT_TRUE(StoreChartSample(history, Sample(100), 50));
    // The difference is taken in 32 bits: across the tick count's wrap 26 ms
    // are too few and 116 ms enough.
    history.clear();
    EXPECT_TRUE(StoreChartSample(history, Sample(0xFFFFFFF0u), 50));
    EXPECT_FALSE(StoreChartSample(history, Sample(10), 50));
    EXPECT_TRUE(StoreChartSample(history, Sample(100), 50));
    // With no width every value is stored, the same stamp too.
    EXPECT_TRUE(StoreChartSample(history, Sample(100), 0));
    EXPECT_EQ(history.size(), 3u);
}

TEST(ChartHistory, TheOldestSampleMakesRoomPastFourThousand)
{
    std::deque<TelemDataPoint> history;
    for (std::uint32_t t = 0; t < 4001; ++t)
        ASSERT_TRUE(StoreChartSample(history, Sample(t), 1));
    EXPECT_EQ(history.size(), kChartHistoryLimit);
    EXPECT_EQ(history.front().Stamp, 4000u);
    EXPECT_EQ(history.back().Stamp, 1u);
    ASSERT_TRUE(StoreChartSample(history, Sample(5000), 1));
    EXPECT_EQ(history.size(), kChartHistoryLimit);
    EXPECT_EQ(history.back().Stamp, 2u);
}

TEST(ChartHistory, LapDistancesWrapAtTheLapAndNeverGoNegative)
{
    struct Case {
        std::uint32_t Stamp;
        std::int16_t Offset;
        std::uint32_t LapLength;
        std::uint32_t Expected;
    };
    const Case cases[] = {
        {5, 0, 0, 5},                        // no lap: the stamp itself
        {2300, 0, 9, 2300},                  // a lap shorter than one unit gives none either
        {2300, 0, 24000, 2300},              // within a lap of 2400
        {2300, 200, 24000, 100},             // the beacon offset moves it into the next lap
        {5, -10, 24000, 2395},               // and back into the one before
        {0xFFFFFFFFu, 100, 24000, 1795},     // the sum does not wrap in 32 bits
    };
    for (const Case& test : cases)
        EXPECT_EQ(ChartLapDistance(test.Stamp, test.Offset, test.LapLength), test.Expected)
            << test.Stamp << " " << test.Offset << " " << test.LapLength;
}

TEST(ChartHistory, CollinearMiddlePointsAreDropped)
{
    struct Case {
        std::vector<QPoint> Points;
        std::vector<QPoint> Expected;
    };
    const Case cases[] = {
        {{{0, 5}, {4, 5}, {9, 5}}, {{0, 5}, {9, 5}}},
        {{{3, 0}, {3, 4}, {3, 1}}, {{3, 0}, {3, 1}}},
        {{{0, 0}, {2, 4}, {3, 6}}, {{0, 0}, {3, 6}}},
        {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
        {{{0, 0}, {2, 4}, {3, 7}}, {{0, 0}, {2, 4}, {3, 7}}},
        {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
    };
    for (const Case& test : cases) {
        std::vector<QPoint> points = test.Points;
        DropCollinearPoint(points);
        EXPECT_EQ(points, test.Expected);
    }
}

ChartWalkInput TimePlot()
{
    ChartWalkInput input;
    input.Plot = ChartPlot{10, 0, 210, 100};
    input.Min = 0;
    input.Max = 100;
    input.HistoryLength = 10000;
    input.TraceOn = {true, true, false, false};
    return input;
}

TEST(ChartHistoryWalk, TracesRunFromTheRightEdgeAndOnlyOneSampleBeyondTheLeftIsKept)
{
    // Every 50 ms for 12 s, newest first; trace 0 rises, trace 1 stays level.
    std::deque<TelemDataPoint> history;
    for (std::uint32_t t = 0; t <= 12000; t += 50) {
        TelemDataPoint point = Sample(t, 40);
        point.Values[0] = t < 6000 ? 0 : 100;
        history.push_front(point);
    }
    const TelemDataPoint latest = history.front();
    std::array<std::vector<QPoint>, kChartTraces> points;
    const ChartWalk walk = WalkChartHistory(history, latest, TimePlot(), points);
    // 12000 back to 2000 lies on the plot: 201 samples, the last at its left edge.
    EXPECT_EQ(walk.Walked, 201u);
    EXPECT_TRUE(walk.LapMarks.empty());
    ASSERT_EQ(walk.Segments.size(), 1u);
    EXPECT_EQ(walk.Segments[0], (LapSegment{10, 210, 12000}));
    // The level trace is one line; the step keeps its corners.
    EXPECT_EQ(points[1], (std::vector<QPoint>{{210, 60}, {10, 60}}));
    EXPECT_EQ(points[0], (std::vector<QPoint>{{210, 0}, {90, 0}, {89, 100}, {10, 100}}));
    EXPECT_TRUE(points[2].empty());

    // A trace whose newest value is not valid is not drawn, older values or not.
    TelemDataPoint missing = latest;
    missing.Valid[1] = false;
    WalkChartHistory(history, missing, TimePlot(), points);
    EXPECT_TRUE(points[1].empty());
    EXPECT_FALSE(points[0].empty());

    // A range of nothing scales every point to −1: one below the plot.
    ChartWalkInput flat = TimePlot();
    flat.Max = flat.Min;
    WalkChartHistory(history, latest, flat, points);
    for (const QPoint& point : points[0])
        EXPECT_EQ(point.y(), 101);
}

TEST(ChartHistoryWalk, ANewLapLeavesAMarkWhereItsDistanceZeroLies)
{
    // 2.5 km over 250 pixels: the new lap runs 5 to 505 m, the old one
    // ended at 2300 m.
    ChartWalkInput input;
    input.Plot = ChartPlot{0, 0, 250, 100};
    input.Min = 0;
    input.Max = 100;
    input.HistoryLength = 2500;
    input.TraceOn = {true, false, false, false};
    std::deque<TelemDataPoint> history;
    for (std::uint32_t d = 300; d <= 2300; d += 100)
        history.push_front(Sample(d, 50));
    for (std::uint32_t d = 5; d <= 505; d += 100)
        history.push_front(Sample(d, 50));
    std::array<std::vector<QPoint>, kChartTraces> points;
    const ChartWalk walk = WalkChartHistory(history, history.front(), input, points);
    // 505 m at the right edge: distance 0 lies 50.5 pixels left of it.
    ASSERT_EQ(walk.LapMarks, (std::vector<int>{199}));
    // The old lap goes on from where the new one's last sample stood.
    EXPECT_EQ(points[0].front(), QPoint(250, 50));
    EXPECT_EQ(points[0].back().x(), 0);
    // One stretch per lap: the new lap from its right edge, the old one to
    // the plot's left.
    ASSERT_EQ(walk.Segments.size(), 2u);
    EXPECT_EQ(walk.Segments[0], (LapSegment{200, 250, 505}));
    EXPECT_EQ(walk.Segments[1].RightX, 200);
    EXPECT_EQ(walk.Segments[1].LapDistance, 2300);
    EXPECT_EQ(walk.Segments[1].LeftX, 0);

    // With a reference lap of 2400 m and no offset the lap distances are the
    // same; a beacon offset splits the new lap where the reference wraps.
    input.LapLength = 24000;
    input.BeaconOffset = 2000;
    const ChartWalk offset = WalkChartHistory(history, history.front(), input, points);
    ASSERT_GE(offset.Segments.size(), 3u);
    EXPECT_EQ(offset.Segments[0].LapDistance, static_cast<int>(ChartLapDistance(505, 2000, 24000)));
}

TEST(ChartReferenceLap, TheLapIsDrawnBackFromTheSegmentsRightEdge)
{
    // Samples every 10 m (100 tenths), 0 and 100 in turn; 2.5 km over 250
    // pixels puts them a pixel apart.
    std::vector<std::uint32_t> distances;
    std::vector<std::int16_t> samples;
    for (int k = 0; k <= 100; ++k) {
        distances.push_back(static_cast<std::uint32_t>(100 * k));
        samples.push_back(static_cast<std::int16_t>(k % 2 == 0 ? 0 : 100));
    }
    const ChartPlot plot{0, 0, 250, 100};
    std::vector<QPoint> points;
    // At 310 m on the right edge the walk starts with the first sample
    // beyond it, 320 m, and runs back to the lap's start.
    ReferenceLapPoints(distances, samples, LapSegment{100, 250, 310}, plot, 0, 100, 2500, 10, points);
    ASSERT_EQ(points.size(), 33u);
    EXPECT_EQ(points[0], QPoint(251, 100));
    EXPECT_EQ(points[1], QPoint(250, 0));
    EXPECT_EQ(points.back(), QPoint(219, 100));

    // It stops after the first point left of the segment.
    ReferenceLapPoints(distances, samples, LapSegment{230, 250, 310}, plot, 0, 100, 2500, 10, points);
    ASSERT_EQ(points.size(), 23u);
    EXPECT_EQ(points.back(), QPoint(229, 100));

    // A coarser minimum step skips samples: only the even ones, all 0, one line.
    ReferenceLapPoints(distances, samples, LapSegment{100, 250, 310}, plot, 0, 100, 2500, 20, points);
    EXPECT_EQ(points, (std::vector<QPoint>{{251, 100}, {219, 100}}));

    // Beyond the lap's last distance the walk starts at its last sample.
    ReferenceLapPoints(distances, samples, LapSegment{100, 250, 2000}, plot, 0, 100, 2500, 10, points);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points[0], QPoint(250 - 100, 100));
}

// Records the regions of the paints a widget receives.
class PaintRegions : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    std::vector<QRegion> Regions;
};

// Chart recorders on a shown gauge window: throttle (percent, one decimal)
// in slot 3, heading (the same units) in slot 4, the lap distance in slot 5.
class ChartGauge : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        Window = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
        Window->Timer1->stop();
        Window->resize(450, 450);
        Window->show();
        Ids.fill(0);
        Ids[3] = kThrottle;
        Ids[4] = kHeading;
        Ids[5] = TChartRecorder1::kDistanceChannel;
        Store = std::make_unique<TelemetryValueStore>();
    }
    void TearDown() override
    {
        Window.reset();
        SetReferenceLap(nullptr);
        GaugeTest::TearDown();
    }
    TChartRecorder2* AddChart(std::int16_t channel, QRect bounds = QRect(0, 0, 280, 240))
    {
        auto* chart = new TChartRecorder2(Window->OutputScrollBox->Client(), nullptr);
        chart->Tag = kTagChartRecorder2;
        chart->setGeometry(bounds);
        chart->SetChannelId(channel);
        chart->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        chart->show();
        return chart;
    }
    // A value set as the window hands it over: the extra channels first.
    // The window's slots, once, then the store as a sample.
    void Feed()
    {
        if (!Window->SlotMaps().IsValid())
            Window->ShowSlots(std::make_shared<const TelemetrySlotIds>(Ids));
        Window->ShowSample(*Store);
    }
    static void Give(TChartRecorder1& chart, std::uint32_t stamp, std::array<std::int32_t, 4> values,
                     std::int32_t distance = 0)
    {
        std::span<ExtraChannelValue> extras = chart.GetExtraChannelRequests();
        for (std::size_t i = 0; i < extras.size(); ++i) {
            if (extras[i].ChannelId > 0) {
                extras[i].Value = values[i + 1];
                extras[i].Valid = true;
            }
        }
        chart.SetValue(stamp, values[0], distance);
    }
    static TColor At(const QImage& picture, int x, int y) { return QColorToColor(picture.pixelColor(x, y)); }
    // Whether any pixel inside the plot has the colour.
    static bool PlotHolds(const QImage& picture, const ChartPlot& plot, TColor colour)
    {
        for (int y = plot.Top; y < plot.Bottom; ++y)
            for (int x = plot.Left; x < plot.Right; ++x)
                if (At(picture, x, y) == colour)
                    return true;
        return false;
    }
    // The channel's samples are 500 over the lap's first 200 m, then 100.
    std::unique_ptr<ReferenceLapFiler> Lap(std::int16_t channel)
    {
        // 2400 m, a sample every 10 m.
        std::vector<std::uint32_t> times;
        std::vector<std::uint32_t> distances;
        for (int k = 0; k <= 240; ++k) {
            times.push_back(static_cast<std::uint32_t>(50 * k));
            distances.push_back(static_cast<std::uint32_t>(100 * k));
        }
        reflaptest::Td1 file(times, distances);
        std::vector<std::int16_t> samples;
        for (std::size_t k = 0; k < distances.size(); ++k)
            samples.push_back(static_cast<std::int16_t>(k < 20 ? 500 : 100));
        file.Channels.push_back({channel, samples});
        const std::string path = Folder.File("lap" + std::to_string(++m_laps) + ".td1");
        file.WriteTo(path);
        auto lap = std::make_unique<ReferenceLapFiler>();
        lap->Read(path);
        return lap;
    }

    TempFolder Folder;
    std::unique_ptr<TFormGauges> Window;
    TelemetrySlotIds Ids{};
    std::unique_ptr<TelemetryValueStore> Store;

private:
    int m_laps = 0;
};

TEST_F(ChartGauge, AValueSetOnTheSameStampOnlyRedrawsTheLegendsValues)
{
    TChartRecorder2* chart = AddChart(kThrottle);
    // Painting on the screen waits for the window to be there.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Window->windowHandle() != nullptr && Window->windowHandle()->isExposed(); }));
    QApplication::processEvents();
    Render(*chart);
    ASSERT_TRUE(chart->GeometryValid);
    chart->SetRefreshPendingFlag(false);
    Give(*chart, 1000, {100, 0, 0, 0});
    EXPECT_TRUE(chart->GetRefreshPendingFlag());
    chart->SetRefreshPendingFlag(false);

    PaintRegions paints;
    chart->installEventFilter(&paints);
    Give(*chart, 1000, {250, 0, 0, 0});
    EXPECT_EQ(chart->History().size(), 1u);
    EXPECT_EQ(chart->History().front().Values[0], 100);
    EXPECT_EQ(chart->LatestSample().Values[0], 250);
    EXPECT_FALSE(chart->GetRefreshPendingFlag());
    ASSERT_EQ(paints.Regions.size(), 1u);
    EXPECT_EQ(paints.Regions[0], QRegion(chart->ValuesBox()));
    chart->removeEventFilter(&paints);
}

TEST_F(ChartGauge, ThePlotsWidthSetsTheMinimumStep)
{
    TChartRecorder2* chart = AddChart(kThrottle);
    Render(*chart);
    const int width = chart->Layout().Plot.Width();
    ASSERT_GT(width, 0);
    EXPECT_EQ(chart->MinimumStep(), 10000u / static_cast<std::uint32_t>(width));
    chart->SetHistoryLength(50u * static_cast<std::uint32_t>(width));
    Render(*chart);
    EXPECT_EQ(chart->MinimumStep(), 50u);
    for (std::uint32_t t = 0; t <= 140; t += 20)
        Give(*chart, t, {10, 0, 0, 0});
    EXPECT_EQ(Stamps(chart->History()), (std::vector<std::uint32_t>{120, 60, 0}));

    // A plot without width stores everything; drawing clips it all away.
    chart->resize(80, 240);
    chart->SetHistoryLength(10000);
    chart->setFont(QFont(QStringLiteral("DejaVu Sans"), 30));
    Render(*chart);
    EXPECT_LE(chart->Layout().Plot.Width(), 0);
    EXPECT_EQ(chart->MinimumStep(), 0u);
    const std::size_t before = chart->History().size();
    Give(*chart, 140, {10, 0, 0, 0});
    Give(*chart, 140, {10, 0, 0, 0});
    EXPECT_EQ(chart->History().size(), before + 2);
    Render(*chart);
}

TEST_F(ChartGauge, ANeverPaintedChartKeepsFourThousandSamples)
{
    TChartRecorder2 chart(nullptr, nullptr);
    chart.SetChannelId(kThrottle);
    for (std::uint32_t t = 0; t <= 4000; ++t)
        Give(chart, t, {1, 0, 0, 0});
    EXPECT_EQ(chart.History().size(), kChartHistoryLimit);
    EXPECT_EQ(chart.History().back().Stamp, 1u);
}

TEST_F(ChartGauge, ExtraChannelsTakeTheirValuesFromTheWindowsSlots)
{
    TChartRecorder2* chart = AddChart(kThrottle);
    chart->SetExtraChannelId(0, kHeading);
    // Speed has no slot.
    chart->SetExtraChannelId(2, kSpeed);
    EXPECT_EQ(chart->TraceName(1), "Heading");
    EXPECT_EQ(chart->TraceName(3), "Vehicle Speed");
    SetSlotValue(400, *Store, 3);
    SetSlotValue(-20, *Store, 4);
    Store->SampleTime = 500;
    Feed();
    EXPECT_FALSE(chart->GetGreyedOut());
    const TelemDataPoint& latest = chart->LatestSample();
    EXPECT_EQ(latest.Stamp, 500u);
    EXPECT_EQ(latest.Values[0], 400);
    EXPECT_TRUE(latest.Valid[1]);
    EXPECT_EQ(latest.Values[1], -20);
    EXPECT_FALSE(latest.Valid[2]);
    EXPECT_FALSE(latest.Valid[3]);

    // In distance mode the stamp is the lap distance's value.
    chart->SetUseReferenceLap(true);
    EXPECT_TRUE(chart->History().empty());
    SetSlotValue(1234, *Store, 5);
    Feed();
    EXPECT_EQ(chart->LatestSample().Stamp, 1234u);
}

TEST_F(ChartGauge, IndexesOutsideTheExtraTracesAndTooFewDivisionsAreHarmless)
{
    TChartRecorder2* chart = AddChart(kThrottle);
    Render(*chart);
    chart->Modified = false;
    EXPECT_EQ(chart->GetExtraChannelColor(3), clWindow);
    EXPECT_EQ(chart->GetExtraChannelColor(-1), clWindow);
    EXPECT_EQ(chart->GetExtraChannelId(-1), 0);
    EXPECT_EQ(chart->GetExtraChannelId(3), 0);
    chart->SetExtraChannelId(3, kHeading);
    chart->SetExtraChannelId(-1, kHeading);
    chart->SetExtraChannelColor(5, clBlack);
    chart->SetExtraChannelIdList({7, kHeading, 1});
    EXPECT_FALSE(chart->Modified);
    EXPECT_TRUE(chart->ExtraChannelIdList().empty());
    EXPECT_EQ(chart->GetExtraChannelColor(0), clGreen);
    EXPECT_EQ(chart->GetExtraChannelColor(2), clPurple);

    chart->SetHorizDivisions(0);
    EXPECT_EQ(chart->GetHorizDivisions(), 1);
    EXPECT_TRUE(chart->Modified);
    Render(*chart);
    // Only the three horizontal lines of four vertical divisions are left.
    const std::vector<QPoint>& grid = chart->Layout().GridPoints;
    ASSERT_EQ(grid.size(), 6u);
    for (std::size_t i = 0; i < grid.size(); i += 2)
        EXPECT_EQ(grid[i].y(), grid[i + 1].y());
    chart->SetVertDivisions(-3);
    EXPECT_EQ(chart->GetVertDivisions(), 1);
    Render(*chart);
    EXPECT_TRUE(chart->Layout().GridPoints.empty());
}

TEST_F(ChartGauge, ATimeChartDrawsItsFourTracesAndMarkerLines)
{
    TChartRecorder2* chart = AddChart(kThrottle, QRect(0, 0, 400, 300));
    chart->SetExtraChannelId(0, kHeading);
    chart->SetExtraChannelId(1, kHeading);
    chart->SetExtraChannelId(2, kHeading);
    chart->SetExtraChannelColor(2, clFuchsia);
    chart->SetMinValue(0);
    chart->SetMaxValue(1000);
    chart->SetShowZeroLine(true);
    chart->SetZeroLineColor(clNavy);
    chart->SetShowMinLine(true);
    chart->SetMinLineValue(100);
    chart->SetMinLineColor(clTeal);
    chart->SetShowMaxLine(true);
    chart->SetMaxLineValue(900);
    chart->SetMaxLineColor(clMaroon);
    Render(*chart);
    for (std::uint32_t t = 0; t <= 10000; t += 100) {
        const auto wave = static_cast<std::int32_t>((t / 100) % 20);
        Give(*chart, t, {200 + wave, 400 + wave, 600 + wave * 4, 800});
    }
    const QImage picture = Render(*chart);
    const ChartPlot plot = chart->Layout().Plot;
    const int x = plot.Left + plot.Width() / 2;
    const int y3 = ChartY(800, 0, 1000, plot);
    EXPECT_EQ(At(picture, x, y3), clFuchsia);
    // Trace 3, a level line, shows its colour along the whole plot.
    EXPECT_EQ(At(picture, plot.Right - 1, y3), clFuchsia);
    EXPECT_EQ(At(picture, plot.Left + 1, y3), clFuchsia);
    EXPECT_TRUE(PlotHolds(picture, plot, clRed));
    EXPECT_TRUE(PlotHolds(picture, plot, clGreen));
    EXPECT_TRUE(PlotHolds(picture, plot, clBlue));
    EXPECT_EQ(At(picture, x, ChartY(100, 0, 1000, plot)), clTeal);
    EXPECT_EQ(At(picture, x, ChartY(900, 0, 1000, plot)), clMaroon);
    // The zero line lies on the plot's bottom edge: not drawn.
    EXPECT_FALSE(PlotHolds(picture, plot, clNavy));
    Shoot(*chart, "chart_recorder_time.png");
}

TEST_F(ChartGauge, OverThePlotValuesZoomAndPanWhileTimeScrollsOn)
{
    TChartRecorder2* chart = AddChart(kThrottle, QRect(0, 0, 400, 300));
    chart->SetExtraChannelId(0, kHeading);
    chart->SetMinValue(0);
    chart->SetMaxValue(1000);
    Render(*chart);
    for (std::uint32_t t = 0; t <= 10000; t += 100)
        Give(*chart, t, {500, 250, 0, 0});
    const QImage atHome = Render(*chart);
    CGraphInteraction& graph = chart->Graph();
    const ChartPlot plot = chart->Layout().Plot;
    // Throttle in tenths of a percent, the last 10 s of time.
    EXPECT_EQ(graph.Home(), (GraphRange {-10, 0, 0, 100}));
    // Unzoomed, the plot is the gauge's to move.
    kvrtest::ExpectDragMovesTheGaugeUntilZoomed(chart, graph);
    // Round values on both axes between the gauge's own labels, none on them.
    const QFontMetrics metrics(chart->font());
    const QRect span(plot.Left, plot.Bottom + metrics.height() / 2,
                     metrics.horizontalAdvance(QString::fromStdString(chart->Layout().SpanLabel)), metrics.height());
    const auto atHomeLabels = graph.AxisLabels(metrics);
    int across = 0;
    for (const GraphLabel& label : atHomeLabels) {
        across += label.Axis == Qt::Horizontal ? 1 : 0;
        EXPECT_FALSE(label.Box.intersects(span)) << label.Text.toStdString();
        EXPECT_FALSE(label.Box.intersects(chart->Layout().Legend)) << label.Text.toStdString();
        EXPECT_NE(label.Text, QStringLiteral("100")) << "the range's top is the gauge's own label";
    }
    EXPECT_GE(across, 2);
    EXPECT_GE(atHomeLabels.size() - across, 2u);

    // A wheel notch about 50 % leaves 40 % to 60 % of the raw range... and
    // time where it was.
    const QPointF middle(plot.Left + plot.Width() / 2.0, graph.ToPixelY(50));
    kvrtest::SendWheel(chart, middle, 1);
    EXPECT_EQ(graph.View(), (GraphRange {-10, 0, 10, 90}));
    kvrtest::SendWheel(chart, middle, 1, Qt::ControlModifier);
    EXPECT_EQ(graph.View().XMin, -10) << "time is not zoomed";
    const QImage zoomed = Render(*chart);
    const int y50 = ChartY(500, 100, 900, plot);
    const int y25 = ChartY(250, 100, 900, plot);
    EXPECT_EQ(At(zoomed, plot.Left + 20, y50), clRed);
    EXPECT_EQ(At(zoomed, plot.Left + 20, y25), clGreen);
    EXPECT_NE(At(atHome, plot.Left + 20, y25), clGreen);
    // Zoomed, the values name the range in view, its ends too.
    const auto labels = graph.AxisLabels(metrics);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const GraphLabel& l) { return l.Text == "90"; }));
    kvrtest::ExpectLabelsApart(labels, chart->rect());

    // New values keep scrolling in while zoomed.
    Give(*chart, 10100, {800, 250, 0, 0});
    Render(*chart);
    EXPECT_EQ(chart->History().front().Stamp, 10100u);
    EXPECT_EQ(graph.View(), (GraphRange {-10, 0, 10, 90}));

    // A drag over the plot pans the values; the gauge stays where it is.
    const QRect bounds = chart->geometry();
    kvrtest::SendMouse(chart, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    kvrtest::SendMouse(chart, QEvent::MouseMove, middle + QPointF(30, -plot.Height() / 8.0), Qt::LeftButton);
    kvrtest::SendMouse(chart, QEvent::MouseButtonRelease, middle + QPointF(30, -plot.Height() / 8.0), Qt::NoButton);
    Render(*chart);
    EXPECT_EQ(chart->geometry(), bounds);
    EXPECT_EQ(graph.View().XMin, -10);
    // Up by an eighth of the plot: the traces follow, lower values come in.
    EXPECT_NEAR(graph.View().YMin, 0, 0.1) << graph.View().YMin;
    EXPECT_NEAR(graph.View().YMax, 80, 0.1) << graph.View().YMax;
    // Outside the plot the wheel is the window's and a drag moves the gauge.
    const GraphRange panned = graph.View();
    const QPointF legend(plot.Left + 5, chart->Layout().Legend.center().y());
    kvrtest::SendWheel(chart, legend, 2);
    EXPECT_EQ(graph.View(), panned);

    // The readout names the nearest trace; the data is the history.
    const QString reading = graph.CursorText(QPointF(graph.ToPixelX(-0.5), graph.ToPixelY(26)));
    EXPECT_TRUE(reading.startsWith(QStringLiteral("Heading: -0.")) && reading.endsWith(QStringLiteral(", 25.0")))
        << reading.toStdString();
    const auto named = [](const GraphAxis& axis) {
        return axis.Unit.isEmpty() ? axis.Name : axis.Name + QLatin1Char(' ') + axis.Unit;
    };
    QStringList header {named(graph.XAxis())};
    for (const GraphSeries& series : graph.Series())
        header << named(series.Axis);
    EXPECT_EQ(header.front(), QStringLiteral("Time (s)"));
    EXPECT_EQ(header.size(), 3);
    kvrtest::ExpectCsvMatchesSeries(graph, header, "chart_recorder.csv");
    kvrtest::ExpectImagesSaved(graph, "chart_recorder_export");
    kvrtest::ExpectTicksApartAtWidths(
        graph,
        [&](int w) {
            chart->setGeometry(0, 0, w, w * 3 / 4);
            Render(*chart);
        });
    Shoot(*chart, "chart_recorder_zoomed.png");

    kvrtest::SendKey(chart, Qt::Key_Home);
    EXPECT_EQ(graph.View(), graph.Home());
    Render(*chart);
    const auto back = graph.AxisLabels(metrics);
    EXPECT_FALSE(back.empty());
    kvrtest::ExpectLabelsApart(back, chart->rect());
}

TEST_F(ChartGauge, ANewLapIsABlackColumnWhereItsDistanceZeroLies)
{
    TChartRecorder2* chart = AddChart(kThrottle, QRect(0, 0, 400, 300));
    chart->SetUseReferenceLap(true);
    chart->SetHistoryLength(2500);
    chart->SetMinValue(0);
    chart->SetMaxValue(1000);
    Render(*chart);
    std::uint32_t tick = 0;
    for (std::int32_t d = 300; d <= 2300; d += 100)
        Give(*chart, tick += 200, {800, 0, 0, 0}, d);
    // The distance falls from 2300 to 5: a new lap, stored though it goes back.
    Give(*chart, tick += 200, {800, 0, 0, 0}, 5);
    EXPECT_EQ(chart->History().size(), 22u);
    for (std::int32_t d = 105; d <= 505; d += 100)
        Give(*chart, tick += 200, {800, 0, 0, 0}, d);
    const QImage picture = Render(*chart);
    const ChartPlot plot = chart->Layout().Plot;
    ASSERT_EQ(chart->LastWalk().LapMarks.size(), 1u);
    const int x = chart->LastWalk().LapMarks[0];
    EXPECT_EQ(x, plot.Right - MulDiv(505, plot.Width(), 2500));
    for (int y : {plot.Top, plot.Top + plot.Height() / 2, plot.Bottom - 1})
        EXPECT_EQ(At(picture, x, y), clBlack) << y;
    EXPECT_EQ(At(picture, x + 3, plot.Top + plot.Height() / 2), clWhite);
    // No reference lap: no reference trace.
    EXPECT_FALSE(PlotHolds(picture, plot, clGray));
}

TEST_F(ChartGauge, TheHeldReferenceLapIsDrawnBehindTheTracesByLapDistance)
{
    TChartRecorder2* chart = AddChart(kThrottle, QRect(0, 0, 400, 300));
    chart->SetUseReferenceLap(true);
    chart->SetHistoryLength(2500);
    chart->SetMinValue(0);
    chart->SetMaxValue(1000);
    chart->SetReferenceColor(clFuchsia);
    std::uint32_t tick = 0;
    for (std::int32_t d = 300; d <= 2300; d += 100)
        Give(*chart, tick += 200, {800, 0, 0, 0}, d);
    for (std::int32_t d = 5; d <= 505; d += 100)
        Give(*chart, tick += 200, {800, 0, 0, 0}, d);
    Render(*chart);
    ASSERT_TRUE(chart->GeometryValid);

    SetReferenceLap(Lap(kThrottle));
    EXPECT_FALSE(chart->GeometryValid);
    const QImage picture = Render(*chart);
    const ChartPlot plot = chart->Layout().Plot;
    const int high = ChartY(500, 0, 1000, plot);
    const int low = ChartY(100, 0, 1000, plot);
    // The new lap runs to 505 m at the right edge: its 200 m, where the
    // reference steps down, lie 305 m left of it.
    const int step = plot.Right - MulDiv(305, plot.Width(), 2500);
    EXPECT_EQ(At(picture, step - 3, high), clFuchsia);
    EXPECT_EQ(At(picture, step + 3, low), clFuchsia);
    EXPECT_NE(At(picture, step + 3, high), clFuchsia);
    EXPECT_EQ(At(picture, plot.Right - 2, low), clFuchsia);
    // The old lap, from 2300 m back, lies past the step all along.
    EXPECT_EQ(At(picture, plot.Left + 5, low), clFuchsia);
    EXPECT_NE(At(picture, plot.Left + 5, high), clFuchsia);
    // Behind the live trace.
    EXPECT_EQ(At(picture, plot.Left + 5, ChartY(800, 0, 1000, plot)), clRed);
    Shoot(*chart, "chart_recorder_distance.png");

    // A lap without the gauge's channel draws no reference and raises nothing.
    SetReferenceLap(Lap(kHeading));
    const QImage without = Render(*chart);
    EXPECT_FALSE(PlotHolds(without, chart->Layout().Plot, clFuchsia));
    ASSERT_EQ(chart->LastWalk().LapMarks.size(), 1u);
    EXPECT_EQ(At(without, chart->LastWalk().LapMarks[0], plot.Top + 2), clBlack);

    // A time chart takes no notice of a new lap.
    chart->SetUseReferenceLap(false);
    Render(*chart);
    SetReferenceLap(nullptr);
    EXPECT_TRUE(chart->GeometryValid);
}

TEST_F(ChartGauge, ARangeOfNothingPaintsWithoutGridOrTraces)
{
    TChartRecorder2* chart = AddChart(kThrottle);
    chart->SetMinValue(500);
    chart->SetMaxValue(500);
    chart->SetHorizDivisions(1);
    chart->SetShowMinLine(true);
    chart->SetMinLineValue(500);
    for (std::uint32_t t = 0; t <= 5000; t += 100)
        Give(*chart, t, {static_cast<std::int32_t>(t % 700), 0, 0, 0});
    const QImage picture = Render(*chart);
    const ChartPlot plot = chart->Layout().Plot;
    ASSERT_GT(plot.Width(), 0);
    for (int y = plot.Top; y < plot.Bottom; ++y)
        for (int x = plot.Left; x < plot.Right; ++x)
            ASSERT_EQ(At(picture, x, y), clWhite) << x << "," << y;
}

TEST(ChartLayout, LegendLabelsPlotAndGridInExactPixels)
{
    const DisplayUnits percent(22, 0, -1, -1);
    ChartLayoutInput input;
    input.Width = 280;
    input.Height = 240;
    input.Names = {"Throttle Position", "", "", ""};
    input.TraceOn = {true, false, false, false};
    input.Min = 0;
    input.Max = 1000;
    input.HistoryLength = 10000;
    input.HorizDivisions = 4;
    input.VertDivisions = 4;
    ChartLayout layout = LayOutChart(PlainMeasure(), percent, input);
    EXPECT_EQ(layout.LineHeight, 13);
    EXPECT_EQ(layout.Legend, Box(0, 0, 275, 13));
    // Names: 17 characters and two of the widest; values: "-13421772.7".
    EXPECT_EQ(layout.Names, Box(5, 5, 143, 8));
    EXPECT_EQ(layout.Values, Box(144, 5, 221, 8));
    EXPECT_EQ(layout.MinLabel, "0.0");
    EXPECT_EQ(layout.MaxLabel, "100.0");
    EXPECT_EQ(layout.SpanLabel, "-10.0 s");
    EXPECT_EQ(layout.ZeroLabel, "0.0 s");
    EXPECT_EQ(layout.Plot.Left, 65);
    EXPECT_EQ(layout.Plot.Top, 26);
    EXPECT_EQ(layout.Plot.Right, 270);
    EXPECT_EQ(layout.Plot.Bottom, 214);
    EXPECT_EQ(layout.GridPoints,
              (std::vector<QPoint>{{116, 26}, {116, 214}, {167, 26}, {167, 214}, {219, 26}, {219, 214},
                                   {65, 167}, {270, 167}, {65, 120}, {270, 120}, {65, 73}, {270, 73}}));
    EXPECT_EQ(layout.MinimumStep, 48u);

    // Distance mode adds the reference lap's line and spans kilometres; a
    // range of nothing puts every horizontal line on the bottom edge.
    input.UseReferenceLap = true;
    input.HistoryLength = 2500;
    input.Max = 0;
    input.HorizDivisions = 1;
    layout = LayOutChart(PlainMeasure(), percent, input);
    EXPECT_EQ(layout.Legend, Box(0, 0, 275, 26));
    EXPECT_EQ(layout.Names, Box(5, 5, 143, 21));
    EXPECT_EQ(layout.SpanLabel, "-2.500 km");
    EXPECT_EQ(layout.Plot.Top, 39);
    ASSERT_EQ(layout.GridPoints.size(), 6u);
    for (const QPoint& point : layout.GridPoints)
        EXPECT_EQ(point.y(), layout.Plot.Bottom);

    // Divisions by the billion, which only a layout can ask for, fill each
    // pixel once instead of drawing lines by the billion.
    input.HorizDivisions = 2000000000;
    input.VertDivisions = 2000000000;
    input.Max = 1000;
    layout = LayOutChart(PlainMeasure(), percent, input);
    const int plotWidth = layout.Plot.Width();
    const int plotHeight = layout.Plot.Height();
    EXPECT_EQ(layout.GridPoints.size(), static_cast<std::size_t>(2 * (plotWidth + 1) + 2 * (plotHeight + 1)));
    EXPECT_EQ(layout.GridPoints.front(), QPoint(layout.Plot.Left, layout.Plot.Top));
    EXPECT_EQ(layout.GridPoints.back(), QPoint(layout.Plot.Right, layout.Plot.Bottom));
    input.HorizDivisions = 1;
    input.VertDivisions = 4;

    // No trace: no legend at all.
    input.UseReferenceLap = false;
    input.TraceOn = {};
    layout = LayOutChart(PlainMeasure(), percent, input);
    EXPECT_EQ(layout.Names, QRect(0, 0, 0, 0));
    EXPECT_EQ(layout.Plot.Top, 13);
}

// Chart recorders in layout files.
class ChartLayoutFile : public ChartGauge {
protected:
    bool Open(TFormGauges& window, const std::string& bytes, const std::string& name)
    {
        WriteFileBytes(Folder.File(name), bytes);
        return window.OpenLayout(Folder.File(name));
    }
    static std::string ListOf(const std::string& name, const std::string& items)
    {
        return std::string(1, static_cast<char>(name.size())) + name + '\x01' + items + '\x00';
    }
};

TEST_F(ChartLayoutFile, EveryValueComesBackAndTheBytesAgain)
{
    TChartRecorder2* chart = AddChart(kThrottle);
    // Values equal to the stream defaults the constructor does not give.
    chart->SetMinValue(-100);
    chart->SetMaxValue(0);
    chart->SetHistoryLength(0);
    chart->SetReferenceColor(clSilver);
    chart->SetExtraChannelId(0, kHeading);
    chart->SetExtraChannelColor(0, clLime);
    chart->SetExtraChannelId(2, kHeading);
    chart->SetShowMaxLine(true);
    chart->SetMaxLineValue(-50);
    chart->SetMaxLineColor(clTeal);
    chart->SetZeroLineColor(clNavy);
    chart->SetUseReferenceLap(true);
    // A range of nothing, which only a layout can bring.
    TChartRecorder2* flat = AddChart(kThrottle, QRect(280, 0, 160, 160));
    flat->SetMinValue(500);
    flat->SetMaxValue(500);
    flat->SetHorizDivisions(1);

    const std::string first = Folder.File("charts.tvw2");
    ASSERT_TRUE(Window->SaveLayoutAs(first));
    TFormGauges other(nullptr, nullptr, nullptr);
    other.Timer1->stop();
    ASSERT_TRUE(other.OpenLayout(first));
    const std::string second = Folder.File("charts again.tvw2");
    ASSERT_TRUE(other.SaveLayoutAs(second));
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));

    ASSERT_EQ(other.Gauges().size(), 2u);
    auto* read = dynamic_cast<TChartRecorder2*>(other.Gauges()[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Tag, kTagChartRecorder2);
    EXPECT_EQ(read->GetMinValue(), -100);
    EXPECT_EQ(read->GetMaxValue(), 0);
    EXPECT_EQ(read->GetHistoryLength(), 0u);
    EXPECT_EQ(read->GetReferenceColor(), clSilver);
    EXPECT_EQ(read->GetExtraChannelId(0), kHeading);
    EXPECT_EQ(read->GetExtraChannelColor(0), clLime);
    EXPECT_EQ(read->GetExtraChannelId(1), 0);
    EXPECT_EQ(read->GetExtraChannelId(2), kHeading);
    EXPECT_EQ(read->GetExtraChannelColor(2), clPurple);
    EXPECT_TRUE(read->GetShowMaxLine());
    EXPECT_EQ(read->GetMaxLineValue(), -50);
    EXPECT_EQ(read->GetMaxLineColor(), clTeal);
    EXPECT_EQ(read->GetZeroLineColor(), clNavy);
    EXPECT_TRUE(read->GetUseReferenceLap());
    EXPECT_FALSE(read->Modified);

    // Pairs only for the traces with a channel.
    const std::string bytes = ReadFileBytes(first);
    EXPECT_NE(bytes.find(ListOf("ExtraChannelId", std::string("\x02\x00\x02\x0A\x02\x02\x02\x0A", 8))),
              std::string::npos);
    EXPECT_NE(bytes.find(ListOf("ExtraChannelColor", std::string("\x02\x00\x04\x00\xFF\x00\x00\x02\x02\x04\x80\x00\x80\x00", 14))),
              std::string::npos);
    // The flat chart has no extra traces: two empty lists.
    EXPECT_NE(bytes.find(ListOf("ExtraChannelId", "") + ListOf("ExtraChannelColor", "")), std::string::npos);

    auto* readFlat = dynamic_cast<TChartRecorder2*>(other.Gauges()[1]);
    ASSERT_NE(readFlat, nullptr);
    for (std::uint32_t t = 0; t <= 3000; t += 100)
        Give(*readFlat, t, {static_cast<std::int32_t>(t % 900), 0, 0, 0});
    const QImage picture = Render(*readFlat);
    const ChartPlot plot = readFlat->Layout().Plot;
    ASSERT_GT(plot.Width(), 0);
    EXPECT_FALSE(PlotHolds(picture, plot, QColorToColor(readFlat->FontColor())));
    EXPECT_FALSE(PlotHolds(picture, plot, clRed));
}

TEST_F(ChartLayoutFile, AFirstVersionItemLoadsAsTheSecondAndTheSaveAsks)
{
    ASSERT_TRUE(Open(*Window, LayoutFileBytes(HexFixture("chart_recorder1.hex"), 1), "Old charts.tvw2"));
    ASSERT_EQ(Window->Gauges().size(), 1u);
    auto* chart = dynamic_cast<TChartRecorder2*>(Window->Gauges()[0]);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Tag, kTagChartRecorder2);
    EXPECT_EQ(chart->geometry(), QRect(10, 20, 280, 240));
    EXPECT_EQ(chart->GetChannelId(), kThrottle);
    EXPECT_EQ(chart->GetMinValue(), -100);
    EXPECT_EQ(chart->GetLineColor(), clNavy);
    EXPECT_EQ(chart->GetHorizDivisions(), 5);
    EXPECT_EQ(chart->GetTraceWidth(), 2);
    EXPECT_TRUE(chart->GetShowZeroLine());
    EXPECT_EQ(chart->GetExtraChannelId(0), kHeading);
    EXPECT_EQ(chart->GetExtraChannelColor(0), clLime);
    EXPECT_EQ(chart->GetExtraChannelId(1), 0);
    EXPECT_EQ(chart->GetExtraChannelId(2), kRpm);
    EXPECT_EQ(chart->GetExtraChannelColor(2), clFuchsia);
    EXPECT_EQ(chart->TraceName(3), "Engine Speed");
    // What the item lacks keeps the constructor's values.
    EXPECT_EQ(chart->GetMaxValue(), 100);
    EXPECT_EQ(chart->GetHistoryLength(), 10000u);
    EXPECT_EQ(chart->GetReferenceColor(), clGray);
    EXPECT_FALSE(chart->GetShowMinLine());
    EXPECT_TRUE(Window->HasUpgradedGauges());

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES);
    EXPECT_TRUE(Window->SaveLayout());
    EXPECT_EQ(prompts.Last().Caption, "Save layout file");
    EXPECT_EQ(ReadFileBytes(Folder.File("Old charts.tvw2"))[256], kTagChartRecorder2);

    // The same item as a second version reads the same way, without an upgrade.
    std::string item = HexFixture("chart_recorder1.hex");
    item[0] = static_cast<char>(kTagChartRecorder2);
    TFormGauges other(nullptr, nullptr, nullptr);
    other.Timer1->stop();
    ASSERT_TRUE(Open(other, LayoutFileBytes(item, 1), "New charts.tvw2"));
    auto* second = dynamic_cast<TChartRecorder2*>(other.Gauges().at(0));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(other.HasUpgradedGauges());
    EXPECT_EQ(second->GetMaxValue(), 100);
    EXPECT_EQ(second->GetHistoryLength(), 10000u);
    EXPECT_EQ(second->GetReferenceColor(), clGray);
    EXPECT_EQ(second->GetExtraChannelId(2), kRpm);
}

} // namespace
