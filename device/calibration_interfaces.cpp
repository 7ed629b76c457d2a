/*
 * Looks up the timer scale of a pin group, and hands requests for a default calibration to one
 * maker function kept in a file-wide pointer, which SetDefaultCalibrationMaker has to set first.
 */
#include "device/calibration_interfaces.h"

#include "foundation/missing_wiring.h"

namespace {

DefaultCalibrationMaker g_defaultCalibrationMaker = nullptr;

constexpr std::uint32_t kTimerReference = 100000000;

} // namespace

bool GetPinGroupTimerParameters(int pinGroupId, PinGroupTimerParameters& parameters)
{
    // Held in a local until the group is known, so an unlisted group returns before parameters is
    // touched. Group 13 gives a clock of 750000 with the shared reference.
    std::uint32_t clock = 0;
    switch (pinGroupId) {
    case 5:
    case 6:
    case 15:
        clock = 786432;
        break;
    case 12:
        clock = 1875000;
        break;
    case 13:
    case 14:
    case 25:
    case 26:
        clock = 750000;
        break;
    case 29:
        clock = 2000000;
        break;
    case 30:
        clock = 1560000;
        break;
    default:
        return false;
    }
    parameters.TimerClock = clock;
    parameters.Reference = kTimerReference;
    return true;
}

void SetDefaultCalibrationMaker(DefaultCalibrationMaker maker)
{
    g_defaultCalibrationMaker = maker;
}

bool CreateDefaultCalibrationForPin(IInputPin& pin)
{
    if (!g_defaultCalibrationMaker)
        throw EMissingWiring("SetDefaultCalibrationMaker");
    return g_defaultCalibrationMaker(pin);
}
