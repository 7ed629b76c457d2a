#pragma once

class CDashComms;
class IInputPin;

// The input range of a pin and its present value on the connected logger,
// in the engineering units of the pin's method. The calibration windows and
// the pin lists share them.

// Bottom and top of the pin's input range; false, leaving value alone, for a
// method without a range.
bool GetPinRangeLow(const IInputPin* pin, double& value);
bool GetPinRangeHigh(const IInputPin* pin, double& value);

// Reads the pin's present value over a connection of its own, made to the
// current connection; false when it was not read or does not convert. Comms
// failures end here; only the connection's own dialogs show.
bool ReadPinInputValue(const IInputPin* pin, double& value);
// The same over the caller's connection, which stays open; raises
// CCommsBadDeviceException for a device of another type and the comms
// failures of the read.
bool ReadPinInputValueOver(const IInputPin* pin, CDashComms& comms, double& value);
