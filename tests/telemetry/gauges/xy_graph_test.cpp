/*
 * Tests the X-Y graph, which plots one channel against another and keeps a trail of earlier
 * points. The layout and the mapping from raw values to pixels are static functions, checked with
 * fixed text sizes so that the expected numbers do not depend on a font. The options dialog is
 * tested for its proposals and for the order in which it refuses entries. The last tests place a
 * graph in a window, render it so that its geometry exists, and then look at pixels and at
 * zooming, panning and saving. The main channel is Y and the second channel is X, so SetValue
 * takes Y before X.
 */
#include "telemetry/gauges/xy_graph.h"

#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "telemetry/gauges/form_xy_graph_options.h"
#include "app/controls/graph_interaction.h"
#include "tests/support/graph_checks.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QTabWidget>

namespace {

using namespace gaugetest;
using Point = TXYGraph::RawPoint;

// Layout measures a 280 by 120 graph without painting it. It takes the units from Graph, so a test
// sets the channels first when the labels matter.
class XYGraph : public GaugeTest {
protected:
    TXYGraph::Geometry Layout(const TXYGraph::Axes& axes, bool caption = true) const
    {
        return TXYGraph::CalculateLayout(PlainMeasure(), 280, 120, caption, axes, Graph.GetXUnits(),
                                         Graph.GetChannelUnits());
    }
    // Copies the trail into a vector so that a whole trail can be compared in one check, with its
    // order.
    std::vector<Point> TrailOf() const { return {Graph.Trail().begin(), Graph.Trail().end()}; }

    TXYGraph Graph{nullptr, nullptr};
};

TEST_F(XYGraph, TheTrailKeepsThePreviousPointsNewestFirst)
{
    Graph.SetRetainedPoints(3);
    EXPECT_FALSE(Graph.LatestPoint());
    // The first value is only the latest point, even at the origin.
    Graph.SetValue(0, 0, 0);
    // Having no value yet is a separate state from the point (0, 0), so a first value at the
    // origin still counts as new and asks for a repaint.
    EXPECT_EQ(Graph.LatestPoint(), (Point{0, 0}));
    EXPECT_TRUE(Graph.Trail().empty());
    EXPECT_TRUE(Graph.GetRefreshPendingFlag());
    const Point values[] = {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}};
    for (const Point& p : values)
        Graph.SetValue(0, p.Y, p.X);
    // Each new value pushes the previous latest point to the front of the trail. After six values
    // the latest is {5, 50}, and the limit of 3 has dropped {0, 0} and {1, 10} from the back.
    EXPECT_EQ(TrailOf(), (std::vector<Point>{{4, 40}, {3, 30}, {2, 20}}));
    EXPECT_EQ(Graph.LatestPoint(), (Point{5, 50}));
    EXPECT_EQ(Graph.XValueText(), "5");
    EXPECT_EQ(Graph.YValueText(), "50");

    // The same pair again changes nothing.
    Graph.SetRefreshPendingFlag(false);
    Graph.SetValue(0, 50, 5);
    EXPECT_FALSE(Graph.GetRefreshPendingFlag());
    EXPECT_EQ(Graph.Trail().size(), 3u);

    // A shorter trail shows until the next new value cuts it.
    Graph.SetRetainedPoints(1);
    // The setter only stores the new limit; the trimming happens in SetValue. That call pushes {5,
    // 50} first and then cuts from the old end, so this point is the one that remains.
    EXPECT_EQ(Graph.Trail().size(), 3u);
    Graph.SetValue(0, 60, 6);
    EXPECT_EQ(TrailOf(), (std::vector<Point>{{5, 50}}));
    Graph.SetRetainedPoints(0);
    // With a limit of 0 the pushed point is cut again at once, so only the latest point is left.
    Graph.SetValue(0, 70, 7);
    EXPECT_TRUE(Graph.Trail().empty());
}

