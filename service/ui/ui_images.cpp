/*
 * Paints the icons and the logo in code instead of loading image files. LoadServiceIcon picks a
 * paint function by number, and Icon runs it through Draw once for each requested size. The paint
 * functions place their shapes as fractions of the side length, so the same function serves 16 and
 * 48 pixels. LoadLogoBitmap stands apart: it paints one opaque picture of fixed size whose
 * background is the key colour, and leaves the masking to its caller.
 */
#include "service/ui/ui_images.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace qrn {

namespace {

using Painter = std::function<void(QPainter&, double size)>;

QPixmap Draw(int size, const Painter& paint)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared first; whatever the shape does not
    // cover stays see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size);
    return pixmap;
}

void Triangle(QPainter& painter, double s)
{
    QPainterPath path;
    path.moveTo(s / 2, s * 0.06);
    path.lineTo(s * 0.96, s * 0.92);
    path.lineTo(s * 0.04, s * 0.92);
    path.closeSubpath();
    // The outline grows with the icon but is at least 1 wide: 16 / 16 = 1 at 16 pixels, 48 / 16 =
    // 3 at 48.
    painter.setPen(QPen(QColor(0x8a, 0x62, 0x00), std::max(1.0, s / 16)));
    painter.setBrush(QColor(0xf5, 0xc2, 0x11));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s / 2, s * 0.36), QPointF(s / 2, s * 0.62));
    // The round cap turns this point into a dot as wide as the stroke above it.
    painter.drawPoint(QPointF(s / 2, s * 0.78));
}

// The inset of 0.06 leaves room for the outline: at 16 pixels the circle runs from 0.96 to 15.04,
// and half of the 1-wide pen still fits outside it.
void Disc(QPainter& painter, double s, const QColor& colour)
{
    painter.setPen(QPen(colour.darker(140), std::max(1.0, s / 16)));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
}

void Information(QPainter& painter, double s)
{
    Disc(painter, s, QColor(0x2a, 0x6f, 0xd0));
    painter.setPen(QPen(Qt::white, std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap));
    painter.drawPoint(QPointF(s / 2, s * 0.3));
    painter.drawLine(QPointF(s / 2, s * 0.48), QPointF(s / 2, s * 0.74));
}

void Error(QPainter& painter, double s)
{
    Disc(painter, s, QColor(0xd0, 0x2a, 0x2a));
    painter.setPen(QPen(Qt::white, std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
    painter.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
}

// A device's case, in the colour of its kind.
void Case(QPainter& painter, double s, const QColor& colour)
{
    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(s * 0.06, s * 0.19, s * 0.88, s * 0.62), s * 0.1, s * 0.1);
}

void Device(QPainter& painter, double s)
{
    Case(painter, s, QColor(0x9a, 0x9a, 0x9a));
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.drawLine(QPointF(s * 0.25, s * 0.5), QPointF(s * 0.75, s * 0.5));
}

void Logger(QPainter& painter, double s)
{
    Case(painter, s, QColor(0x2f, 0x7d, 0x3a));
    painter.setPen(QPen(QColor(0xd8, 0xf5, 0xd0), std::max(1.0, s / 14)));
    const QPointF trace[] = {{s * 0.18, s * 0.62}, {s * 0.36, s * 0.42}, {s * 0.52, s * 0.56},
                             {s * 0.68, s * 0.32}, {s * 0.84, s * 0.44}};
    // The 5 is the number of points in trace and has to change with it.
    painter.drawPolyline(trace, 5);
}

void Dash(QPainter& painter, double s)
{
    Case(painter, s, QColor(0x33, 0x33, 0x44));
    painter.setPen(QPen(QColor(0xff, 0x8c, 0x1a), std::max(1.0, s / 12)));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // arc starts at 30 degrees and spans 120, so it ends at 150 and covers the top of the circle.
    painter.drawArc(QRectF(s * 0.26, s * 0.3, s * 0.48, s * 0.48), 30 * 16, 120 * 16);
    painter.drawLine(QPointF(s / 2, s * 0.56), QPointF(s * 0.64, s * 0.38));
}

void Expander(QPainter& painter, double s)
{
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    for (double x : {0.25, 0.45, 0.65}) {
        painter.drawLine(QPointF(s * x + 0.5, s * 0.06), QPointF(s * x + 0.5, s * 0.2));
        painter.drawLine(QPointF(s * x + 0.5, s * 0.8), QPointF(s * x + 0.5, s * 0.94));
    }
    // Drawn after the pins, because they overlap it slightly: the upper ones end at 0.2 while the
    // case starts at 0.19, so the case covers their inner ends.
    Case(painter, s, QColor(0x6b, 0x4f, 0x9e));
}

void Display(QPainter& painter, double s)
{
    Case(painter, s, QColor(0x22, 0x22, 0x22));
    // Without this the rectangle would get the outline pen that Case left set.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4c, 0xc8, 0xf0));
    painter.drawRect(QRectF(s * 0.18, s * 0.3, s * 0.64, s * 0.4));
}

// Each size is painted afresh, not scaled from one pixmap, so the minimum pen widths take effect
// at that size.
QIcon Icon(const Painter& paint, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(Draw(size, paint));
    return icon;
}

} // namespace

QIcon LoadServiceIcon(int id)
{
    switch (id) {
    case 1001:
        return Icon(Triangle, {16, 24, 32, 48});
    case 1002:
        return Icon(Information, {16});
    case 1003:
        return Icon(Triangle, {16});
    case 1004:
        return Icon(Error, {16});
    case 1005:
        return Icon(Device, {16});
    case 1006:
        return Icon(Logger, {16});
    case 1007:
        return Icon(Dash, {16});
    case 1008:
        return Icon(Expander, {16});
    case 1009:
        return Icon(Display, {16});
    default:
        return QIcon();
    }
}

QImage LoadLogoBitmap()
{
    // This format keeps no alpha, which is why transparency is marked by a colour.
    QImage logo(89, 28, QImage::Format_RGB32);
    logo.fill(QColor::fromRgb(kLogoTransparentColour));
    QPainter painter(&logo);
    // No smoothing: every pixel is either the key colour or the picture's.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Smoothed letter edges would blend blue with the key colour; such blends do not match the
    // mask and would remain as a fringe.
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    painter.drawEllipse(QRect(2, 4, 20, 20));
    // Painting the key colour over the middle makes a hole. Both circles are centred on (12, 14),
    // with diameters 20 and 10, so a ring 5 pixels wide is left.
    painter.setBrush(QColor::fromRgb(kLogoTransparentColour));
    painter.drawEllipse(QRect(7, 9, 10, 10));
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    painter.drawRect(QRect(15, 18, 8, 5));
    QFont font;
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(0x1f, 0x5f, 0xa8));
    // The text box starts at 26 and is 63 wide, so it ends at 89, the picture's right edge.
    painter.drawText(QRect(26, 0, 63, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("QUARN"));
    return logo;
}

} // namespace qrn
