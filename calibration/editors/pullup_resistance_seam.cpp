#include "calibration/editors/pullup_resistance_seam.h"

#include "foundation/missing_wiring.h"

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
    const PullupResistanceWindow& window = InstalledWindow();
    if (!window)
        throw EMissingWiring("SetPullupResistanceWindow");
    return window(owner, minimum, value, maximum, units);
}
