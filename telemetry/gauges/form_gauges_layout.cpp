#include "telemetry/gauges/form_gauges.h"

#include "app/dialogs/not_available.h"

// Layout files come with their own reader and writer; until then saving
// says so and nothing is saved.
bool TFormGauges::SaveLayoutAs(const std::string&)
{
    ShowNotAvailable(QStringLiteral("Saving a screen layout"));
    return false;
}
