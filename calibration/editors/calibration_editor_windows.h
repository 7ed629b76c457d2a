#pragma once

// Makes the calibration editors the windows that a calibration's Edit opens:
// the default window for the table calibrations and the angle/percent,
// analog on/off, linear accelerometer, switch, rotational speed and wheel
// speed windows.
void InstallCalibrationEditorWindows();
