#pragma once

#include "app/controls/quarn_label.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <vector>

class QImage;

// The off-screen picture every gauge draws into before its picture goes to
// the screen in one copy. One for the whole process; it only grows.
namespace GaugeBitmap {
// The picture's largest width and height.
inline constexpr int kMaxSide = 8192;
// Null while no gauge lives.
QImage* Get();
// Makes an empty picture when there is none.
void Create();
void Free();
// At least this wide and this high (up to kMaxSide) from now on.
void Grow(int width, int height);
} // namespace GaugeBitmap

// A canvas as the gauges draw with it: a font with its own colour, a pen, a
// brush, a background mode for text, and shapes after the system's drawing
// rules.
// Rectangles are boxes whose right and bottom edges lie just outside what is
// drawn (QRect(left, top, right - left, bottom - top)). Drawing is aliased.
class TGaugeCanvas {
public:
    explicit TGaugeCanvas(QPaintDevice& device);
    TGaugeCanvas(const TGaugeCanvas&) = delete;
    TGaugeCanvas& operator=(const TGaugeCanvas&) = delete;

    QPainter& Painter() { return m_painter; }

    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }
    QFontMetrics FontMetrics() const { return QFontMetrics(m_font, m_painter.device()); }
    void SetFontColor(const QColor& color) { m_fontColor = color; }
    QColor FontColor() const { return m_fontColor; }

    // Style Qt::NoPen is a clear pen.
    void SetPen(const QColor& color, int width = 1, Qt::PenStyle style = Qt::SolidLine);
    void SetPenColor(const QColor& color);
    void SetPenStyle(Qt::PenStyle style);
    QColor PenColor() const { return m_penColor; }
    // Style Qt::NoBrush is a clear brush.
    void SetBrush(const QColor& color, Qt::BrushStyle style = Qt::SolidPattern);
    void SetBrushColor(const QColor& color);
    void SetBrushStyle(Qt::BrushStyle style);
    QColor BrushColor() const { return m_brushColor; }
    Qt::BrushStyle BrushStyle() const { return m_brushStyle; }
    // Transparent: text leaves the background of its cell as it was.
    void SetTransparent(bool transparent);

    // Fills the whole box with the brush, without the pen.
    void FillRect(const QRect& box);
    // Outlined with the pen inside the box and filled with the brush; with a
    // clear pen the fill is one pixel smaller on the right and at the bottom.
    void Rectangle(const QRect& box);
    void Ellipse(const QRect& box);
    // From the radial through start counter-clockwise to the radial through
    // end; equal radials give the whole ellipse.
    void Pie(const QRect& box, const QPoint& start, const QPoint& end);
    void Arc(const QRect& box, const QPoint& start, const QPoint& end);
    void Polygon(const std::vector<QPoint>& points);
    void Polyline(const std::vector<QPoint>& points);
    // counts[i] points of the points make the i-th line.
    void PolyPolyline(const std::vector<QPoint>& points, const std::vector<int>& counts);
    void Line(const QPoint& from, const QPoint& to);
    // As the system draws a line to a point: the point itself is left out.
    void LineExcludingEnd(const QPoint& from, const QPoint& to);
    // The box's one-pixel edge in the brush colour.
    void FrameRect(const QRect& box);

    // The text in the box after the DT_ flags (alignment, single line, no
    // prefix, end ellipsis), in the font colour; the text's cell is filled
    // with the brush unless the canvas is transparent or the brush clear.
    // Returns the height of the text drawn.
    int DrawText(const QRect& box, const QString& text, std::int32_t flags);
    // The text with its top left corner at the point.
    void TextOut(const QPoint& at, const QString& text);
    QSize TextExtent(const QString& text) const;
    int TextWidth(const QString& text) const { return TextExtent(text).width(); }

    // The etched edge just inside the box.
    void DrawEdgeEtched(const QRect& box);
    // The dotted focus rectangle, inverted into what is below it.
    void DrawFocusRect(const QRect& box);

    void SetClipRegion(const QRegion& region);
    void ClearClip();

private:
    void ApplyPen();
    void ApplyBrush();

    QPainter m_painter;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    QColor m_penColor = Qt::black;
    int m_penWidth = 1;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    QColor m_brushColor = Qt::white;
    Qt::BrushStyle m_brushStyle = Qt::SolidPattern;
    bool m_transparent = false;
};

// The region of the ellipse inside the box.
QRegion EllipticRegion(const QRect& box);
// The text as a single line of at most the width, cut with an ellipsis at its end.
QString EndEllipsisText(const QFontMetrics& metrics, const QString& text, int width);
