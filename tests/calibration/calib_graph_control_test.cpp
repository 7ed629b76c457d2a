/*
 * Renders the calibration graph into images and judges it by counting pixels of exact colours,
 * with the expected plot edges worked out from the image size and the font height. A second
 * fixture shows the widget and drives its interaction object: zoom, pan, the pointer readout, the
 * exports and the axis labels. Both share one control and one set of options; the options reach
 * the control only through SetOptions, which Render calls each time.
 */
#include "calibration/editors/calib_graph_control.h"

#include "app/controls/graph_interaction.h"
#include "tests/support/graph_checks.h"
#include "tests/support/test_support.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Three clearly different colours keep the counts apart. The alpha byte must be ff, because that
// is what QImage::pixel returns for an RGB32 image.
constexpr QRgb Back = 0xff000000;
constexpr QRgb Line = 0xffff0000;
constexpr QRgb Grid = 0xff00ff00;

class CalibGraphTest : public ::testing::Test {
protected:
    CalibGraphTest()
    {
        // A fixed pixel size keeps the plot's margins, which are multiples of the text height,
        // independent of the desktop's font settings.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        graph.setFont(font);
        options.LineWidth = 1;
        options.ShowMarkers = false;
        options.MarkerRadius = 3;
        options.ShowGrid = false;
        options.LineColor = QColorToColor(QColor::fromRgb(Line));
        options.GridColor = QColorToColor(QColor::fromRgb(Grid));
        options.BackColor = QColorToColor(QColor::fromRgb(Back));
    }

    // Applies the current options first, so a test can change them between two renderings. The
    // white fill differs from all three test colours, so an area the control leaves unpainted does
    // not count as background.
    QImage Render(int w = 240, int h = 200)
    {
        graph.SetOptions(options);
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        graph.Paint(painter, w, h);
        return image;
    }

    // Both ends of the area are included, as QRect defines them, so a width of 1 checks a single
    // column. The area must lie inside the image.
    int Count(const QImage& image, QRgb colour, QRect area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    }

    int TextHeight() const { return QFontMetrics(graph.font()).height(); }

    CCalibGraphControl graph;
    GraphOptions options;
};

TEST_F(CalibGraphTest, NoPointsShowsOnlyTheMessageAtTwentyTwenty)
{
    graph.SetAxisTexts("[bar]", "[psi]", "Pressure");
    const QImage image = Render();
    const QFontMetrics metrics(graph.font());
    const QRect text(20, 20, metrics.horizontalAdvance("No points to graph."), metrics.height());
    // The text's area less its background pixels is the number of pixels the text has touched.
    EXPECT_GT(text.width() * text.height() - Count(image, Back, text), 20);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            outside += !text.contains(x, y) && image.pixel(x, y) != Back;
    EXPECT_EQ(outside, 0);
}

TEST_F(CalibGraphTest, SinglePointLandsOnTheRightAndBottomEdges)
{
    options.ShowGrid = true;
    graph.SetPoints({{5.0, 7.0}});
    const int w = 240, h = 200, th = TextHeight();
    const QImage image = Render(w, h);
    // The plot keeps a twelfth of the width free on both sides and two text heights above and
    // below. At width 240 it runs from 20 to 220.
    const int left = w / 12, right = w * 11 / 12, top = 2 * th, bottom = h - 2 * th;
    // The vertical grid line and the frame's right side sit on the right edge.
    EXPECT_GT(Count(image, Grid, QRect(right, top + 1, 1, bottom - top - 1)), (bottom - top) / 4);
    EXPECT_EQ(Count(image, Grid, QRect(right + 1, top, 1, bottom - top - 1)), 0);
    EXPECT_EQ(Count(image, Grid, QRect(right - 1, top, 1, bottom - top - 1)), 0);
    // The horizontal grid line lies on the bottom edge, nothing above it.
    EXPECT_GT(Count(image, Grid, QRect(left + 1, bottom, right - left - 1, 1)), 0);
    EXPECT_EQ(Count(image, Grid, QRect(left + 1, top, right - left - 1, bottom - top)), 0);
}

