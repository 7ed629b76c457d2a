/*
 * Measures fonts and works out the geometry of round gauge faces. Both MeasureOf overloads fill
 * the same set of metrics, one from a painter and one from bare font metrics, so layout code need
 * not know which it was given. LayOutRoundFace turns a text height and a client size into boxes, a
 * centre and a radius; PolarPoint places points around such a centre, and DrawNeedle uses it for
 * the tip.
 */
#include "telemetry/gauges/gauge_face_items.h"

#include "foundation/canvas_helpers.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/gauge_painter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

int TTextMeasure::WidthOf(const std::string& text) const
{
    // Calling an empty std::function would throw, so a measure without a Width function answers 0.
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
    // The lambda holds its own copy of the metrics, so the measure stays usable after the painter
    // is gone.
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

TRoundFace LayOutRoundFace(int textHeight, int width, int height, bool captionLineUsed, int radiusInset)
{
    TRoundFace face;
    const int th = textHeight;
    face.TextHeight = th;
    face.CaptionBox = QRect(5, 5, width - 10, th);
    // With th = 16 the face starts at 5 + 16 + 8 = 29; without a caption line it starts at 10.
    const int top = captionLineUsed ? 5 + th + th / 2 : 10;
    face.Face = QRect(10, top, width - 20, height - 10 - top);
    face.CentreX = face.Face.left() + face.Face.width() / 2;
    face.CentreY = face.Face.top() + face.Face.height() / 2;
    face.Radius = std::min(face.Face.width(), face.Face.height()) / 2 - radiusInset;
    return face;
}

QPoint PolarPoint(int centreX, int centreY, double radius, double angle)
{
    // The sine is subtracted because pixel rows grow downward: angle 0 points right and pi/2
    // points up.
    return QPoint(static_cast<int>(std::trunc(centreX + radius * std::cos(angle))),
                  static_cast<int>(std::trunc(centreY - radius * std::sin(angle))));
}

void DrawNeedle(TGaugeCanvas& canvas, int centreX, int centreY, int radius, double angle, const QColor& colour)
{
    canvas.SetPen(colour);
    canvas.SetBrush(colour);
    // (sin, cos) is at right angles to the needle's direction on screen, (cos, -sin). Radius 60 at
    // angle 0 gives sx = 0 and sy = 4, a base from 4 pixels below the centre to 4 above.
    const double sx = radius * std::sin(angle) / 15.0;
    const double sy = radius * std::cos(angle) / 15.0;
    const QPoint centre(centreX, centreY);
    const QPoint side1(static_cast<int>(std::trunc(centreX + sx)), static_cast<int>(std::trunc(centreY + sy)));
    const QPoint side2(static_cast<int>(std::trunc(centreX - sx)), static_cast<int>(std::trunc(centreY - sy)));
    canvas.Polygon({centre, side1, PolarPoint(centreX, centreY, radius, angle), side2, centre});
}
