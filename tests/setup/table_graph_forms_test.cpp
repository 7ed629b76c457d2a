/*
 * Tests the 2D and 3D table graph windows through what they report about their drawing: a message
 * when there is nothing to draw, otherwise curve points, polyline counts and labels. Tables are
 * built in memory with raw 16-bit values and handed to a view by pointer, and the view draws on
 * construction. Later tests pass axis descriptions that turn raw values into display units, then
 * zoom, read out and export through the view's CGraphInteraction. Reset must bring back the home
 * picture, and the tests call it between steps so that one zoom does not affect the next.
 */
#include "setup/tables/table_graph_forms.h"

#include "tests/support/graph_checks.h"
#include "tests/support/test_support.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Keeps the points in the order given, so callers can pass unsorted ones. The list must not be
// longer than the table's arrays, as the index is not checked.
AUX_TABLE_2D Table2D(std::initializer_list<std::pair<int, int>> points)
{
    AUX_TABLE_2D table;
    std::memset(static_cast<void*>(&table), 0, sizeof table);
    int i = 0;
    for (const auto& [x, y] : points) {
        table.Axis.Points[i] = static_cast<std::int16_t>(x);
        table.Values[i] = static_cast<std::int16_t>(y);
        ++i;
    }
    table.Axis.Count = static_cast<std::int16_t>(i);
    return table;
}

// Fills all kMaxPoints rows and columns whatever nx and ny say, so a count that is too large or
// negative can be stored over sound data. The X index selects the block: the value for X point i
// and Y point j is at kMaxPoints * i + j and equals i * j + i, so (4, 0) holds 4. With flat set
// all values are 7 and the output range is empty.
AUX_TABLE_3D Table3D(int nx, int ny, bool flat)
{
    AUX_TABLE_3D table;
    std::memset(static_cast<void*>(&table), 0, sizeof table);
    for (int i = 0; i < aux_tables::kMaxPoints; ++i) {
        table.XAxis.Points[i] = static_cast<std::int16_t>(100 * i);
        table.YAxis.Points[i] = static_cast<std::int16_t>(10 * i);
        for (int j = 0; j < aux_tables::kMaxPoints; ++j)
            table.Values[aux_tables::kMaxPoints * i + j] = static_cast<std::int16_t>(flat ? 7 : i * j + i);
    }
    table.XAxis.Count = static_cast<std::int16_t>(nx);
    table.YAxis.Count = static_cast<std::int16_t>(ny);
    return table;
}

TEST(TableGraphViews, TwoDimensionalRangesThatCannotBeDrawnGiveTheirMessage)
{
    const struct {
        const char* Name;
        AUX_TABLE_2D Table;
        const char* Message;
    } cases[] = {
        {"one point", Table2D({{5, 5}}), "Not enough points to graph."},
        {"no points", Table2D({}), "Not enough points to graph."},
        {"equal inputs", Table2D({{5, 1}, {5, 9}}), "Graph range not valid."},
        {"equal outputs", Table2D({{1, 4}, {9, 4}}), "Graph range not valid."},
    };
    for (const auto& c : cases) {
        TFormView2DGraph view(&c.Table, nullptr);
        EXPECT_EQ(view.Drawing().Message, QString::fromLatin1(c.Message)) << c.Name;
        EXPECT_TRUE(view.Drawing().Curve.empty()) << c.Name;
    }
}

TEST(TableGraphViews, UnorderedPointsAreDrawnInAscendingInputOrder)
{
    // The middle point shows the sorting: as stored, the curve would start at input 30.
    const AUX_TABLE_2D table = Table2D({{30, 300}, {10, 100}, {20, 250}});
    TFormView2DGraph view(&table, nullptr);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("View 2D Graph"));
    EXPECT_EQ(view.ButtonGraphOptions->text(), QStringLiteral("&Options..."));
    ASSERT_TRUE(view.Drawing().Message.isEmpty());
    const std::vector<QPoint>& curve = view.Drawing().Curve;
    ASSERT_EQ(curve.size(), 3u);
    const int w = view.Picture().width();
    const int h = view.Picture().height();
    // The margin is a twelfth of the picture, divided before multiplying. The order matters in
    // integers: a height of 100 gives (100 / 12) * 11 = 88, whereas 100 * 11 / 12 would give 91.
    EXPECT_EQ(curve[0], QPoint(w / 12, (h / 12) * 11)) << "the lowest input at the bottom left";
    EXPECT_EQ(curve[2], QPoint((w / 12) * 11, h / 12)) << "the highest at the top right";
    EXPECT_LT(curve[1].x(), curve[2].x());
    EXPECT_GT(curve[1].y(), curve[2].y()) << "250 lies below 300";
    view.resize(520, 420);
    EXPECT_TRUE(view.grab().save(kvrtest::ArtefactPath(QStringLiteral("table-graph-2d.png"))));
}

