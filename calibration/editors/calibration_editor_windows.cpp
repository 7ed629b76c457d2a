/*
 * Maps each calibration window kind to its form, runs that form as a dialog for one pin and
 * reports whether it was accepted. The mapping is handed to the calibration code as a function
 * pointer, so that code can open the editors without including their headers.
 */
#include "calibration/editors/calibration_editor_windows.h"

#include "app/dialogs/dialog_seam.h"
#include "calibration/calibration_windows.h"
#include "calibration/editors/form_kvr_calib_angle_percent.h"
#include "calibration/editors/form_kvr_calib_bool_analog.h"
#include "calibration/editors/form_kvr_calib_default.h"
#include "calibration/editors/form_kvr_calib_linear_acc.h"
#include "calibration/editors/form_kvr_calib_rotation.h"
#include "calibration/editors/form_kvr_calib_switch.h"
#include "calibration/editors/form_kvr_calib_wheel.h"

namespace {

// Each form lives on the stack of its own case and is destroyed as soon as its dialog closes; the
// caller gets only the accepted flag.
bool LaunchCalibrationWindow(CalibrationWindow window, IInputPin* pin, QWidget* owner)
{
    switch (window) {
    case CalibrationWindow::Default: {
        TFormKVRCalibDefault form(pin, owner);
        return ExecDialog(form) == QDialog::Accepted;
    }
    case CalibrationWindow::AnglePercent: {
        TFormKVRCalibAnglePercent form(pin, owner);
        return ExecDialog(form) == QDialog::Accepted;
    }
    case CalibrationWindow::BoolAnalog: {
        TFormKVRCalibBoolAnalog form(pin, owner);
        return ExecDialog(form) == QDialog::Accepted;
    }
    case CalibrationWindow::LinearAcc: {
        TFormKVRCalibLinearAcc form(pin, owner);
        return ExecDialog(form) == QDialog::Accepted;
    }
    case CalibrationWindow::Switch: {
        TFormKVRCalibSwitch form(pin, owner);
        return ExecDialog(form) == QDialog::Accepted;
    }
    case CalibrationWindow::Rotation: {
        TFormKVRCalibRotation form(pin, owner);
        return ExecDialog(form) == QDialog::Accepted;
    }
    case CalibrationWindow::Wheel: {
        TFormKVRCalibWheel form(pin, owner);
        return ExecDialog(form) == QDialog::Accepted;
    }
    }
    // Reached when no case matches the value; the caller sees the same result as for a cancelled
    // dialog.
    return false;
}

} // namespace

void InstallCalibrationEditorWindows()
{
    // Has to run before a calibration is edited, because these forms are reached through this
    // registration.
    SetCalibrationWindowLauncher(&LaunchCalibrationWindow);
}
