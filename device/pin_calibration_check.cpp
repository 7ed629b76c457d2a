#include "device/pin_calibration_check.h"

#include "foundation/missing_wiring.h"

namespace {

PinCalibratedCheck g_check = nullptr;

} // namespace

void SetPinCalibratedCheck(PinCalibratedCheck check)
{
    g_check = check;
}

bool IsPinCalibrated(const IInputPin* pin)
{
    if (!g_check)
        throw EMissingWiring("SetPinCalibratedCheck");
    return g_check(pin);
}
