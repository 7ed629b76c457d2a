#include "telemetry/gauges/gauge_face_items.h"

#include "foundation/canvas_helpers.h"
#include "platform/ansi_text.h"

#include <QPainter>

int TTextMeasure::WidthOf(const std::string& text) const
{
    return Width ? Width(AnsiToUnicode(text)) : 0;
}

TTextMeasure MeasureOf(const QPainter& canvas)
{
    TTextMeasure measure;
    measure.Height = GetTextHeight(canvas);
    measure.Overhang = GetTextOverhang(canvas);
    measure.MaxCharWidth = GetMaxCharWidth(canvas);
    measure.AveCharWidth = GetAveCharWidth(canvas);
    const QFontMetrics metrics = canvas.fontMetrics();
    measure.Width = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    return measure;
}

TTextMeasure MeasureOf(const QFontMetrics& metrics)
{
    TTextMeasure measure;
    measure.Height = metrics.height();
    measure.Overhang = 0;
    measure.MaxCharWidth = metrics.maxWidth();
    measure.AveCharWidth = metrics.averageCharWidth();
    measure.Width = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    return measure;
}
