#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;
class QPainter;

// The page of an SVG drawing, as the SVG generator takes it.
struct SvgPage {
    QSize Size;
    QRect ViewBox;
    int Resolution = 96;
    QString Title;
};

// Writes what paint draws as the Qt SVG generator writes it, byte for
// byte, but for the speed of long polylines: the generator writes the rest
// and a stand-in for each of them, whose points are then written here
// straight from the painter's call. paint may run twice (the generator
// alone, should the stand-ins not come out as expected). False when the
// device took less than it was given.
bool WriteSvgDrawing(QIODevice* device, const SvgPage& page, const std::function<void(QPainter&)>& paint);

// The generator alone, as the drawing must come out.
bool WriteSvgDrawingThroughGenerator(QIODevice* device, const SvgPage& page,
                                     const std::function<void(QPainter&)>& paint);
