#include "foundation/canvas_helpers.h"

#include "platform/ansi_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

QFontMetrics MetricsOf(const QPainter& canvas)
{
    QPaintDevice* device = canvas.device();
    return device ? QFontMetrics(canvas.font(), device) : QFontMetrics(canvas.font());
}

int PointSizeOf(const QFont& font)
{
    if (font.pointSizeF() > 0)
        return static_cast<int>(std::lround(font.pointSizeF()));
    double dpi = 96.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return static_cast<int>(std::lround(font.pixelSize() * 72.0 / dpi));
}

} // namespace

int GetTextHeight(const QPainter& canvas)
{
    return MetricsOf(canvas).height();
}

int GetAveCharWidth(const QPainter& canvas)
{
    return MetricsOf(canvas).averageCharWidth();
}

int GetMaxCharWidth(const QPainter& canvas)
{
    return MetricsOf(canvas).maxWidth();
}

int GetTextOverhang(const QPainter&)
{
    return 0;
}

int TextWidthWithMargin(const QPainter& canvas, const QString& text, int margin)
{
    const int width = MetricsOf(canvas).horizontalAdvance(text);
    return width > 0 ? width + margin : width;
}

QRect InflateRectBy(const QRect& rect, int dx, int dy)
{
    return rect.adjusted(-dx, -dy, dx, dy);
}

QRect InflateRectEven(const QRect& rect, int d)
{
    return InflateRectBy(rect, d, d);
}

QRect OffsetRectBy(const QRect& rect, int dx, int dy)
{
    return rect.translated(dx, dy);
}

std::string FontToText(const QFont& font)
{
    std::string text = UnicodeToAnsi(font.family()) + ", " + std::to_string(PointSizeOf(font));
    std::string styles;
    const auto add = [&styles](bool set, const char* word) {
        if (!set)
            return;
        if (!styles.empty())
            styles += ' ';
        styles += word;
    };
    add(font.bold(), "bold");
    add(font.italic(), "italic");
    add(font.underline(), "underline");
    add(font.strikeOut(), "strikeout");
    if (!styles.empty())
        text += ", " + styles;
    return text;
}
