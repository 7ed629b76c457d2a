#include "telemetry/gauges/gauge_painter.h"

#include "app/controls/quarn_label.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr QRgb kPaper = 0xFFFFFFFF;
constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kFill = 0xFFFF0000;

// A white picture to draw on, with a black pen and a red brush.
class Canvas : public ::testing::Test {
protected:
    Canvas() { Picture.fill(Qt::white); }

    template <class Draw>
    void Paint(Draw&& draw)
    {
        TGaugeCanvas canvas(Picture);
        canvas.SetPen(QColor(kInk));
        canvas.SetBrush(QColor(kFill));
        draw(canvas);
    }
    QRgb At(int x, int y) const { return Picture.pixel(x, y); }
    // The point at the distance from the centre along the angle, in degrees
    // counter-clockwise from east as the screen shows it.
    static QPoint Along(const QPointF& centre, double degrees, double distance)
    {
        const double radians = degrees * std::numbers::pi / 180.0;
        return QPoint(static_cast<int>(std::lround(centre.x() + distance * std::cos(radians))),
                      static_cast<int>(std::lround(centre.y() - distance * std::sin(radians))));
    }

    QImage Picture{120, 80, QImage::Format_RGB32};
};

TEST_F(Canvas, ShapesStayInsideTheirBox)
{
    // The right and bottom edges of a box lie just outside what is drawn.
    Paint([](TGaugeCanvas& canvas) { canvas.Ellipse(QRect(10, 10, 40, 20)); });
    EXPECT_EQ(At(10, 20), kInk);
    EXPECT_EQ(At(49, 20), kInk);
    EXPECT_EQ(At(50, 20), kPaper);
    EXPECT_EQ(At(30, 10), kInk);
    EXPECT_EQ(At(30, 29), kInk);
    EXPECT_EQ(At(30, 30), kPaper);
    EXPECT_EQ(At(30, 20), kFill);
    EXPECT_EQ(At(11, 11), kPaper);

    Paint([](TGaugeCanvas& canvas) { canvas.Rectangle(QRect(60, 10, 30, 20)); });
    EXPECT_EQ(At(60, 10), kInk);
    EXPECT_EQ(At(89, 29), kInk);
    EXPECT_EQ(At(90, 29), kPaper);
    EXPECT_EQ(At(75, 20), kFill);

    // Without a pen the fill stops one pixel short on the right and at the bottom.
    Paint([](TGaugeCanvas& canvas) {
        canvas.SetPenStyle(Qt::NoPen);
        canvas.Rectangle(QRect(60, 40, 30, 20));
    });
    EXPECT_EQ(At(60, 40), kFill);
    EXPECT_EQ(At(88, 58), kFill);
    EXPECT_EQ(At(89, 50), kPaper);
    EXPECT_EQ(At(70, 59), kPaper);
}

TEST_F(Canvas, PiesRunCounterClockwiseBetweenTheirRadials)
{
    // From the radial through the east point to the one through the north
    // point: the upper right quarter.
    const QRect box(0, 0, 61, 61);
    Paint([&](TGaugeCanvas& canvas) { canvas.Pie(box, QPoint(60, 30), QPoint(30, 0)); });
    EXPECT_EQ(At(45, 15), kFill);
    EXPECT_EQ(At(15, 15), kPaper);
    EXPECT_EQ(At(15, 45), kPaper);
    EXPECT_EQ(At(45, 45), kPaper);

    // Swapped radials give the other three quarters.
    Picture.fill(Qt::white);
    Paint([&](TGaugeCanvas& canvas) { canvas.Pie(box, QPoint(30, 0), QPoint(60, 30)); });
    EXPECT_EQ(At(45, 15), kPaper);
    EXPECT_EQ(At(15, 15), kFill);
    EXPECT_EQ(At(15, 45), kFill);
    EXPECT_EQ(At(45, 45), kFill);

    // Equal radials: the whole ellipse.
    Picture.fill(Qt::white);
    Paint([&](TGaugeCanvas& canvas) { canvas.Pie(box, QPoint(60, 30), QPoint(60, 30)); });
    EXPECT_EQ(At(45, 15), kFill);
    EXPECT_EQ(At(15, 45), kFill);
}

