#pragma once

#include "channels/units/display_units.h"

#include <cstdint>

class IInputPin;

// A raw reading of the logger's live input table as the test tools show it:
// volts over the pin's analog range, hertz from a timed input, a phase in
// degrees. True when the value is an engineering value; false for a pin
// without method, and for logic and count pins, whose value is the reading
// itself. The value is untouched when nothing converts it.
bool GetTestInputValue(const IInputPin* pin, std::int32_t raw, double& value);

// The units GetTestInputValue's value is shown in, by the pin's method.
DisplayUnits GetTestInputUnits(const IInputPin* pin);
