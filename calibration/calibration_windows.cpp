/*
 * Holds the one launcher of the program and passes window requests on to it. Without a launcher
 * the result is the same false as for a cancelled window.
 */
#include "calibration/calibration_windows.h"

namespace {

CalibrationWindowLauncher g_launcher = nullptr;

} // namespace

CalibrationWindowLauncher SetCalibrationWindowLauncher(CalibrationWindowLauncher launcher)
{
    CalibrationWindowLauncher previous = g_launcher;
    g_launcher = launcher;
    return previous;
}

bool OpenCalibrationWindow(CalibrationWindow window, IInputPin* pin, QWidget* owner)
{
    return g_launcher && g_launcher(window, pin, owner);
}
