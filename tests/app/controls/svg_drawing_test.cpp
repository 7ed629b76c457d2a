/*
 * Holds the SVG writer to the output of the generator, byte for byte. AppendSvgNumber is compared
 * with the text a QTextStream writes for the same value. Written then sends one paint function
 * through WriteSvgDrawing and WriteSvgDrawingThroughGenerator on equal pages, and the two files
 * must match. The last two tests go through CGraphInteraction, which takes the page and its title
 * from a widget. Wave supplies the long polylines.
 */
#include "app/controls/svg_drawing.h"

#include "app/controls/graph_interaction.h"
#include "app/controls/svg_number.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives the expected text. A stream with default settings writes six significant digits, so
// 8045.625 comes out as 8045.63.
QString StreamText(double value)
{
    QString text;
    QTextStream(&text) << value;
    return text;
}

// Exact halves at the seventh digit (rounded away from zero by the
// stream, to even by the shortest digits), values next to them, negative
// zero, carries into a new digit, both sides of the fixed/exponent
// switch, below the normal range, and not numbers.
TEST(SvgNumber, IsWhatTheGeneratorsStreamWrites)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 123456.5, -123456.5, 1234565, 8045.625,
                                  -8045.625, 8045.6250000000009, 0.1234565, 999999.5, 9999995, 999999.4,
                                  99999.95, 1e-4, 9.999995e-5, 1e-5, 1e5, 1e6, 999999, 1e15, 1e21, 1e22,
                                  1.7976931348623157e308, -1.7976931348623157e308, 1e-300, DBL_MIN,
                                  DBL_MIN / 3, 5e-324, -5e-324, kInf, -kInf,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN(), -8.76543e+307, 8.76543e+307};
    // The fixed seed repeats the same 30000 times 4 values on each run, so a failure can be
    // reproduced.
    std::mt19937_64 random(20261231);
    for (int i = 0; i < 30000; ++i) {
        // Pixels of a drawing, the same cut to binary places (many exact
        // halves), any bits at all, and any size.
        const double pixel = std::uniform_real_distribution<double>(-3000, 3000)(random);
        values.push_back(pixel);
        // Rounds to a multiple of 1/256: 10.3 times 256 is 2636.8, rounded to 2637, and divided
        // again gives 10.30078125.
        values.push_back(std::ldexp(std::round(std::ldexp(pixel, 8)), -8));
        std::uint64_t bits = random();
        double any = 0;
        // Copying the bytes reads the bits as a double without breaking the aliasing rules;
        // infinities and NaNs can come out.
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        // One draw a statement, so that every compiler draws the same values.
        const int exponent = static_cast<int>(random() % 400) - 200;
        // The exponent runs from -200 to 199, so the sizes spread far beyond those of pixels.
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), exponent));
    }
    for (const double value : values) {
        std::string text;
        AppendSvgNumber(text, value);
        // Hexadecimal shows the exact value, where neighbours such as 8045.625 and
        // 8045.6250000000009 would look the same in a short decimal form.
        ASSERT_EQ(QString::fromStdString(text), StreamText(value)) << std::hexfloat << value;
    }
}

using Paint = std::function<void(QPainter&)>;

// Runs one writer into memory on a fixed page. Both sides of a comparison get the same size,
// resolution and title, so a difference comes from the writer. ok may be null when the caller does
// not need the result.
QByteArray Written(const std::function<bool(QIODevice*, const SvgPage&, const Paint&)>& write, const Paint& paint,
                   bool* ok = nullptr)
{
    SvgPage page;
    page.Size = QSize(640, 480);
    page.ViewBox = QRect(0, 0, 640, 480);
    page.Resolution = 96;
    page.Title = QStringLiteral("Graph of speed");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool written = write(&buffer, page, paint);
    if (ok != nullptr)
        *ok = written;
    return buffer.data();
}

// Spreads count points over a width of 640, with y staying within 200 of 240, and shifts both by
// offset. Point 200 of Wave(400, 1) has x = 200 * 640 / 400 + 1 = 321.
std::vector<QPointF> Wave(int count, double offset)
{
    std::vector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.emplace_back(i * 640.0 / count + offset, 240 - 200 * std::sin(i * 0.01) + offset);
    return points;
}

