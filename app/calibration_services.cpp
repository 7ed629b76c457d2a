/*
 * Installs the calibration model, then registers a window launcher that shows a not-available
 * notice and returns false, leaving its pin and owner arguments unused.
 */
#include "app/calibration_services.h"

#include "app/not_available.h"
#include "calibration/calibration_model.h"
#include "calibration/calibration_windows.h"

namespace {

bool ShowCalibrationWindowsMissing(CalibrationWindow, IInputPin*, QWidget*)
{
    ShowNotAvailable(QStringLiteral("Calibration editing"));
    return false;
}

} // namespace

void InstallCalibrationServices()
{
    InstallCalibrationModel();
    SetCalibrationWindowLauncher(&ShowCalibrationWindowsMissing);
}
