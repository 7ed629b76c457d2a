#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QPainter;
class TGaugeCanvas;

// Precomputed drawing items of the gauge faces, in client pixels.

// A line from (X1, Y1) to (X2, Y2).
struct LineSegment {
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
    std::int32_t X2 = 0;
    std::int32_t Y2 = 0;
    bool operator==(const LineSegment&) const = default;
};

// An 8-bit text with its top left corner.
struct PlacedText {
    std::string Text;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const PlacedText&) const = default;
};

// The text metrics a face is laid out with: the canvas font's text height,
// overhang, maximum and average character widths and the width of a text.
struct TTextMeasure {
    int Height = 0;
    int Overhang = 0;
    int MaxCharWidth = 0;
    int AveCharWidth = 0;
    std::function<int(const QString&)> Width;

    int WidthOf(const std::string& text) const;
};

// The measures of a canvas's current font.
TTextMeasure MeasureOf(const QPainter& canvas);
// The measures of a font on the screen, for laying out without a canvas.
TTextMeasure MeasureOf(const QFontMetrics& metrics);

// The round faces of the dial and the compass: the caption line, the face
// below it with its centre and radius. Boxes are (left, top, right − left,
// bottom − top).
struct TRoundFace {
    int TextHeight = 0;
    QRect CaptionBox;
    QRect Face;
    int CentreX = 0;
    int CentreY = 0;
    int Radius = 0;
};
// The caption line (5, 5) to (width − 5, 5 + th); the face 10 pixels inside
// the client area, its top half a text height below the caption line when
// the line shows something; the radius half the face's smaller side less
// the inset.
TRoundFace LayOutRoundFace(int textHeight, int width, int height, bool captionLineUsed, int radiusInset);
// The point at the radius and the angle (radians, counter-clockwise from the
// x axis, y up) around the centre, each coordinate truncated toward zero.
QPoint PolarPoint(int centreX, int centreY, double radius, double angle);
// A needle from the centre toward the angle: a thin filled triangle whose
// base, 2·radius/15 wide, is centred on the centre.
void DrawNeedle(TGaugeCanvas& canvas, int centreX, int centreY, int radius, double angle, const QColor& colour);
