#pragma once

#include <QRect>

class QFont;
class QWidget;

namespace qrn {

// Moves the rectangle, grown by the margin, into the virtual screen: left
// when it sticks out on the right, then right when it sticks out on the left,
// then the same for bottom and top; its size never changes, so one larger
// than the screen ends at its left and top edges. True when it was moved.
bool FitRectToScreen(QRect& rect, int margin, const QRect& virtualScreen);
// Over the virtual screen of every screen the application has.
bool FitRectToScreen(QRect& rect, int margin);

// Moves a window fully onto the screens; true only when it was moved.
bool FitWindowToScreen(QWidget* window);

// The font the system's message boxes use.
void GetMessageFont(QFont& font);

} // namespace qrn
