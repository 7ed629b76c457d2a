#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps every top-level window of the program on its screen: a window that
// would be larger than the screen's work area opens at a size that fits, as
// far as its least size allows (windows designed larger than a small screen
// scroll or shrink), no window opens past the area's edges, and a window
// too narrow for its title opens wide enough for it where it may. Installed
// once on the application, so that every window of the program is fitted
// as it is first shown.
class CWindowFitter : public QObject {
public:
    // Installs the one fitter on the application; later calls do nothing.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// The frame a window may take that has the given size and place, within
// the work area: its size cut to the area (never below the least size),
// then moved in. All rectangles are frames, title bar and borders included.
QRect FitFrameToArea(const QRect& frame, const QSize& leastFrame, const QRect& area);

// Fits the window to the work area of its screen now.
void FitWindowToScreen(QWidget* window);

// The frame the window manager is taken to add when it has not told yet.
QMargins AssumedFrameMargins();
