#pragma once

class IInputPin;
class QWidget;

// The calibration windows that a calibration's Edit opens, one per sensor
// kind. They belong to the calibration editors, which install the launcher;
// the model only asks for them.
enum class CalibrationWindow {
    Default,
    AnglePercent,
    LinearAcc,
    BoolAnalog,
    Switch,
    Rotation,
    Wheel,
};

// Shows the window for the pin modally; true when it was closed with OK.
using CalibrationWindowLauncher = bool (*)(CalibrationWindow window, IInputPin* pin, QWidget* owner);

// Installs the launcher (null: none) and returns the previous one.
CalibrationWindowLauncher SetCalibrationWindowLauncher(CalibrationWindowLauncher launcher);
// False, opening nothing, while no launcher is installed.
bool OpenCalibrationWindow(CalibrationWindow window, IInputPin* pin, QWidget* owner);
