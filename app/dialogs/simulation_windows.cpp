/*
 * Keeps one set of window makers for the whole program, empty until some are installed; a request
 * calls its maker or, without one, shows the not-available message and gives null.
 */
#include "app/dialogs/simulation_windows.h"

#include "app/dialogs/not_available.h"

#include <QString>

namespace {

SimulationWindowMakers& Installed()
{
    static SimulationWindowMakers makers;
    return makers;
}

} // namespace

std::unique_ptr<ISimulationWindow> CreateTelemetryByFunction(QWidget* owner)
{
    if (!Installed().Monitor) {
        ShowNotAvailable(QStringLiteral("Monitor Channels"));
        return nullptr;
    }
    return Installed().Monitor(owner);
}

SimulationWindowMakers SetSimulationWindowMakers(SimulationWindowMakers makers)
{
    SimulationWindowMakers previous = std::move(Installed());
    Installed() = std::move(makers);
    return previous;
}
