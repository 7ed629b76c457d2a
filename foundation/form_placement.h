#pragma once

#include "platform/window_placement.h"

#include <QRect>

class QWidget;
class TRegistry;

// Where windows appear when shown: centred on their owner, on the active
// window or on the work area, or where their saved placement puts them, with
// the top edge kept inside the monitor's work area.

// A rectangle of that size centred in an area of the given size, measured from
// the area's top left; a size beyond the area gives 0 and is cut at its edge.
WindowRect CenterRectInArea(int width, int height, int areaWidth, int areaHeight);
// The same on the primary screen's work area.
void CenterRectOnWorkArea(int width, int height, WindowRect& rect);
// Moves the rectangle so that its centre falls on the reference rectangle's
// centre (both measured from the work area).
void CenterRectOnReference(WindowRect& rect, const WindowRect& reference);
// Moves the rectangle down so that its top is not above the work area's top.
void KeepTopInWorkArea(WindowRect& rect, const QRect& workArea);

// Places the form from the saved placement of the open key, or, without one
// or when a value is missing, centred on its owner (else the active window,
// else the work area) at the given size. Returns the result of applying it.
bool PlaceFormWindow(int width, int height, TRegistry* reg, QWidget* form);
bool CenterFormOnOwner(QWidget* form);