struct DrawingCase {
    std::string name;
    // Runs once for each writer, so it must draw the same both times and keep no state between
    // runs.
    Paint paint;
};

// Whatever is drawn, the file is the generator's own, byte for byte: long
// polylines whatever their pen, transform and values, among the shapes,
// texts and pictures a graph draws, and a drawing that holds the stand-in
// the long ones are written through.
TEST(SvgDrawing, IsTheGeneratorsByteForByte)
{
    const std::vector<DrawingCase> cases = {
        {"nothing drawn", [](QPainter&) {}},
        {"one long polyline",
         [](QPainter& painter) {
             const auto points = Wave(5000, 0);
             painter.drawPolyline(points.data(), static_cast<int>(points.size()));
         }},
        {"long polylines of awkward values under other pens and transforms",
         [](QPainter& painter) {
             std::vector<QPointF> points = Wave(300, 0.375);
             // The replaced points put negative zero, exact halves, non-finite numbers and
             // exponent forms into a long polyline, where the number test alone would not reach.
             points[3] = QPointF(-0.0, 0.0);
             points[4] = QPointF(8045.625, -123456.5);
             points[5] = QPointF(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity());
             points[6] = QPointF(5e-324, -1e300);
             points[7] = QPointF(1e-5, 999999.5);
             QPen cosmetic(QColor(200, 10, 10, 128));
             cosmetic.setCosmetic(true);
             painter.setPen(cosmetic);
             painter.drawPolyline(points.data(), static_cast<int>(points.size()));
             // The first polyline was drawn untransformed; the next one is moved and stretched. A
             // point 10, 10 lands at 10 * 1.5 + 10.5 = 25.5 and 10 * 0.5 - 3.25 = 1.75.
             painter.translate(10.5, -3.25);
             painter.scale(1.5, 0.5);
             QPen dashed(Qt::blue, 2.5, Qt::DashLine);
             painter.setPen(dashed);
             const auto second = Wave(1000, -7.125);
             painter.drawPolyline(second.data(), static_cast<int>(second.size()));
         }},
        {"shapes, texts, pictures, short and integer polylines around long ones",
         [](QPainter& painter) {
             painter.fillRect(QRect(0, 0, 640, 480), Qt::white);
             painter.setBrush(QColor(0, 128, 0));
             painter.drawRect(QRectF(10.5, 20.25, 100, 50));
             painter.drawEllipse(QRectF(200, 200, 40, 30));
             QPainterPath path;
             path.moveTo(1, 2);
             path.cubicTo(10, 20, 30, 40, 50.5, 60.25);
             painter.drawPath(path);
             const QPointF triangle[3] = {{1, 1}, {30, 2}, {15, 40}};
             painter.drawPolygon(triangle, 3);
             painter.setBrush(Qt::NoBrush);
             const auto points = Wave(400, 1);
             painter.drawPolyline(points.data(), static_cast<int>(points.size()));
             painter.drawPolyline(points.data(), 10);
             std::vector<QPoint> whole;
             for (const QPointF& p : Wave(600, 2))
                 whole.push_back(p.toPoint());
             // Whole points take the QPoint overload of drawPolyline, a separate way into the
             // painter.
             painter.drawPolyline(whole.data(), static_cast<int>(whole.size()));
             QFont font(QStringLiteral("DejaVu Sans"));
             font.setPixelSize(12);
             painter.setFont(font);
             // The < and & have to be escaped in the file, or the XML reader below would report an
             // error.
             painter.drawText(QPointF(20, 400), QStringLiteral("Speed [km/h] <&>"));
             QImage image(4, 3, QImage::Format_ARGB32);
             image.fill(Qt::red);
             painter.drawImage(QRectF(300, 300, 8, 6), image);
             painter.drawLine(QLineF(0, 0, 640, 480));
             painter.setOpacity(0.5);
             painter.drawPolyline(points.data(), static_cast<int>(points.size()));
         }},
        {"a short polyline through the stand-in's own points among long ones",
         [](QPainter& painter) {
             const auto points = Wave(500, 0);
             painter.drawPolyline(points.data(), static_cast<int>(points.size()));
             const QPointF standIn[2] = {QPointF(-8.76543e+307, 8.76543e+307), QPointF(8.76543e+307, -8.76543e+307)};
             painter.drawPolyline(standIn, 2);
             painter.drawPolyline(points.data(), static_cast<int>(points.size()));
         }},
    };
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        const QByteArray ours = Written(WriteSvgDrawing, c.paint, &ok);
        EXPECT_TRUE(ok);
        const QByteArray generators = Written(WriteSvgDrawingThroughGenerator, c.paint);
        // Two empty results would compare equal, so the generator's must hold something first.
        ASSERT_FALSE(generators.isEmpty());
        EXPECT_EQ(ours.size(), generators.size());
        // Compared as a bool, so a failure does not print both files; the sizes above give the
        // first hint.
        EXPECT_TRUE(ours == generators);
        QXmlStreamReader xml(ours);
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }
}

