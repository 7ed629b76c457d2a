#pragma once

// The calibration model behind the device model's hooks, and the stand-in
// for the calibration windows until the calibration editors are built in: it
// says that they are not available yet and opens none.
void InstallCalibrationServices();
