#include "device/pin_calibration_check.h"

#include "platform/exception.h"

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
        throw Exception("Checking a pin's calibration is not available yet: the calibration editors are missing.");
    return g_check(pin);
}
