/*
 * Owns the program's single reference lap and tells the live gauge windows when it is replaced.
 */
#include "telemetry/gauges/reference_lap_holder.h"

#include "setup/reflap/reference_lap_filer.h"
#include "telemetry/gauges/safe_control_list.h"
#include "telemetry/warning_messages.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

std::unique_ptr<ReferenceLapFiler>& Holder()
{
    static std::unique_ptr<ReferenceLapFiler> lap;
    return lap;
}

} // namespace

ReferenceLapFiler* HeldReferenceLap()
{
    return Holder().get();
}

void SetReferenceLap(std::unique_ptr<ReferenceLapFiler> lap)
{
    // The old lap dies here, so pointers from HeldReferenceLap must not be kept across this call.
    // Events go out after the new lap is stored, so handlers already find it.
    Holder().reset();
    Holder() = std::move(lap);
    for (QWidget* window : LiveGaugeWindows().Controls()) {
        TWindowMessage message(WM_TELEMETRY_REFERENCE_LAP, 0, 0);
        QCoreApplication::sendEvent(window, &message);
    }
}

TSafeWinControlList& LiveGaugeWindows()
{
    static TSafeWinControlList list;
    return list;
}
