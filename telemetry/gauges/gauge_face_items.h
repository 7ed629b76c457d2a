#pragma once

#include <QFontMetrics>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QPainter;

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
