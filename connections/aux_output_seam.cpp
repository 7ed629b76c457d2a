/*
 * Keeps one process-wide window function in a function-local static: SetAuxOutputSettingsWindow
 * swaps it and returns the old one, which a caller can reinstall later, and
 * ShowAuxOutputSettingsWindow forwards to it.
 */
#include "connections/aux_output_seam.h"

#include "foundation/missing_wiring.h"

namespace {

AuxOutputSettingsWindow& Installed()
{
    static AuxOutputSettingsWindow window;
    return window;
}

} // namespace

AuxOutputSettingsWindow SetAuxOutputSettingsWindow(AuxOutputSettingsWindow window)
{
    AuxOutputSettingsWindow previous = std::move(Installed());
    Installed() = std::move(window);
    return previous;
}

bool ShowAuxOutputSettingsWindow(IOutputPin* pin, QWidget* owner, CDeviceConfig* config)
{
    if (!Installed())
        throw EMissingWiring("SetAuxOutputSettingsWindow");
    return Installed()(pin, owner, config);
}
