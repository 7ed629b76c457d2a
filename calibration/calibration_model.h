#pragma once

// Puts the calibration model behind the device model's hooks: the factory
// that archives create calibrations with, the pins' default calibrations and
// the check whether a pin is calibrated. Called once at program start.
void InstallCalibrationModel();