TEST_F(XYGraph, LimitsAndDivisionsMakeTheGrid)
{
    Graph.SetChannelId(kRpm);
    Graph.SetSecondChannelId(kRpm);
    TXYGraph::Axes axes;
    const TXYGraph::Geometry g = Layout(axes);
    // The left margin: the wider X label ("100"), then five average characters.
    EXPECT_EQ(g.Left, 21 + 5 * 6);
    EXPECT_EQ(g.Top, 2 * 13);
    EXPECT_EQ(g.Right, 270);
    EXPECT_EQ(g.Bottom, 120 - 2 * 13);
    // Four divisions give three inner lines each way. The plot is 219 pixels wide, so the lines
    // fall at 51 + 54.75, 109.5 and 164.25, rounded to 106, 161 and 215. Its height of 68 divides
    // evenly into steps of 17, counted up from the bottom.
    EXPECT_EQ(g.Grid, (std::vector<LineSegment>{{106, 26, 106, 94},
                                                {161, 26, 161, 94},
                                                {215, 26, 215, 94},
                                                {51, 77, 270, 77},
                                                {51, 60, 270, 60},
                                                {51, 43, 270, 43}}));
    // Without a caption the top margin no longer needs two text lines and shrinks to 10.
    EXPECT_EQ(Layout(axes, false).Top, 10);
    EXPECT_EQ(g.XMinLabel, "0");
    EXPECT_EQ(g.YMaxLabel, "100");

    struct Case {
        Point raw;
        std::optional<QPoint> pixel;
    };
    // The limits themselves are inside, and one step beyond is out. Y runs upwards, so 25 gives 94
    // - 17 = 77. The extreme values check that subtracting a limit does not overflow and bring a
    // far point back into the plot.
    const Case cases[] = {
        {{0, 0}, QPoint(51, 94)},      {{100, 100}, QPoint(270, 26)}, {{50, 25}, QPoint(161, 77)},
        {{101, 50}, std::nullopt},     {{50, -1}, std::nullopt},      {{-2147483647 - 1, 0}, std::nullopt},
        {{2147483647, 2147483647}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TXYGraph::MapPoint(g, axes, c.raw), c.pixel) << c.raw.X << "," << c.raw.Y;

    // Limits that do not rise (only from a layout) give no grid and no points.
    TXYGraph::Axes flat;
    // X runs from 0 to 0 and Y from 10 down to -10. Neither range can be divided by, so both the
    // grid and the mapping must give up.
    flat.XMax = 0;
    flat.YMin = 10;
    flat.YMax = -10;
    const TXYGraph::Geometry none = Layout(flat);
    EXPECT_TRUE(none.Grid.empty());
    EXPECT_FALSE(TXYGraph::MapPoint(none, flat, {0, 0}));
    // Divisions of 1 and of 0 draw no lines; absurd ones are kept to 100.
    axes.XDivisions = 1;
    axes.YDivisions = 0;
    EXPECT_TRUE(Layout(axes).Grid.empty());
    // Kept to 100 divisions, the X axis has 99 inner lines. The Y divisions are still 0 and add
    // none, so the total counts the X lines alone.
    axes.XDivisions = 2000000000;
    EXPECT_EQ(Layout(axes).Grid.size(), 99u);
}

TEST_F(XYGraph, ZeroLinesOnlyInsideTheLimits)
{
    Graph.SetChannelId(kRpm);
    Graph.SetSecondChannelId(kRpm);
    TXYGraph::Axes axes;
    // The standard limits start at 0, so zero lies on the edge of the plot, where the frame
    // already is, and gets no line.
    TXYGraph::Geometry g = Layout(axes);
    EXPECT_FALSE(g.XZeroPixel);
    EXPECT_FALSE(g.YZeroPixel);
    axes.XMin = -50;
    axes.XMax = 50;
    axes.YMin = -50;
    axes.YMax = 50;
    g = Layout(axes);
    // Zero is halfway in both directions: 51 + 109.5 rounds to 161, and 94 - 34 = 60.
    EXPECT_EQ(g.XZeroPixel, 161);
    EXPECT_EQ(g.YZeroPixel, 60);
}

TEST_F(XYGraph, CaptionsNameXFirstAndTheDialogProposesYFirst)
{
    EXPECT_EQ(Graph.GetCaption(), "X-Y Graph - Channels not defined");
    Graph.SetChannelId(kRpm);
    // One channel is not enough for a name; the caption waits until X is chosen as well.
    EXPECT_EQ(Graph.GetCaption(), "X-Y Graph - Channels not defined");
    Graph.SetSecondChannelId(kSpeed);
    EXPECT_EQ(Graph.GetCaption(), "Vehicle Speed vs. Engine Speed");
    TFormXYGraphOptions dialog(&Graph, nullptr, nullptr);
    EXPECT_EQ(dialog.EditLabel->text(), "Vehicle Speed vs. Engine Speed");
    EXPECT_EQ(dialog.EditChannelX->text(), "Vehicle Speed");
    EXPECT_EQ(dialog.EditChannelY->text(), "Engine Speed");
    EXPECT_EQ(dialog.EditXMinValue->text(), "0 km/h");
    EXPECT_EQ(dialog.EditYMaxValue->text(), "100");
    dialog.show();
    ScriptedDialogs dialogs;
    // The handler must be queued before the click on the select button, since that click runs the
    // picker and returns only when it has closed.
    dialogs.Then([](QDialog& picker) {
        auto& select = dynamic_cast<TFormChannelSelect&>(picker);
        select.ChannelSelect->SelectChannel(kThrottle, -1, false);
        select.ButtonOk->click();
        return select.result();
    });
    dialog.ButtonSelectChannelY->click();
    // Choosing a channel rewrites the proposed label, now with Y in front. The Y limits are also
    // proposed anew, in the format of the new channel.
    EXPECT_EQ(dialog.EditLabel->text(), "Throttle Position vs. Vehicle Speed");
    EXPECT_EQ(dialog.EditYMinValue->text(), "0.0");
    EXPECT_EQ(dialog.EditYMaxValue->text(), "100.0");
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Graph.GetChannelId(), kThrottle);
    // Limits are stored as raw values. The throttle has one decimal, so 100.0 becomes 1000.
    EXPECT_EQ(Graph.GetYMaxValue(), 1000);
    EXPECT_EQ(Graph.GetCaption(), "Throttle Position vs. Vehicle Speed");
    Shoot(dialog, "xy_graph_options.png");
}

