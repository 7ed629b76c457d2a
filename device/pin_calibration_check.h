#pragma once

class IInputPin;

// Whether an input pin is calibrated: it has a measurement method, its
// channel's units are known and its calibration is usable. The calibration
// editors know how to tell and install the check; until they do, asking
// raises Exception.
using PinCalibratedCheck = bool (*)(const IInputPin* pin);
void SetPinCalibratedCheck(PinCalibratedCheck check);
bool IsPinCalibrated(const IInputPin* pin);
