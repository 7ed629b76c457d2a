/*
 * Draws with QPainter under the conventions of the Windows drawing calls: boxes exclude their
 * right and bottom edges, text takes DT_ flags, and pen, brush and font are current state. The
 * canvas keeps its own copy of pen and brush, and the setters push it to the painter through
 * ApplyPen and ApplyBrush, so a colour survives while its style is switched off. GaugeBitmap holds
 * one shared image that only grows; Create must come before Grow, and Get returns null until then.
 */
#include "telemetry/gauges/gauge_painter.h"

#include "platform/colour.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

std::unique_ptr<QImage>& Bitmap()
{
    // One image for the whole process, held by this pointer; null before Create and after Free.
    static std::unique_ptr<QImage> bitmap;
    return bitmap;
}

// The box of Qt's outlined shapes: they reach one pixel past their rectangle,
// the system's stay inside the box.
QRect OutlineBox(const QRect& box)
{
    // A box 100 wide at 0 becomes a rectangle 99 wide, whose one-pixel outline covers columns 0 to
    // 99.
    return QRect(box.left(), box.top(), box.width() - 1, box.height() - 1);
}

// The angle in sixteenths of a degree at which Qt meets the radial through
// the point: Qt's angles on an ellipse are those of its unstretched circle.
int ShapeAngle(const QRect& box, const QPoint& point)
{
    // Floating-point geometry keeps the half pixel of the centre, which QRect::center() would
    // round away.
    const QRectF shape = OutlineBox(box);
    const QPointF centre = shape.center();
    // A box one pixel wide or high has a zero radius here; the lower bound avoids dividing by it.
    const double rx = std::max(shape.width() / 2.0, 0.5);
    const double ry = std::max(shape.height() / 2.0, 0.5);
    // Dividing by the radii undoes the stretch of the ellipse, and the y difference is reversed
    // because rows grow downward. A point straight above the centre gives 90 degrees, returned as
    // 1440.
    const double angle = std::atan2((centre.y() - point.y()) / ry, (point.x() - centre.x()) / rx);
    return static_cast<int>(std::lround(angle * 180.0 / std::numbers::pi * 16.0));
}

// Counter-clockwise from start to end, a full turn when they meet.
int SpanAngle(int start, int end)
{
    // The remainder keeps the sign of the difference: from 1440 to 0 it is -1440, and adding 5760
    // gives 4320, three quarters of a turn. Equal angles give 0, which becomes the full 5760.
    int span = (end - start) % (360 * 16);
    if (span <= 0)
        span += 360 * 16;
    return span;
}

int TextAlignment(std::int32_t flags)
{
    int alignment = Qt::AlignLeft;
    // DT_CENTER wins over DT_RIGHT when both are set.
    if (flags & DT_CENTER)
        alignment = Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        alignment = Qt::AlignRight;
    // Vertical centring and bottom alignment count only for a single line, and word wrap only
    // without DT_SINGLELINE.
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            alignment |= Qt::AlignVCenter;
        else if (flags & DT_BOTTOM)
            alignment |= Qt::AlignBottom;
        else
            alignment |= Qt::AlignTop;
        alignment |= Qt::TextSingleLine;
    } else {
        alignment |= Qt::AlignTop;
        if (flags & DT_WORDBREAK)
            alignment |= Qt::TextWordWrap;
    }
    // Without the no-prefix flag an ampersand marks the next character.
    alignment |= (flags & DT_NOPREFIX) ? Qt::TextDontClip : (Qt::TextShowMnemonic | Qt::TextDontClip);
    return alignment;
}

} // namespace