TEST_F(XYGraph, AWideYLabelMayReachPastTheLeftEdge)
{
    Graph.SetChannelId(kSpeed);
    Graph.SetSecondChannelId(kRpm);
    TXYGraph::Axes axes;
    axes.YMin = -30000;
    const TTextMeasure m = PlainMeasure();
    const TXYGraph::Geometry g = Layout(axes);
    EXPECT_EQ(g.YMinLabel, "-30000 km/h");
    // The left margin is worked out from the X labels alone and is still 21 + 5 x 6 = 51, however
    // long the Y label is.
    EXPECT_EQ(g.Left, 51);
    // A Y label ends one average character left of the plot, so this is where its text would
    // begin; below 0 means outside the gauge.
    EXPECT_LT(g.Left - m.AveCharWidth - m.WidthOf(g.YMinLabel), 0);
}

TEST_F(XYGraph, TheDialogNeedsAnXChannelAndRisingLimits)
{
    Graph.SetChannelId(kRpm);
    {
        TFormXYGraphOptions dialog(&Graph, nullptr, nullptr);
        dialog.show();
        // The other page is brought to the front first, to show that the refusal switches back to
        // the page with the missing channel.
        dialog.PageControl1->setCurrentWidget(dialog.TabSheetOptions);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        dialog.ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, "You should select an X axis channel to proceed.");
        EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheetChannel);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    Graph.SetSecondChannelId(kSpeed);
    TFormXYGraphOptions dialog(&Graph, nullptr, nullptr);
    dialog.show();
    // A limit may be typed with or without its unit. Both entries read as 80, and equal limits are
    // refused because the range would be empty.
    dialog.EditXMinValue->setText(QStringLiteral("80"));
    dialog.EditXMaxValue->setText(QStringLiteral("80 km/h"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, "The maximum x value must be greater than the minimum x value.");
    // The refused entry is selected as a whole, so typing replaces it.
    EXPECT_EQ(dialog.EditXMinValue->selectedText(), dialog.EditXMinValue->text());
    dialog.EditXMaxValue->setText(QStringLiteral("200"));
    // From here each click finds the X limits in order and stops at the next fault: first the Y
    // limits, then the number of points. Every refused click needs its own queued answer.
    dialog.EditYMinValue->setText(QStringLiteral("5"));
    dialog.EditYMaxValue->setText(QStringLiteral("-5"));
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, "The maximum y value must be greater than the minimum y value.");
    dialog.EditYMinValue->setText(QStringLiteral("-5"));
    dialog.EditYMaxValue->setText(QStringLiteral("5"));
    dialog.EditRetainedPoints->setText(QStringLiteral("101"));
    prompts.Then(IDOK);
    dialog.ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.contains("the number of old points to show")) << prompts.Last().Text.toStdString();
    dialog.EditRetainedPoints->setText(QStringLiteral("25"));
    dialog.CheckBoxXShowZeroLine->setChecked(true);
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The values reach the graph only now, on the accepted click.
    EXPECT_EQ(Graph.GetXMinValue(), 80);
    EXPECT_EQ(Graph.GetXMaxValue(), 200);
    EXPECT_EQ(Graph.GetYMinValue(), -5);
    EXPECT_EQ(Graph.GetRetainedPoints(), 25u);
    EXPECT_TRUE(Graph.GetXShowZeroLine());
}

