#pragma once

#include <cstdint>

// What the display-module mode (DisplayModuleMode, device/hardware_types.h)
// changes beyond the hardware names: RQV3 and NQV3 hardware then stands for
// the R480 and R420 display modules.

// Device-type code 18 (RQV3) becomes 35 (R480) and 28 (NQV3) becomes 34
// (R420) while the mode is on; every other code, and every code while it is
// off, is returned unchanged.
int MapDisplayModuleDeviceType(int code);

// Input pins 21, 22, 23, 24, 47 and 48 of type 3 and 5 and 6 of type 10: the
// display modules lack them, so pin creation inverts their visibility while
// the mode is on.
bool IsOptionDependentPin(std::int16_t type, int pin);