TEST(TableGraphViews, ThreeDimensionalRangesAndCountsAreChecked)
{
    const AUX_TABLE_3D oneX = Table3D(1, 5, false);
    const AUX_TABLE_3D flat = Table3D(4, 4, true);
    {
        TFormView3DGraph view(&oneX, nullptr);
        EXPECT_EQ(view.Drawing().Message, QStringLiteral("Not enough points to graph."));
    }
    {
        TFormView3DGraph view(&flat, nullptr);
        EXPECT_EQ(view.Drawing().Message, QStringLiteral("Graph range not valid."));
        EXPECT_EQ(view.Drawing().Polylines, 0);
    }
    const AUX_TABLE_3D table = Table3D(4, 3, false);
    TFormView3DGraph view(&table, nullptr);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("View 3D Graph"));
    EXPECT_TRUE(view.Drawing().Message.isEmpty());
    // One line along X for each of the 3 Y points and one along Y for each of the 4 X points.
    EXPECT_EQ(view.Drawing().Polylines, 3 + 4);
    view.resize(520, 420);
    EXPECT_TRUE(view.grab().save(kvrtest::ArtefactPath(QStringLiteral("table-graph-3d.png"))));
}

TEST(TableGraphViews, AStoredCountOf30DrawsAtMost20)
{
    AUX_TABLE_2D table2 = Table2D({});
    for (int i = 0; i < aux_tables::kMaxPoints; ++i) {
        table2.Axis.Points[i] = static_cast<std::int16_t>(i);
        table2.Values[i] = static_cast<std::int16_t>(i * i);
    }
    // Set after filling, and higher than the arrays are long; the graph has to stop at the 20
    // points that exist.
    table2.Axis.Count = 30;
    TFormView2DGraph view2(&table2, nullptr);
    EXPECT_EQ(view2.Drawing().Curve.size(), 20u);
    const AUX_TABLE_3D table3 = Table3D(30, 30, false);
    TFormView3DGraph view3(&table3, nullptr);
    // Both counts are limited to 20, which makes 20 + 20 lines.
    EXPECT_EQ(view3.Drawing().Polylines, 40);
    const AUX_TABLE_3D negative = Table3D(-4, 3, false);
    TFormView3DGraph none(&negative, nullptr);
    EXPECT_EQ(none.Drawing().Message, QStringLiteral("Not enough points to graph."));
}

TEST(TableGraphViews, TheOptionsRedrawThePicture)
{
    const AUX_TABLE_2D table = Table2D({{0, 0}, {10, 10}});
    TFormView2DGraph view(&table, nullptr);
    // A local copy, so the changes reach this view through Draw and leave the shared options as
    // they were.
    GraphOptions options = GetGraphOptions();
    options.BackColor = 0x000000;
    view.Draw(&options);
    // Pixel (1, 1) lies in the margin, clear of the curve. Black and white read the same in either
    // byte order, so the test does not depend on how the colour is packed.
    EXPECT_EQ(view.Picture().pixelColor(1, 1), QColor(0, 0, 0));
    options.BackColor = 0xFFFFFF;
    view.Draw(&options);
    EXPECT_EQ(view.Picture().pixelColor(1, 1), QColor(255, 255, 255));
}

// Axes as a table editor gives them: stored tenths shown with one decimal.
TableGraphAxis Tenths(const char* name, const char* unit)
{
    return {QString::fromLatin1(name), QString::fromLatin1(unit), 1, [](std::int16_t raw) { return raw / 10.0; }};
}

