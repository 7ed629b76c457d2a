#pragma once

#include <QPixmap>

// The parts of the dash display an editor can change.
enum class DisplayPart { None, Centre, BarGraph, Top, Left, Right, Bottom };

// A small drawing of the display with the part being edited picked out.
QPixmap DisplayPicture(DisplayPart part);
