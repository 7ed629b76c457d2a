#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// Keeps every top-level window of the program on its screen: a window that
// would be larger than the screen's work area opens at a size that fits, as
// far as its least size allows (windows designed larger than a small screen
// scroll or shrink), no window opens past the area's edges, and a window
// too narrow for its title opens wide enough for it where it may. A dialog
// that does not place itself opens over its owner, and a file window with
// the columns of its file list whole (see FitFileDialogColumns). Installed
// once on the application, so that every window of the program is fitted
// as it is first shown, and again by its own frame once the window manager
// has framed it (the main window too, which fits itself when shown): a frame
// larger than the one allowed for would reach past the area.
class CWindowFitter : public QObject {
public:
    // Installs the one fitter on the application; later calls do nothing.
    static void Install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // Shown windows not framed yet when shown.
    std::vector<QPointer<QWidget>> m_unframed;
};

// The frame a window may take that has the given size and place, within
// the work area: its size cut to the area (never below the least size),
// then moved in. All rectangles are frames, title bar and borders included.
QRect FitFrameToArea(const QRect& frame, const QSize& leastFrame, const QRect& area);

// Fits the window to the work area of its screen now.
void FitWindowToScreen(QWidget* window);

// Fits a window the window manager has framed with the given margins so
// that that frame lies within the work area of its screen: cut to the area
// (never below its least size) and moved in; nothing when it lies within
// already.
void FitFramedWindowToScreen(QWidget* window, const QMargins& frame);

// The frame the window manager is taken to add when it has not told yet.
QMargins AssumedFrameMargins();
