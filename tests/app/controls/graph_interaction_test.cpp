/*
 * Tests the tick and value text functions, then zooming, panning, the cursor text, data export and
 * axis labels of CGraphInteraction. PlainGraph is a minimal host window: it supplies axes, series,
 * a home range and the plot rectangle, and draws with the graph's own pixel conversion. Tests send
 * wheel, mouse and key events to that window or call the graph directly, then read back the view,
 * the text or the clipboard. The plot rectangle comes from the host's resize event, so the window
 * has to be shown before positions mean anything.
 */
#include "app/controls/graph_interaction.h"

#include "app/controls/graph_ticks.h"
#include "tests/support/graph_checks.h"
#include "tests/support/scripted_prompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using graph_ticks::ChooseTicks;
using graph_ticks::NiceStep;
using graph_ticks::StepDecimals;
using graph_ticks::ValueText;

// NiceStep gives the smallest step of the 1, 2, 5 series that is not below the wanted one: 2.5 is
// above 2 and so gives 5. The quotient 0.3 / 3 carries a rounding error and must still give 0.1,
// not 0.2.
TEST(GraphTicks, StepsAreOneTwoOrFiveTimesAPowerOfTen)
{
    const struct {
        double least;
        double step;
    } cases[] = {{0.7, 1}, {1, 1}, {1.01, 2}, {2.5, 5}, {5, 5}, {6, 10}, {0.03, 0.05},
                 {0.3 / 3, 0.1}, {120, 200}, {4500, 5000}, {1e-7, 1e-7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NiceStep(c.least), c.step) << c.least;
    EXPECT_DOUBLE_EQ(graph_ticks::NextStep(2), 5);
    EXPECT_DOUBLE_EQ(graph_ticks::NextStep(5), 10);
    EXPECT_EQ(StepDecimals(5), 0);
    EXPECT_EQ(StepDecimals(0.5), 1);
    EXPECT_EQ(StepDecimals(0.02), 2);
    // A value that rounds to zero loses its minus sign. -1.25 is exact in binary, so it is a true
    // half and shows the rounding direction.
    EXPECT_EQ(ValueText(-0.0001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(ValueText(-1.25, 1), QStringLiteral("-1.3")) << "halves away from zero";
}

TEST(GraphTicks, ValueBytesAreTheValueText)
{
    // Exact halves, values that round to zero, a negative zero, the largest
    // and far past it, and values of every size at every decimal count.
    std::vector<double> values {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -1.25, 1.125, 0.15, -0.004, 0.0049999, 999.9995,
                                1e15 - 0.5, 1e15, -3e20, 1e300, 5e-324, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 random(133);
    for (int i = 0; i < 4000; ++i) {
        const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-6, 14)(random));
        const double value = std::uniform_real_distribution<double>(-1, 1)(random) * magnitude;
        values.push_back(value);
        // The same size cut to a few binary places: many exact halves.
        values.push_back(std::ldexp(std::round(std::ldexp(value, 6)), -6));
    }
    for (const double value : values) {
        // ASSERT stops at the first difference; 8020 values at 16 decimal counts could otherwise
        // report over a hundred thousand failures.
        for (int decimals = 0; decimals <= 15; ++decimals) {
            std::string bytes;
            graph_ticks::AppendValueText(bytes, value, decimals);
            ASSERT_EQ(QString::fromStdString(bytes), ValueText(value, decimals)) << value << " to " << decimals;
        }
    }
}

TEST(GraphTicks, TicksAreRoundAndTheirLabelsFitBetweenThem)
{
    // A made-up font of 7 pixels a character, so the result does not depend on installed fonts.
    const auto width = [](const QString& text) { return 7 * static_cast<int>(text.size()); };
    const struct {
        double low, high, pixels;
    } cases[] = {{0, 100, 300}, {0, 100, 1920}, {-3.7, 12.2, 300}, {1000, 9000, 120},
                 {0.001, 0.0013, 800}, {-1e6, 1e6, 300}, {20, 21, 40}};
    for (const auto& c : cases) {
        const auto ticks = ChooseTicks(c.low, c.high, c.pixels, width, 4);
        ASSERT_GE(ticks.size(), 1u) << c.low << ".." << c.high << " in " << c.pixels;
        // A single tick has no spacing; the step stays 0 and the checks that need one are skipped.
        const double step = ticks.size() > 1 ? ticks[1].Value - ticks[0].Value : 0;
        if (ticks.size() > 1) {
            // A step that NiceStep leaves unchanged is itself a 1, 2 or 5 step. The tolerance is
            // relative because the steps differ by many powers of ten.
            EXPECT_NEAR(NiceStep(step), step, step * 1e-9);
        }
        int widest = 0;
        for (const auto& tick : ticks) {
            EXPECT_GE(tick.Value, c.low - 1e-9);
            EXPECT_LE(tick.Value, c.high + 1e-9);
            widest = std::max(widest, width(tick.Text));
        }
        if (ticks.size() > 1) {
            // Turns the step into pixels. For 0 to 100 in 300 pixels, a step of 10 gives 30
            // pixels, enough for "100" at 21 plus the gap of 4; a step of 5 would give only 15.
            EXPECT_GE(step * c.pixels / (c.high - c.low), widest + 4);
        }
    }
    // An empty range or a plot without width has no usable scale, so no ticks come back.
    EXPECT_TRUE(ChooseTicks(5, 5, 300, width, 4).empty());
    EXPECT_TRUE(ChooseTicks(0, 1, 0, width, 4).empty());
}

// A bare graph as a window would draw it: its series as lines in the view.
class PlainGraph : public QWidget {
public:
    PlainGraph() : graph(new CGraphInteraction(this))
    {
        // The pixel size is pinned because label widths decide which axis values fit.
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        setFont(f);
        // Each axis or series is given as name, unit and number of decimals.
        graph->SetAxes({QStringLiteral("Time"), QStringLiteral("[s]"), 1}, {});
        graph->SetSeries({{{QStringLiteral("Speed"), QStringLiteral("[km/h]"), 1}, {{0, 10}, {1, 20.25}, {2, 15}}},
                          {{QStringLiteral("RPM"), QString(), 0}, {{0, 3000}, {1.5, 4000}}}});
        graph->SetHome({0, 2, 0, 5000});
        resize(400, 300);
    }
    // Keeps 50 pixels free on the left, 20 on top, 20 on the right and 40 below: a 400 by 300
    // window gets a plot of 330 by 240.
    void resizeEvent(QResizeEvent*) override { graph->SetPlot(QRectF(50, 20, width() - 70, height() - 60)); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Starting at the second point skips empty series without computing size() - 1, which
        // would wrap around for an unsigned zero.
        for (const auto& series : graph->Series())
            for (std::size_t i = 1; i < series.Points.size(); ++i)
                painter.drawLine(QPointF(graph->ToPixelX(series.Points[i - 1].x()), graph->ToPixelY(series.Points[i - 1].y())),
                                 QPointF(graph->ToPixelX(series.Points[i].x()), graph->ToPixelY(series.Points[i].y())));
    }
    CGraphInteraction* graph;
};

class GraphInteractionTest : public ::testing::Test {
protected:
    // Qt holds back the resize event of a hidden widget until it is shown, so the plot rectangle
    // is set from here on.
    GraphInteractionTest() { window.show(); }
    PlainGraph window;
    // Declared after window, since it refers to an object that window's constructor creates.
    CGraphInteraction& graph = *window.graph;
};

TEST_F(GraphInteractionTest, ZoomsPansAndGoesHome)
{
    kvrtest::ExpectZoomPanAndReset(graph);
}

TEST_F(GraphInteractionTest, ZoomStopsShortOfNothingAndOfEverything)
{
    const QPointF middle = graph.Plot().center();
    for (int i = 0; i < 200; ++i)
        kvrtest::SendWheel(&window, middle, 1);
    const double narrow = graph.View().XMax - graph.View().XMin;
    EXPECT_GT(narrow, 0);
    // The home range is 2 wide, so the view must stay wider than a millionth, half a millionth of
    // home.
    EXPECT_GT(narrow, 2e-6 * 0.5);
    // Twice as many steps out as in, so the view passes home and runs into the outer limit, which
    // must stay below a million times the home width.
    for (int i = 0; i < 400; ++i)
        kvrtest::SendWheel(&window, middle, -1);
    EXPECT_LT(graph.View().XMax - graph.View().XMin, 2e6);
}

TEST_F(GraphInteractionTest, AFixedTimeAxisZoomsAndPansOnlyInValue)
{
    graph.FixedX = true;
    graph.WheelAxis = GraphZoomAxis::Y;
    const GraphRange home = graph.View();
    const QPointF at = graph.Plot().center();
    // With Ctrl held the wheel must leave the whole view alone, the values included.
    kvrtest::SendWheel(&window, at, 1, Qt::ControlModifier);
    EXPECT_EQ(graph.View(), home);
    kvrtest::SendWheel(&window, at, 1);
    EXPECT_EQ(graph.View().XMin, home.XMin);
    EXPECT_LT(graph.View().YMax - graph.View().YMin, home.YMax - home.YMin);
    graph.PanBy({30, 30});
    EXPECT_EQ(graph.View().XMax, home.XMax);
    // While zoomed in value a scrolling graph's time moves on, its values stay.
    const GraphRange zoomed = graph.View();
    graph.SetHome({1, 3, 0, 5000});
    EXPECT_EQ(graph.View(), (GraphRange {1, 3, zoomed.YMin, zoomed.YMax}));
    // Reset goes to the home set last, 1 to 3, and not to the one in force when the zoom began.
    graph.Reset();
    EXPECT_EQ(graph.View(), (GraphRange {1, 3, 0, 5000}));
    graph.SetHome({2, 4, 0, 5000});
    EXPECT_EQ(graph.View().XMin, 2) << "at home the view moves along";
}

TEST_F(GraphInteractionTest, CursorReadsTheNearestPointWithItsSeriesName)
{
    // A few pixels off the point still reads the point's own values, not those under the mouse.
    // 20.25 is an exact half and shows as 20.3. RPM has no unit, so its text ends with the number.
    const QPointF nearSpeed(graph.ToPixelX(1) + 3, graph.ToPixelY(20.25) - 2);
    EXPECT_EQ(graph.CursorText(nearSpeed), QStringLiteral("Speed: 1.0 [s], 20.3 [km/h]"));
    const QPointF nearRpm(graph.ToPixelX(1.5), graph.ToPixelY(4000) + 4);
    EXPECT_EQ(graph.CursorText(nearRpm), QStringLiteral("RPM: 1.5 [s], 4000"));
    EXPECT_EQ(graph.CursorText(QPointF(2, 2)), QString()) << "outside the plot";

    kvrtest::SendMouse(&window, QEvent::MouseMove, nearRpm, Qt::NoButton);
    EXPECT_EQ(graph.CursorText(), QStringLiteral("RPM: 1.5 [s], 4000"));
    // Leaving the window has to clear the text that the mouse move stored.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&window, &leave);
    EXPECT_EQ(graph.CursorText(), QString());

    // The only point lies near the lower left corner, far from the centre, and is still found.
    graph.SetSeries({{{QStringLiteral("Speed"), QStringLiteral("[km/h]"), 1}, {{0, 10}}}});
    EXPECT_EQ(graph.CursorText(graph.Plot().center()), QStringLiteral("0.0 [s], 10.0 [km/h]")) << "one series, no name";
}

TEST_F(GraphInteractionTest, DataHasAColumnPerSeriesAndKeepsEqualInputs)
{
    // Rows are sorted by x and keep the given order where x repeats, so 0.50 comes before 0.25.
    // B's single value at 1 goes into the first of those rows. The name with a comma is quoted
    // only when the comma is the separator.
    graph.SetSeries({{{QStringLiteral("Out, A"), QStringLiteral("[V]"), 2}, {{1, 0.5}, {0, 1}, {1, 0.25}}},
                     {{QStringLiteral("B"), QString(), 0}, {{1, 7}, {2, 8}}}});
    EXPECT_EQ(graph.DataText(QLatin1Char(',')), QStringLiteral("Time [s],\"Out, A [V]\",B\n"
                                                               "0.0,1.00,\n"
                                                               "1.0,0.50,7\n"
                                                               "1.0,0.25,\n"
                                                               "2.0,,8\n"));
    kvrtest::SendKey(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), graph.DataText(QLatin1Char('\t')));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Time [s]\tOut, A [V]\tB\n")));
}

TEST_F(GraphInteractionTest, DataMergesSeriesOfTheirOwnXsInOrder)
{
    // Series out of order, at x's of their own and shared, with repeated x's,
    // a negative zero, halves to round and values that round to zero.
    graph.SetAxes({QStringLiteral("Time"), QStringLiteral("[s]"), 3}, {});
    // Both zeros share one row. At x 2 series A has two values and B three, so three rows are
    // written and A's cell in the last is blank. 1.125 rounds to 1.13 and -1.5 to -2, while -0.004
    // loses its sign. Quotes within a name are doubled, and the empty series still gets its
    // column.
    graph.SetSeries({{{QStringLiteral("A"), QString(), 2}, {{2, 1.125}, {0.5, -0.004}, {2, -2.5}, {-1, 3}, {0.0, -0.0}}},
                     {{QStringLiteral("B"), QStringLiteral("[V]"), 0}, {{-0.0, 0.5}, {3, -1.5}, {2, 7}, {2, 8}, {2, 9}}},
                     {{QStringLiteral("C \"x\""), QString(), 1}, {{0.5, 1e6}, {1.0005, 0.05}, {-1, -0.25}}},
                     {{QStringLiteral("Empty"), QString(), 2}, {}}});
    EXPECT_EQ(graph.DataText(QLatin1Char(',')).toStdString(), "Time [s],A,B [V],\"C \"\"x\"\"\",Empty\n"
                                                          "-1.000,3.00,,-0.3,\n"
                                                          "0.000,0.00,1,,\n"
                                                          "0.500,0.00,,1000000.0,\n"
                                                          "1.000,,,0.1,\n"
                                                          "2.000,1.13,7,,\n"
                                                          "2.000,-2.50,8,,\n"
                                                          "2.000,,9,,\n"
                                                          "3.000,,-2,,\n");
}

TEST_F(GraphInteractionTest, ExportsReadBackAndTheMenuOffersThem)
{
    QStringList texts;
    for (QAction* action : graph.Menu()->actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList {"Copy Image", "Save Image...", "Save Data..."}));
    kvrtest::ExpectCsvMatchesSeries(graph, {"Time [s]", "Speed [km/h]", "RPM"}, "plain_graph.csv");
    kvrtest::ExpectImagesSaved(graph, "plain_graph");
    // Index 0 is Copy Image, by the order compared above. The sizes agree only at a device pixel
    // ratio of 1, as the image is measured in device pixels and the window in logical ones.
    graph.Menu()->actions().at(0)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), window.size());
}