namespace GaugeBitmap {

QImage* Get()
{
    // The image stays owned here, and the pointer is good only until the next Free or a Grow that
    // replaces the image.
    return Bitmap().get();
}

void Create()
{
    // Starts as an empty 0 x 0 image, so the first Grow allocates the pixels; a second call keeps
    // the image there is.
    if (!Bitmap())
        Bitmap() = std::make_unique<QImage>();
}

void Free()
{
    Bitmap().reset();
}

void Grow(int width, int height)
{
    std::unique_ptr<QImage>& bitmap = Bitmap();
    if (!bitmap)
        return;
    // A layout may size a gauge far past any screen: the picture stops at
    // what a screen can show, and the gauge paints the part that fits.
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    // Both sides must fit, otherwise a new image is made.
    if (width <= bitmap->width() && height <= bitmap->height())
        return;
    // Taking the larger of each side means the image never shrinks: 300 x 200 asked for 200 x 400
    // becomes 300 x 400.
    auto grown = std::make_unique<QImage>(std::max(width, bitmap->width()), std::max(height, bitmap->height()),
                                          QImage::Format_RGB32);
    // When the allocation fails the old image stays in use, smaller than asked for.
    if (grown->isNull())
        return;
    // A new QImage has undefined pixels, so it is filled. The old contents are not carried over,
    // and the gauge has to paint again after growing.
    grown->fill(Qt::white);
    bitmap = std::move(grown);
}

} // namespace GaugeBitmap

// Painting on the device begins here, so the device must outlive the canvas.
TGaugeCanvas::TGaugeCanvas(QPaintDevice& device) : m_painter(&device)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Qt's opaque mode outlines shapes a pixel smaller; the text cells that
    // opaque mode fills are filled by DrawText and TextOut themselves.
    m_painter.setBackgroundMode(Qt::TransparentMode);
    // Puts the canvas's initial pen and brush in force; until then the painter has Qt's own
    // defaults.
    ApplyPen();
    ApplyBrush();
}

void TGaugeCanvas::SetFont(const QFont& font)
{
    m_font = font;
    m_painter.setFont(font);
}

void TGaugeCanvas::SetPen(const QColor& color, int width, Qt::PenStyle style)
{
    m_penColor = color;
    // Qt treats width 0 as a special cosmetic pen, so the width is kept at 1 or more.
    m_penWidth = std::max(width, 1);
    m_penStyle = style;
    ApplyPen();
}

void TGaugeCanvas::SetPenColor(const QColor& color)
{
    m_penColor = color;
    ApplyPen();
}

void TGaugeCanvas::SetPenStyle(Qt::PenStyle style)
{
    m_penStyle = style;
    ApplyPen();
}

void TGaugeCanvas::SetBrush(const QColor& color, Qt::BrushStyle style)
{
    m_brushColor = color;
    m_brushStyle = style;
    ApplyBrush();
}

void TGaugeCanvas::SetBrushColor(const QColor& color)
{
    m_brushColor = color;
    ApplyBrush();
}

void TGaugeCanvas::SetBrushStyle(Qt::BrushStyle style)
{
    m_brushStyle = style;
    ApplyBrush();
}

void TGaugeCanvas::SetTransparent(bool transparent)
{
    // No painter state changes; DrawText and TextOut read the flag when they fill behind the text.
    m_transparent = transparent;
}

void TGaugeCanvas::ApplyPen()
{
    if (m_penStyle == Qt::NoPen) {
        m_painter.setPen(Qt::NoPen);
        return;
    }
    // Square caps carry a wide line half its width past both ends, and mitred joins keep corners
    // sharp.
    QPen pen(m_penColor, m_penWidth, m_penStyle, Qt::SquareCap, Qt::MiterJoin);
    m_painter.setPen(pen);
}

void TGaugeCanvas::ApplyBrush()
{
    // Hatched brushes leave the gaps between their lines as they were.
    m_painter.setBrush(m_brushStyle == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(m_brushColor, m_brushStyle));
}

void TGaugeCanvas::FillRect(const QRect& box)
{
    // Fills with the current brush alone, without the pen outline that Rectangle adds.
    if (m_brushStyle == Qt::NoBrush || box.isEmpty())
        return;
    m_painter.fillRect(box, m_painter.brush());
}

void TGaugeCanvas::Rectangle(const QRect& box)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    m_painter.drawRect(OutlineBox(box));
}

void TGaugeCanvas::Ellipse(const QRect& box)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    m_painter.drawEllipse(OutlineBox(box));
}

void TGaugeCanvas::Pie(const QRect& box, const QPoint& start, const QPoint& end)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // The points need not lie on the ellipse, since only their direction from the centre counts.
    // The pie runs counter-clockwise from start to end.
    const int from = ShapeAngle(box, start);
    m_painter.drawPie(OutlineBox(box), from, SpanAngle(from, ShapeAngle(box, end)));
}

