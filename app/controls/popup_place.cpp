#include "app/controls/popup_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint PopupPlace(const QRect& anchor, const QSize& menu, const QRect& area)
{
    int y = anchor.bottom() + 1;
    if (y + menu.height() > area.bottom() + 1)
        y = anchor.top() - menu.height();
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - menu.height()));
    const int x = std::clamp(anchor.left(), area.left(), std::max(area.left(), area.right() + 1 - menu.width()));
    return {x, y};
}

QPoint PopupPlaceFor(const QWidget& button, const QSize& menu)
{
    const QRect anchor(button.mapToGlobal(QPoint(0, 0)), button.size());
    const QScreen* screen = button.screen() ? button.screen() : QGuiApplication::primaryScreen();
    // A button near the screen's edge may itself lie partly beyond it: its
    // own screen, not the one under its corner, holds the menu.
    return PopupPlace(anchor, menu, screen ? screen->availableGeometry() : anchor);
}
