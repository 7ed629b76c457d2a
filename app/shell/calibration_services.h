#pragma once

// The calibration model behind the device model's hooks. The calibration
// windows are the calibration editors' to install.
void InstallCalibrationServices();