TEST(SvgDrawing, ADeviceThatTakesNothingIsFalse)
{
    QBuffer closed;
    // The device is open, but for reading only, so writes to it fail.
    closed.open(QIODevice::ReadOnly);
    SvgPage page;
    page.Size = QSize(10, 10);
    page.ViewBox = QRect(0, 0, 10, 10);
    const auto points = Wave(1000, 0);
    EXPECT_FALSE(WriteSvgDrawing(&closed, page, [&](QPainter& painter) {
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }));
}

// The graph's SVG of a long series is the generator's drawing of the same
// painting, the screen's axis values with it.
TEST(SvgDrawing, AGraphsPictureIsTheGeneratorsOfTheScreen)
{
    QWidget target;
    target.resize(500, 300);
    target.setWindowTitle(QStringLiteral("Speed"));
    CGraphInteraction graph(&target);
    graph.SetAxes({QStringLiteral("Time"), QStringLiteral("[s]"), 3}, {});
    graph.SetPlot(QRectF(40, 10, 440, 260));
    graph.SetHome({0, 5, 0, 300});
    const std::vector<QPointF> pixels = Wave(2000, 0);
    // The size is ignored, so the direct call below and the one made for Svg paint the same
    // points.
    graph.Render = [&](QPainter& painter, const QSize&) {
        painter.drawPolyline(pixels.data(), static_cast<int>(pixels.size()));
    };
    SvgPage page;
    page.Resolution = target.logicalDpiX();
    page.Size = target.size();
    page.ViewBox = QRect(QPoint(0, 0), target.size());
    // This title has no character that XML needs escaped, so it can go to the generator as it is;
    // the next test covers one that has.
    page.Title = target.windowTitle();
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteSvgDrawingThroughGenerator(&expected, page, [&](QPainter& painter) {
        graph.Render(painter, target.size());
        // The overlay follows the curve, as the order of elements in the file depends on the order
        // of painting.
        graph.PaintOverlay(painter, false);
    }));
    EXPECT_TRUE(graph.Svg() == expected.data());
    // Guards against two pictures that match because both lack the axis texts.
    EXPECT_TRUE(graph.Svg().contains("<text"));
}

// The generator writes the title as it is given: the graph's window title
// goes in as XML text, so that the file stays well formed and reads back.
TEST(SvgDrawing, AGraphsTitleIsWrittenAsText)
{
    QWidget target;
    target.resize(200, 100);
    const QString title = QStringLiteral("Speed & <RPM> \"lap 3\"");
    target.setWindowTitle(title);
    // Render is left unset here, so Svg has to produce a file without a curve to paint.
    CGraphInteraction graph(&target);
    graph.SetPlot(QRectF(20, 10, 160, 70));
    QXmlStreamReader xml(graph.Svg());
    QString read;
    while (!xml.atEnd()) {
        // readElementText has to be called on the start tag. It turns the escapes back into
        // characters, so the result can be compared with the raw title; without a title element,
        // read stays empty and the comparison fails.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("title"))
            read = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(read, title);
}

} // namespace
