#pragma once

// Makes the calibration editors the windows that a calibration's Edit opens:
// the default window for the table calibrations, the angle/percent and the
// analog on/off windows; the other kinds stay with the launcher installed
// before.
void InstallCalibrationEditorWindows();
