#pragma once

#include "channels/units/display_units.h"

#include <cstdint>

class CDeviceConfig;

// The display units of the channel in the configuration's dictionary (the
// program-wide one without a configuration); unitless integers when the
// channel is not listed or cannot be looked up.
DisplayUnits ChannelUnitsOrUnitless(const CDeviceConfig* config, std::int32_t channel);
