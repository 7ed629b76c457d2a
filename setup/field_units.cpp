/*
 * Supplies fallback units for an unknown channel and compares two unit sets by three properties.
 */
#include "setup/field_units.h"

DisplayUnits UnknownChannelUnits()
{
    return DisplayUnits(22, 0, 0, -1);
}

bool SameUnits(const DisplayUnits& a, const DisplayUnits& b)
{
    return a.GetDataType() == b.GetDataType() && a.GetUnits() == b.GetUnits()
        && a.GetDecimalExponent() == b.GetDecimalExponent();
}
