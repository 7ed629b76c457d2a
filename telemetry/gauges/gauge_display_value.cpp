/*
 * Converts raw channel values to display numbers and back, both directions sharing one slope and
 * one power-of-ten scale.
 */
#include "telemetry/gauges/gauge_display_value.h"

#include "channels/units/display_units.h"

#include <cmath>

namespace {

double Scale(const DisplayUnits& units)
{
    return std::pow(10.0, units.GetDecimalExponent() + units.GetUnitsExponent());
}

double Slope(const DisplayUnits& units)
{
    // A zero divisor counts as slope 1 instead of dividing by zero.
    return units.GetDivisor() != 0 ? units.GetMultiplier() / units.GetDivisor() : 1.0;
}

} // namespace

// As the unit's value texts: (raw x multiplier / divisor + offset) x 10^exponents.
double GaugeDisplayValue(const DisplayUnits& units, double raw)
{
    return (raw * Slope(units) + units.GetOffset()) * Scale(units);
}

double GaugeRawValue(const DisplayUnits& units, double display)
{
    const double slope = Slope(units);
    // With slope 0 the raw value can't be recovered, so the display value comes back unchanged.
    return slope != 0 ? (display / Scale(units) - units.GetOffset()) / slope : display;
}