TEST_F(CalibGraphTest, PixelCoordinatesAreTruncated)
{
    options.ShowGrid = true;
    // Width 120: left 10, right 110; x 0..100 maps with scale 1 and offset 10,
    // so 50.9 falls on 60.9 and is drawn at 60.
    graph.SetPoints({{0, 0}, {50.9, 0.5}, {100, 1}});
    const int th = TextHeight();
    const QImage image = Render(120, 200);
    const QRect column60(60, 2 * th + 1, 1, 200 - 4 * th - 1);
    const QRect column61(61, 2 * th + 1, 1, 200 - 4 * th - 1);
    // Rounding 60.9 would put the line on column 61. The two pixels allowed there leave room for a
    // horizontal grid line crossing the column.
    EXPECT_GT(Count(image, Grid, column60), column60.height() / 4);
    EXPECT_LE(Count(image, Grid, column61), 2);
}

TEST_F(CalibGraphTest, PointsAreSortedByInputKeepingTheOrderOfEqualInputs)
{
    // Input 2 comes with 21 before 20, so a sort that also compared the outputs would fail here.
    graph.SetPoints({{3, 30}, {1, 10}, {2, 21}, {1, 11}, {2, 20}});
    const std::vector<std::pair<double, double>> expected{{1, 10}, {1, 11}, {2, 21}, {2, 20}, {3, 30}};
    ASSERT_EQ(graph.Points().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(graph.Points()[i].x, expected[i].first) << i;
        EXPECT_EQ(graph.Points()[i].y, expected[i].second) << i;
    }
}

TEST_F(CalibGraphTest, WithoutGridAndMarkersOnlyTheBarePolylineIsDrawn)
{
    // Width 120, height 200: plot 10..110 across, 2·th..200−2·th down.
    graph.SetPoints({{100, 1}, {0, 0}, {50, 1}});
    const int th = TextHeight();
    const int top = 2 * th, bottom = 200 - 2 * th;
    const QImage image = Render(120, 200);

    QImage expected(120, 200, QImage::Format_RGB32);
    expected.fill(Back);
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.setPen(QPen(QColor::fromRgb(Line), 1));
        const QPoint line[] = {{10, bottom}, {60, top}, {110, top}};
        painter.drawPolyline(line, 3);
    }
    // The strip spans the full image width, so anything drawn beside the plot fails the comparison
    // too. The rows above and below it are left out.
    const QRect plot(0, top, 120, bottom - top + 1);
    EXPECT_EQ(image.copy(plot), expected.copy(plot));
    EXPECT_EQ(Count(image, Grid, image.rect()), 0);

    options.ShowMarkers = true;
    const QImage marked = Render(120, 200);
    EXPECT_NE(marked.copy(plot), expected.copy(plot));
    EXPECT_EQ(Count(marked, Grid, marked.rect()), 0);
}

TEST_F(CalibGraphTest, GridDrawsAFrameAndTheScreenshotIsReadable)
{
    options.ShowGrid = true;
    options.ShowMarkers = true;
    graph.SetAxisTexts("[V]", "[bar]", "Pressure");
    graph.SetPoints({{0, 0}, {1, 2}, {2, 3}, {5, 4}});
    const int th = TextHeight();
    const QImage image = Render(240, 200);
    const int left = 20, right = 220, top = 2 * th, bottom = 200 - 2 * th;
    // The frame's left side is solid: every pixel of it is grid coloured
    // except where the curve crosses.
    EXPECT_GE(Count(image, Grid, QRect(left, top + 4, 1, bottom - top - 8)), bottom - top - 12);
    EXPECT_GT(Count(image, Grid, QRect(right, top + 4, 1, bottom - top - 8)), 0);
    EXPECT_TRUE(image.save(kvrtest::ArtefactPath("calib_graph.png")));
}