TEST_F(XYGraph, TheLatestPointIsFilledAndTheTrailOutlinedInBlack)
{
    QWidget window;
    window.resize(400, 200);
    window.show();
    auto* graph = new TXYGraph(&window, nullptr);
    graph->setGeometry(0, 0, 280, 120);
    graph->SetChannelId(kRpm);
    graph->SetSecondChannelId(kRpm);
    graph->SetPointColor(clBlue);
    graph->SetYShowZeroLine(true);
    graph->show();
    graph->SetValue(0, 30, 20);
    graph->SetValue(0, 60, 70);
    // The first paint builds the geometry that the mapping below needs; the image to examine comes
    // from the second.
    Render(*graph);
    const TXYGraph::Geometry& g = graph->CurrentGeometry();
    const QImage image = Render(*graph);
    const std::optional<QPoint> latest = TXYGraph::MapPoint(g, graph->CurrentAxes(), {70, 60});
    const std::optional<QPoint> old = TXYGraph::MapPoint(g, graph->CurrentAxes(), {20, 30});
    ASSERT_TRUE(latest && old);
    EXPECT_EQ(image.pixel(*latest), ColorToQColor(clBlue).rgb());
    // An old point is only an outline: background white in the middle, black 3 pixels to the left
    // on its edge.
    EXPECT_EQ(image.pixel(*old), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(old->x() - 3, old->y()), qRgb(0, 0, 0));
    Shoot(*graph, "xy_graph_trail.png");

    // Limits that do not rise leave the frame and the texts, without points.
    graph->SetXMaxValue(-10);
    const QImage flat = Render(*graph);
    EXPECT_NE(flat.pixel(*latest), ColorToQColor(clBlue).rgb());
}

