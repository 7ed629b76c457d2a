#include "calibration/editors/pullup_resistance_seam.h"

#include "app/dialogs/not_available.h"

#include <utility>

namespace {

PullupResistanceWindow& InstalledWindow()
{
    static PullupResistanceWindow window;
    return window;
}

} // namespace

PullupResistanceWindow SetPullupResistanceWindow(PullupResistanceWindow window)
{
    return std::exchange(InstalledWindow(), std::move(window));
}

bool ShowPullupResistanceWindow(QWidget* owner, double minimum, double& value, double maximum,
                                const DisplayUnits& units)
{
    if (const PullupResistanceWindow& window = InstalledWindow())
        return window(owner, minimum, value, maximum, units);
    ShowNotAvailable(QStringLiteral("Enter Pullup Resistor"));
    return false;
}
