#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a menu of the size opens for a button at anchor (global): below it
// where it fits in the area, else above it, moved in from the area's sides;
// a menu taller than the area starts at the area's top.
QPoint PopupPlace(const QRect& anchor, const QSize& menu, const QRect& area);

// The same for a button on its screen's work area.
QPoint PopupPlaceFor(const QWidget& button, const QSize& menu);