TEST_F(GraphInteractionTest, AFileThatCannotBeWrittenIsTold)
{
    kvrtest::ScriptedSaveFiles files;
    // The first path answers the data question; the empty one stands for a cancelled image
    // question.
    files.Paths = {QStringLiteral("/nonexistent-folder/graph.csv"), QString()};
    kvrtest::ScriptedPrompts prompts;
    // One answer is enough: the failed write asks once and the cancelled save must not ask at all.
    prompts.Then(IDOK);
    graph.SaveDataAs(files);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("/nonexistent-folder/graph.csv")));
    graph.SaveImageAs(files);
    EXPECT_EQ(prompts.Asked().size(), 1u) << "a cancelled question saves nothing and tells nothing";
}

TEST_F(GraphInteractionTest, AxisValuesLeaveKeptOutAreasAndEachOtherFree)
{
    // Each resize gives the graph a new plot rectangle through resizeEvent, so the labels are laid
    // out anew.
    kvrtest::ExpectTicksApartAtWidths(graph, [this](int w) { window.resize(w, w * 3 / 4); });
    const auto all = graph.AxisLabels(QFontMetrics(window.font()));
    ASSERT_FALSE(all.empty());
    // Blocks the place of a label known to be there; afterwards no label may touch that box.
    graph.SetKeepOut({all.front().Box});
    for (const GraphLabel& label : graph.AxisLabels(QFontMetrics(window.font())))
        EXPECT_FALSE(label.Box.intersects(all.front().Box));
    // The first flag is for the horizontal axis and the second for the vertical, so only vertical
    // labels may remain.
    graph.SetAxisValues(false, true);
    for (const GraphLabel& label : graph.AxisLabels(QFontMetrics(window.font())))
        EXPECT_EQ(label.Axis, Qt::Vertical);
}

} // namespace
