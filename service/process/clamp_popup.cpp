#include "service/process/clamp_popup.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace qrn {

namespace {

long long SquaredDistance(const QRect& rect, int x, int y)
{
    const long long dx = x < rect.left() ? rect.left() - x : x > rect.right() ? x - rect.right() : 0;
    const long long dy = y < rect.top() ? rect.top() - y : y > rect.bottom() ? y - rect.bottom() : 0;
    return dx * dx + dy * dy;
}

} // namespace

int ClampPopupX(int x, int y, const std::vector<ScreenArea>& screens)
{
    const ScreenArea* nearest = nullptr;
    long long nearestDistance = std::numeric_limits<long long>::max();
    for (const ScreenArea& screen : screens) {
        if (screen.geometry.contains(x, y))
            return x;
        const long long distance = SquaredDistance(screen.geometry, x, y);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = &screen;
        }
    }
    if (!nearest || !nearest->workArea.isValid())
        return x;
    // The work area's right edge as the window system counts it: exclusive.
    return std::clamp(x, nearest->workArea.left(), nearest->workArea.left() + nearest->workArea.width());
}

int ClampPopupX(int x, int y)
{
    std::vector<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    return ClampPopupX(x, y, screens);
}

} // namespace qrn
