/*
 * Constructs each unit value inside its function, on the first call.
 */
#include "device/output_units.h"

DisplayUnits OutputDutyUnits()
{
    static const DisplayUnits units(9, 0, 0, -1);
    return units;
}

DisplayUnits OutputFrequencyUnits()
{
    static const DisplayUnits units(21, 0, -2, -1);
    return units;
}
