#include "service/common/screen_helpers.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace qrn {

bool FitRectToScreen(QRect& rect, int margin, const QRect& virtualScreen)
{
    // Edges as the window system counts them: right and bottom exclusive.
    const int screenRight = virtualScreen.x() + virtualScreen.width();
    const int screenBottom = virtualScreen.y() + virtualScreen.height();
    QRect grown = rect.adjusted(-margin, -margin, margin, margin);
    if (grown.x() + grown.width() > screenRight)
        grown.translate(screenRight - (grown.x() + grown.width()), 0);
    if (grown.x() < virtualScreen.x())
        grown.translate(virtualScreen.x() - grown.x(), 0);
    if (grown.y() + grown.height() > screenBottom)
        grown.translate(0, screenBottom - (grown.y() + grown.height()));
    if (grown.y() < virtualScreen.y())
        grown.translate(0, virtualScreen.y() - grown.y());
    const QRect fitted = grown.adjusted(margin, margin, -margin, -margin);
    if (fitted == rect)
        return false;
    rect = fitted;
    return true;
}

bool FitRectToScreen(QRect& rect, int margin)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    return FitRectToScreen(rect, margin, screen->virtualGeometry());
}

bool FitWindowToScreen(QWidget* window)
{
    if (!window)
        return false;
    QRect frame = window->frameGeometry();
    if (!FitRectToScreen(frame, 0))
        return false;
    window->move(frame.topLeft());
    return true;
}

void GetMessageFont(QFont& font)
{
    font = QApplication::font("QMessageBox");
}

} // namespace qrn
