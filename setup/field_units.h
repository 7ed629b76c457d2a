#pragma once

#include "channels/units/display_units.h"

// The units a channel-scaled field shows while its channel's units are not
// known: unitless, integer raw values.
DisplayUnits UnknownChannelUnits();
// Same data type, unit and raw exponent: a value typed in one stays valid in the other.
bool SameUnits(const DisplayUnits& a, const DisplayUnits& b);