TEST_F(Canvas, RadialsOnAWideEllipseGoThroughTheirPoints)
{
    // A radial through the box's top right corner rises at 26.6 degrees on
    // the screen, whatever the ellipse's proportions.
    const QRect box(0, 0, 101, 51);
    const QPointF centre(50, 25);
    Paint([&](TGaugeCanvas& canvas) { canvas.Pie(box, QPoint(100, 25), QPoint(100, 0)); });
    EXPECT_EQ(At(Along(centre, 20, 35).x(), Along(centre, 20, 35).y()), kFill);
    EXPECT_EQ(At(Along(centre, 5, 40).x(), Along(centre, 5, 40).y()), kFill);
    EXPECT_EQ(At(Along(centre, 35, 25).x(), Along(centre, 35, 25).y()), kPaper);

    // An arc follows the same radials and fills nothing.
    Picture.fill(Qt::white);
    Paint([&](TGaugeCanvas& canvas) { canvas.Arc(box, QPoint(100, 25), QPoint(50, 0)); });
    EXPECT_EQ(At(100, 25), kInk);
    EXPECT_EQ(At(50, 0), kInk);
    EXPECT_EQ(At(0, 25), kPaper);
    EXPECT_EQ(At(70, 15), kPaper);
}

TEST_F(Canvas, AnEllipticClipKeepsDrawingInsideTheEllipse)
{
    Paint([](TGaugeCanvas& canvas) {
        canvas.SetClipRegion(EllipticRegion(QRect(10, 10, 60, 40)));
        canvas.FillRect(QRect(0, 0, 120, 80));
        canvas.ClearClip();
    });
    EXPECT_EQ(At(40, 30), kFill);
    EXPECT_EQ(At(12, 30), kFill);
    EXPECT_EQ(At(69, 30), kFill);
    EXPECT_EQ(At(70, 30), kPaper);
    EXPECT_EQ(At(40, 50), kPaper);
    EXPECT_EQ(At(12, 12), kPaper);
    EXPECT_EQ(At(67, 47), kPaper);

    // Once cleared, drawing reaches everywhere again.
    Paint([](TGaugeCanvas& canvas) { canvas.FillRect(QRect(100, 60, 10, 10)); });
    EXPECT_EQ(At(105, 65), kFill);
}

TEST_F(Canvas, PolyPolylineDrawsEachLineApart)
{
    Paint([](TGaugeCanvas& canvas) {
        canvas.PolyPolyline({QPoint(10, 10), QPoint(50, 10), QPoint(60, 20), QPoint(100, 20)}, {2, 2});
    });
    EXPECT_EQ(At(30, 10), kInk);
    EXPECT_EQ(At(80, 20), kInk);
    // Nothing joins the end of one line to the start of the next.
    EXPECT_EQ(At(55, 15), kPaper);

    // Counts that run past the points draw nothing beyond them.
    Picture.fill(Qt::white);
    Paint([](TGaugeCanvas& canvas) { canvas.PolyPolyline({QPoint(10, 30), QPoint(50, 30)}, {2, 5}); });
    EXPECT_EQ(At(30, 30), kInk);
}

TEST_F(Canvas, TextKeepsItsAmpersandAndEndsInAnEllipsisWhenCut)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("A title much too long");
    const QString cut = EndEllipsisText(metrics, text, 60);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(cut), 60);
    EXPECT_EQ(EndEllipsisText(metrics, QStringLiteral("Fits"), 60), QStringLiteral("Fits"));

    // A right-aligned text ends at the box's right edge; the ampersand is a
    // character of its own without the prefix processing.
    int height = 0;
    Paint([&](TGaugeCanvas& canvas) {
        canvas.SetFont(font);
        canvas.SetFontColor(QColor(kInk));
        canvas.SetTransparent(true);
        height = canvas.DrawText(QRect(0, 0, 110, 30), QStringLiteral("R&D"),
                                 DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    });
    EXPECT_EQ(height, metrics.height());
    int rightmost = -1;
    int leftmost = Picture.width();
    for (int x = 0; x < Picture.width(); ++x) {
        for (int y = 0; y < 30; ++y) {
            if (qGray(At(x, y)) < 128) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
        }
    }
    EXPECT_LT(rightmost, 110);
    EXPECT_GE(rightmost, 110 - 3);
    EXPECT_LE(110 - leftmost, metrics.horizontalAdvance(QStringLiteral("R&D")) + 1);
    EXPECT_GT(110 - leftmost, metrics.horizontalAdvance(QStringLiteral("RD")));
}

TEST(GaugeBitmapTest, OnlyGrows)
{
    GaugeBitmap::Create();
    GaugeBitmap::Grow(200, 50);
    GaugeBitmap::Grow(100, 120);
    ASSERT_NE(GaugeBitmap::Get(), nullptr);
    EXPECT_EQ(GaugeBitmap::Get()->size(), QSize(200, 120));
    GaugeBitmap::Grow(10, 10);
    EXPECT_EQ(GaugeBitmap::Get()->size(), QSize(200, 120));
    // A gauge sized past any screen gets the largest picture, not all memory.
    GaugeBitmap::Grow(65535, 300);
    EXPECT_EQ(GaugeBitmap::Get()->size(), QSize(GaugeBitmap::kMaxSide, 300));
    GaugeBitmap::Free();
    EXPECT_EQ(GaugeBitmap::Get(), nullptr);
}

} // namespace
