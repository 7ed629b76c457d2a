#pragma once

#include <string>
#include <vector>

class IInputPin;
class QWidget;

// The user's side of calibration table files: pick a file and apply it to
// pins, reporting what had to be adjusted; save a pin's calibration as one.

// Asks for a file of the pins' data type and applies it to every pin; true
// when it was applied to at least one. A pin whose apply failed is put back
// as it was; a thermocouple calibration whose compensation channel is not
// chosen puts every pin back.
bool ApplyCalibrationFile(const std::vector<IInputPin*>& pins, QWidget* owner);
bool LoadCalibrationFile(IInputPin* pin, QWidget* owner);
// Asks for a name, offering the suggested one, and writes the file; true
// when it was written. The pin needs a channel.
bool SaveCalibrationFile(IInputPin* pin, const std::string& suggestedName, QWidget* owner);