TEST(TableGraphViews, TheTwoDimensionalGraphZoomsReadsOutAndSavesInDisplayUnits)
{
    const AUX_TABLE_2D table = Table2D({{30, 300}, {10, 100}, {20, 250}, {45, 120}});
    TFormView2DGraph view(&table, nullptr, {Tenths("Throttle", "[%]"), Tenths("Boost", "[bar]"), {}});
    view.show();
    CGraphInteraction& graph = view.Graph();
    // Home is given in display units: raw inputs 10 to 45 become 1.0 to 4.5, and outputs 100 to
    // 300 become 10.0 to 30.0.
    EXPECT_EQ(graph.Home(), (GraphRange {1.0, 4.5, 10.0, 30.0}));
    // Copied, because the view replaces its curve on each redraw. The reference taken after the
    // zoom below is used just until the next Reset.
    const std::vector<QPoint> atHome = view.Drawing().Curve;
    kvrtest::ExpectZoomPanAndReset(graph);
    EXPECT_EQ(view.Drawing().Curve, atHome) << "home draws exactly as before";

    // Zooms about the point with raw values (20, 250), second in input order. A factor below 1
    // narrows the visible range, so the points move apart.
    graph.ZoomAt(QPointF(graph.ToPixelX(2), graph.ToPixelY(25)), 0.5, GraphZoomAxis::X);
    const std::vector<QPoint>& zoomed = view.Drawing().Curve;
    ASSERT_EQ(zoomed.size(), 4u);
    EXPECT_EQ(zoomed[1].x(), static_cast<int>(std::lround(graph.ToPixelX(2)))) << "the pointer's point stays put";
    EXPECT_GT(zoomed[2].x() - zoomed[1].x(), atHome[2].x() - atHome[1].x()) << "and the others spread out";
    graph.Reset();

    // The pointer is 2 pixels off the point (30, 300), yet the text gives that point's exact
    // values: the readout snaps to the nearest one.
    EXPECT_EQ(graph.CursorText(QPointF(graph.ToPixelX(3) + 2, graph.ToPixelY(30) + 2)),
              QStringLiteral("3.0 [%], 30.0 [bar]"));
    kvrtest::ExpectCsvMatchesSeries(graph, {"Throttle [%]", "Boost [bar]"}, "table_graph_2d.csv");
    kvrtest::ExpectImagesSaved(graph, "table_graph_2d_export");
    // Home, a hundredth of the range and fifty times the range. Labels must neither run out nor
    // overlap at these extremes.
    for (const double factor : {1.0, 0.01, 50.0}) {
        graph.ZoomAt(graph.Plot().center(), factor, GraphZoomAxis::X);
        graph.ZoomAt(graph.Plot().center(), factor, GraphZoomAxis::Y);
        const auto labels = graph.AxisLabels(QFontMetrics(view.ImageReal->font()));
        EXPECT_GE(labels.size(), 4u) << factor;
        kvrtest::ExpectLabelsApart(labels, view.ImageReal->rect());
        graph.Reset();
    }
}

TEST(TableGraphViews, TheThreeDimensionalGraphLabelsItsEdgesAndReadsTheNearestValue)
{
    const AUX_TABLE_3D table = Table3D(5, 4, false);
    TFormView3DGraph view(&table, nullptr, {Tenths("Speed", "[km/h]"), Tenths("Load", "[%]"), Tenths("Trim", "[deg]")});
    view.show();
    CGraphInteraction& graph = view.Graph();
    // Fetches the labels anew on each call, so it can be repeated after a zoom has redrawn the
    // picture.
    const auto apart = [&] {
        const auto& labels = view.Drawing().Labels;
        int per[2] = {0, 0};
        for (const GraphLabel& label : labels)
            ++per[label.Axis == Qt::Horizontal ? 0 : 1];
        EXPECT_GE(per[0], 2);
        EXPECT_GE(per[1], 4) << "the inputs' and the output's edges";
        kvrtest::ExpectLabelsApart(labels, QRect(QPoint(0, 0), view.Picture().size()));
    };
    apart();
    EXPECT_EQ(view.Drawing().Labels.front().Text, QStringLiteral("0")) << "X starts at 0 km/h";
    // Compared after zooming and resetting, to show that a redraw starts afresh and does not add
    // to the earlier count.
    const int polylines = view.Drawing().Polylines;
    kvrtest::ExpectZoomPanAndReset(graph);
    EXPECT_EQ(view.Drawing().Polylines, polylines);
    // A factor above 1 widens the range, which pushes the edges closer together and makes label
    // collisions more likely.
    graph.ZoomAt(graph.Plot().center(), 1.5, GraphZoomAxis::X);
    graph.ZoomAt(graph.Plot().center(), 1.5, GraphZoomAxis::Y);
    apart();
    graph.Reset();

    // The front right corner: the last X point at the first Y point.
    const QRectF plot = graph.Plot();
    // X point 4 is raw 400, shown as 40.0, Y point 0 is 0.0, and the value 4 * 0 + 4 = 4 shows as
    // 0.4. One pixel inside the corner keeps the pointer within the plot.
    EXPECT_EQ(graph.CursorText(QPointF(plot.right() - 1, plot.bottom() - 1)),
              QStringLiteral("Speed 40.0 [km/h], Load 0.0 [%]: Trim 0.4 [deg]"));
    // The export has a column for X and one for each Y point. The arg call replaces just the %1
    // and leaves the .0 behind it, so j = 2 gives 2.0, the display form of raw 20.
    QStringList header {"Speed [km/h]"};
    for (int j = 0; j < 4; ++j)
        header << QStringLiteral("Trim at Load %1.0 [%] [deg]").arg(j);
    kvrtest::ExpectCsvMatchesSeries(graph, header, "table_graph_3d.csv");
    kvrtest::ExpectImagesSaved(graph, "table_graph_3d_export", view.Drawing().Labels);
}

} // namespace
