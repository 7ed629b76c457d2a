#pragma once

#include "channels/units/display_units.h"

// The units of an output's duty cycle (data type 9, unit 0, exponent 0) and
// of its frequency (data type 21, unit 0, exponent -2), both with integer raw
// values; the auxiliary output modes show their settings in them. Each call
// returns a copy of one value built once.
DisplayUnits OutputDutyUnits();
DisplayUnits OutputFrequencyUnits();
