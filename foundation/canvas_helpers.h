#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include <string>

class QPainter;

// Metrics of the painter's current font on its device.
int GetTextHeight(const QPainter& canvas);
int GetAveCharWidth(const QPainter& canvas);
int GetMaxCharWidth(const QPainter& canvas);
// Outline fonts are drawn without the extra width of synthesised styles: 0.
int GetTextOverhang(const QPainter& canvas);
// The text's width in the current font plus the margin; 0 for a text 0 wide.
int TextWidthWithMargin(const QPainter& canvas, const QString& text, int margin);

// Every edge moved outward by dx horizontally and dy vertically.
QRect InflateRectBy(const QRect& rect, int dx, int dy);
QRect InflateRectEven(const QRect& rect, int d);
QRect OffsetRectBy(const QRect& rect, int dx, int dy);

// "Name, size" in points, then ", " and the styles set ("bold italic underline
// strikeout", in that order).
std::string FontToText(const QFont& font);