TEST_F(XYGraph, OverThePlotBothAxesZoomAndPanAndThePointsReadOutAndSave)
{
    QWidget window;
    // The window is much larger than the gauge, which leaves room to drag it about and to try
    // other widths later.
    window.resize(2000, 1600);
    window.show();
    auto* gauge = new TXYGraph(&window, nullptr);
    gauge->setGeometry(0, 0, 400, 300);
    // A fixed font keeps the label widths, and with them the number of labels that fit, the same
    // between runs.
    gauge->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    gauge->SetChannelId(kRpm);
    gauge->SetSecondChannelId(kRpm);
    gauge->SetXShowZeroLine(true);
    gauge->SetPointColor(clBlue);
    gauge->SetXMinValue(-50);
    gauge->show();
    // The pairs are written as X, Y, but SetValue wants Y before X.
    for (const auto& [x, y] : {std::pair {20, 30}, {40, 45}, {70, 60}})
        gauge->SetValue(0, y, x);
    const QImage atHome = Render(*gauge);
    CGraphInteraction& graph = gauge->Graph();
    EXPECT_EQ(graph.Home(), (GraphRange {-50, 100, 0, 100}));
    // Round values between the gauge's own limits, none on them.
    {
        const QFontMetrics metrics(gauge->font());
        const TXYGraph::Geometry& home = gauge->CurrentGeometry();
        // The box that the gauge's own \"-50\" label takes up below the plot. The axis labels must
        // keep clear of it.
        const QRect xMin(home.Left, home.Bottom + metrics.height() / 2, metrics.horizontalAdvance("-50"),
                         metrics.height());
        const auto labels = graph.AxisLabels(metrics);
        EXPECT_GE(labels.size(), 4u);
        for (const GraphLabel& label : labels)
            EXPECT_FALSE(label.Box.intersects(xMin)) << label.Text.toStdString();
    }
    kvrtest::ExpectDragMovesTheGaugeUntilZoomed(gauge, graph);
    kvrtest::ExpectZoomPanAndReset(graph);

    // Zoomed about the latest point it stays put and the others move off.
    const TXYGraph::Geometry& g = gauge->CurrentGeometry();
    // CurrentAxes gives the gauge's own limits and ViewAxes the zoomed ones, so this pixel is
    // where the point stands before zooming.
    const QPoint latest = *TXYGraph::MapPoint(g, gauge->CurrentAxes(), {70, 60});
    // A quarter of 150 is 37.5 and a quarter of 100 is 25. About the point (70, 60) that leaves
    // roughly 40 to 77.5 across and 45 to 70 upwards, so (20, 30) is outside both ways. The bounds
    // of 40 and 27 below leave room for rounding to whole limits.
    graph.ZoomAt(latest, 0.25, GraphZoomAxis::X);
    graph.ZoomAt(latest, 0.25, GraphZoomAxis::Y);
    const QImage zoomed = Render(*gauge);
    const TXYGraph::Axes view = gauge->ViewAxes();
    EXPECT_LE(view.XMax - view.XMin, 40);
    EXPECT_LE(view.YMax - view.YMin, 27);
    const std::optional<QPoint> moved = TXYGraph::MapPoint(g, view, {70, 60});
    ASSERT_TRUE(moved);
    // The view takes whole raw limits: the point moves by less than a raw step.
    const int step = (g.Right - g.Left) / (view.XMax - view.XMin) + (g.Bottom - g.Top) / (view.YMax - view.YMin);
    EXPECT_LE((*moved - latest).manhattanLength(), step + 2);
    EXPECT_EQ(zoomed.pixel(*moved), ColorToQColor(clBlue).rgb());
    EXPECT_FALSE(TXYGraph::MapPoint(g, view, {20, 30})) << "the oldest point is out of the view";
    EXPECT_NE(zoomed, atHome);
    const auto labels = graph.AxisLabels(QFontMetrics(gauge->font()));
    kvrtest::ExpectLabelsApart(labels, gauge->rect());
    EXPECT_GE(labels.size(), 4u);

    // A drag outside the plot still moves the gauge; over it, it pans.
    const QRect bounds = gauge->geometry();
    kvrtest::SendMouse(gauge, QEvent::MouseButtonPress, QPointF(latest), Qt::LeftButton);
    kvrtest::SendMouse(gauge, QEvent::MouseMove, QPointF(latest) + QPointF(15, 0), Qt::LeftButton);
    kvrtest::SendMouse(gauge, QEvent::MouseButtonRelease, QPointF(latest) + QPointF(15, 0), Qt::NoButton);
    EXPECT_EQ(gauge->geometry(), bounds);
    EXPECT_LT(graph.View().XMin, view.XMin) << "dragged right, smaller values come in";

    // The cursor is 2 pixels off in both directions and must still read the values of the nearby
    // point, not those under the cursor.
    EXPECT_EQ(graph.CursorText(QPointF(graph.ToPixelX(70) + 2, graph.ToPixelY(60) - 2)), QStringLiteral("70, 60"));
    kvrtest::ExpectCsvMatchesSeries(graph, {"Engine Speed", "Engine Speed"}, "xy_graph.csv");
    kvrtest::ExpectImagesSaved(graph, "xy_graph_export");
    // The callback resizes the gauge and paints it at once, because the ticks follow the geometry
    // of the latest paint.
    kvrtest::ExpectTicksApartAtWidths(graph, [&](int w) {
        gauge->setGeometry(0, 0, w, w * 3 / 4);
        Render(*gauge);
    });
    Shoot(*gauge, "xy_graph_zoomed.png");
    graph.Reset();
    Render(*gauge);
    // After the reset the view falls back to the gauge's own minimum, with the pan and the zoom
    // both gone.
    EXPECT_EQ(gauge->ViewAxes().XMin, -50);
    EXPECT_FALSE(graph.AxisLabels(QFontMetrics(gauge->font())).empty());
}

} // namespace