void TGaugeCanvas::Arc(const QRect& box, const QPoint& start, const QPoint& end)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const int from = ShapeAngle(box, start);
    m_painter.drawArc(OutlineBox(box), from, SpanAngle(from, ShapeAngle(box, end)));
}

void TGaugeCanvas::Polygon(const std::vector<QPoint>& points)
{
    if (points.size() < 2)
        return;
    // The outline is closed from the last point to the first, and areas enclosed an even number of
    // times stay unfilled.
    m_painter.drawPolygon(points.data(), static_cast<int>(points.size()), Qt::OddEvenFill);
}

void TGaugeCanvas::Polyline(const std::vector<QPoint>& points)
{
    if (points.size() < 2)
        return;
    m_painter.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void TGaugeCanvas::PolyPolyline(const std::vector<QPoint>& points, const std::vector<int>& counts)
{
    // Marks where the next line begins: counts {3, 2} draw points 0 to 2, then points 3 and 4.
    std::size_t first = 0;
    for (const int count : counts) {
        // A negative count, or one that runs past the points, ends the drawing; the lines before
        // it stay drawn.
        if (count < 0 || first + static_cast<std::size_t>(count) > points.size())
            return;
        if (count >= 2)
            m_painter.drawPolyline(points.data() + first, count);
        // Counts of 0 and 1 draw nothing but still use up their points.
        first += static_cast<std::size_t>(count);
    }
}

void TGaugeCanvas::Line(const QPoint& from, const QPoint& to)
{
    m_painter.drawLine(from, to);
}

void TGaugeCanvas::LineExcludingEnd(const QPoint& from, const QPoint& to)
{
    const QPoint travel = to - from;
    // The longer axis gives the number of pixel steps. From (0, 0) to (10, 4) there are 10, and
    // the last pixel is (9, 4), as 4 x 9 / 10 = 3.6 rounds to 4.
    const int steps = std::max(std::abs(travel.x()), std::abs(travel.y()));
    if (steps == 0)
        return;
    // One step leaves only the starting pixel.
    if (steps == 1) {
        m_painter.drawPoint(from);
        return;
    }
    // One step short along the longer axis.
    const QPoint last(from.x() + static_cast<int>(std::lround(travel.x() * (steps - 1) / double(steps))),
                      from.y() + static_cast<int>(std::lround(travel.y() * (steps - 1) / double(steps))));
    m_painter.drawLine(from, last);
}

void TGaugeCanvas::FrameRect(const QRect& box)
{
    if (box.width() <= 0 || box.height() <= 0 || m_brushStyle == Qt::NoBrush)
        return;
    const int l = box.left();
    const int t = box.top();
    const int w = box.width();
    const int h = box.height();
    // The frame takes the brush colour as plain one-pixel fills, so neither the pen nor a brush
    // pattern affects it.
    m_painter.fillRect(QRect(l, t, w, 1), m_brushColor);
    m_painter.fillRect(QRect(l, t + h - 1, w, 1), m_brushColor);
    m_painter.fillRect(QRect(l, t, 1, h), m_brushColor);
    m_painter.fillRect(QRect(l + w - 1, t, 1, h), m_brushColor);
}

int TGaugeCanvas::DrawText(const QRect& box, const QString& text, std::int32_t flags)
{
    const QFontMetrics metrics = FontMetrics();
    const bool singleLine = (flags & DT_SINGLELINE) != 0;
    // Shortened before measuring, so that the alignment and the background fit the text that is
    // really drawn.
    const QString shown = singleLine && (flags & DT_END_ELLIPSIS) ? EndEllipsisText(metrics, text, box.width()) : text;
    const int alignment = TextAlignment(flags);
    // Measured without clipping, so the height returned can exceed the box's.
    const QRect cell = m_painter.boundingRect(box, alignment, shown);
    if (!m_transparent && m_brushStyle != Qt::NoBrush && !shown.isEmpty())
        m_painter.fillRect(cell.intersected(box), m_brushColor);
    // Save and restore keep the text colour and the clip from leaking into later drawing. The clip
    // is intersected, so a region set by SetClipRegion still holds, and it is needed because the
    // TextDontClip flag lets text run over the box.
    m_painter.save();
    m_painter.setPen(m_fontColor);
    m_painter.setClipRect(box, Qt::IntersectClip);
    m_painter.drawText(box, alignment, shown);
    m_painter.restore();
    return cell.height();
}

void TGaugeCanvas::TextOut(const QPoint& at, const QString& text)
{
    const QSize extent = TextExtent(text);
    const QRect cell(at, extent);
    // Unlike DrawText there is no box to cut to, so the background covers the text's full extent.
    if (!m_transparent && m_brushStyle != Qt::NoBrush)
        m_painter.fillRect(cell, m_brushColor);
    m_painter.save();
    m_painter.setPen(m_fontColor);
    m_painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    m_painter.restore();
}

QSize TGaugeCanvas::TextExtent(const QString& text) const
{
    const QFontMetrics metrics = FontMetrics();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void TGaugeCanvas::DrawEdgeEtched(const QRect& box)
{
    // Two lines on each side need at least two pixels each way.
    if (box.width() < 2 || box.height() < 2)
        return;
    const QColor shadow = ColorToQColor(clBtnShadow);
    const QColor highlight = ColorToQColor(clBtnHighlight);
    const int l = box.left();
    const int t = box.top();
    // These edges lie just outside the box, so the last column is r - 1 and the last row b - 1.
    const int r = box.left() + box.width();
    const int b = box.top() + box.height();
    // Sunken outer line, raised inner line.
    m_painter.fillRect(QRect(l, t, r - l - 1, 1), shadow);
    m_painter.fillRect(QRect(l, t, 1, b - t - 1), shadow);
    // The highlight takes the full length and owns the top right and bottom left corner pixels,
    // which is why the shadow lines stop one pixel short. The inner pair repeats this with the
    // colours exchanged.
    m_painter.fillRect(QRect(l, b - 1, r - l, 1), highlight);
    m_painter.fillRect(QRect(r - 1, t, 1, b - t), highlight);
    m_painter.fillRect(QRect(l + 1, t + 1, r - l - 3, 1), highlight);
    m_painter.fillRect(QRect(l + 1, t + 1, 1, b - t - 3), highlight);
    m_painter.fillRect(QRect(l + 1, b - 2, r - l - 2, 1), shadow);
    m_painter.fillRect(QRect(r - 2, t + 1, 1, b - t - 2), shadow);
}

void TGaugeCanvas::DrawFocusRect(const QRect& box)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const int l = box.left();
    const int t = box.top();
    // Here the edges are the last column and row inside the box, unlike in DrawEdgeEtched.
    const int r = box.left() + box.width() - 1;
    const int b = box.top() + box.height() - 1;
    QPolygon dots;
    auto dot = [&](int x, int y) {
        // The pattern hangs on the sum of the coordinates, so the dots keep alternating around the
        // corners.
        if (((x + y) & 1) == 0)
            dots << QPoint(x, y);
    };
    for (int x = l; x <= r; ++x) {
        dot(x, t);
        // In a box one pixel high both rows are the same, and a dot drawn twice would cancel
        // itself under XOR. The test on r below does this for one pixel of width.
        if (b != t)
            dot(x, b);
    }
    // The corner pixels were already handled with the rows, so the columns leave them out.
    for (int y = t + 1; y < b; ++y) {
        dot(l, y);
        if (r != l)
            dot(r, y);
    }
    m_painter.save();
    // XOR with white inverts the colours below, so drawing the same box a second time removes it.
    m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter.setPen(QPen(Qt::white, 1));
    m_painter.drawPoints(dots);
    m_painter.restore();
}

void TGaugeCanvas::SetClipRegion(const QRegion& region)
{
    // Replaces the clip in force; it does not narrow it.
    m_painter.setClipRegion(region);
}

void TGaugeCanvas::ClearClip()
{
    m_painter.setClipping(false);
}

QRegion EllipticRegion(const QRect& box)
{
    return QRegion(box, QRegion::Ellipse);
}

QString EndEllipsisText(const QFontMetrics& metrics, const QString& text, int width)
{
    // A negative width, as from a box narrower than its margins, counts as 0.
    return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0), Qt::TextSingleLine);
}
