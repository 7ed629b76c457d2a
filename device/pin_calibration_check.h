#pragma once

class IInputPin;

// Whether an input pin is calibrated: it has a measurement method, its
// channel's units are known and its calibration is usable. The calibration
// model installs the check at program start; until then asking raises
// Exception.
using PinCalibratedCheck = bool (*)(const IInputPin* pin);
void SetPinCalibratedCheck(PinCalibratedCheck check);
bool IsPinCalibrated(const IInputPin* pin);