// The graph on screen: values on its axes, zoom, pan, the readout and its
// exports, with the editor's units and decimals.
class ShownCalibGraphTest : public CalibGraphTest {
protected:
    ShownCalibGraphTest()
    {
        options.ShowGrid = true;
        // Set directly because the widget paints itself here, without going through Render.
        graph.SetOptions(options);
        graph.SetAxisTexts("[V]", "[bar]", "Pressure");
        graph.SetAxisDecimals(3, 1);
        graph.SetPoints({{0.5, 0}, {1.25, 2.5}, {2, 3}, {4.75, 4}});
        graph.resize(400, 300);
        graph.show();
    }
    // Refers into the control of the base class, which is constructed before this member and
    // outlives it.
    CGraphInteraction& interaction = graph.Interaction();
};

TEST_F(ShownCalibGraphTest, ZoomsAboutThePointerPansAndGoesBackToThePoints)
{
    // The home range is exactly the extent of the points, with no margin added.
    EXPECT_EQ(interaction.Home(), (GraphRange {0.5, 4.75, 0, 4}));
    kvrtest::ExpectZoomPanAndReset(interaction);
}

TEST_F(ShownCalibGraphTest, ZoomedDrawingMovesThePointsWithTheView)
{
    const QImage home = Render(400, 300);
    // Halving the x range 0.5 to 4.75 about its centre 2.625 leaves 1.5625 to 3.6875.
    interaction.ZoomAt(interaction.Plot().center(), 0.5, GraphZoomAxis::X);
    const QImage zoomed = Render(400, 300);
    EXPECT_NE(home, zoomed);
    // The frame's left side is at x = 0.5, now outside the view, so only the
    // first column of the clip margin may hold grid colour at the plot's left.
    const int left = 400 / 12, th = TextHeight();
    // 400 / 12 is 33, so columns 0 to 26 are checked.
    EXPECT_EQ(Count(zoomed, Grid, QRect(0, 2 * th, left - 6, 300 - 4 * th)), 0);
    interaction.Reset();
    EXPECT_EQ(Render(400, 300), home);
}

TEST_F(ShownCalibGraphTest, ReadsTheNearestPointInTheEditorsUnits)
{
    // Three pixels off the point in both directions: the text must still give the point's own
    // values, not those under the pointer.
    const QPointF near(interaction.ToPixelX(1.25) - 3, interaction.ToPixelY(2.5) + 3);
    EXPECT_EQ(interaction.CursorText(near), QStringLiteral("1.250 [V], 2.5 [bar]"));
    // The move event sets the position that CursorText() without an argument reports.
    kvrtest::SendMouse(&graph, QEvent::MouseMove, near, Qt::NoButton);
    EXPECT_EQ(interaction.CursorText(), QStringLiteral("1.250 [V], 2.5 [bar]"));
    // The readout is drawn on screen, over the graph, and left out of exports.
    const QImage shown = graph.grab().toImage();
    EXPECT_TRUE(shown.save(kvrtest::ArtefactPath("calib_graph_readout.png")));
    // Images of different formats compare as unequal, so both are brought to one format first;
    // otherwise the check would pass whatever they show.
    EXPECT_NE(shown.convertToFormat(QImage::Format_RGB32), interaction.Image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ShownCalibGraphTest, SavesThePointsAndThePicture)
{
    kvrtest::ExpectCsvMatchesSeries(interaction, {"Input [V]", "Pressure [bar]"}, "calib_graph.csv");
    kvrtest::ExpectImagesSaved(interaction, "calib_graph_export");
}

TEST_F(ShownCalibGraphTest, AxisValuesMissTheAxisTextsAndEachOther)
{
    kvrtest::ExpectTicksApartAtWidths(interaction, [this](int w) { graph.resize(w, w * 2 / 3); });
    const QFontMetrics metrics(graph.font());
    // The area of the title, one widest character from the left and half a line down.
    const QRect title(metrics.maxWidth(), metrics.height() / 2, metrics.horizontalAdvance("Pressure [bar]"),
                      metrics.height());
    // These labels belong to the size the width check above left the widget in.
    for (const GraphLabel& label : interaction.AxisLabels(metrics))
        EXPECT_FALSE(label.Box.intersects(title)) << label.Text.toStdString();
    graph.SetPoints({});
    EXPECT_TRUE(interaction.AxisLabels(metrics).empty()) << "no values without points";
}

} // namespace
