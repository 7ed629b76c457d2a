#pragma once

#include "channels/units/display_units.h"

// A numeric conversion between two units of one data type, in single
// precision: x * Multiplier / Divisor * 10^Exponent + offset, the offset being
// scaled by 10^Exponent unless the record was composed.
struct UNITS_CONVERSION {
    float Multiplier = 1.0f;
    float Divisor = 1.0f;
    float Offset = 0.0f;
    float Exponent = 0.0f;
    bool Composed = false;

    // This conversion becomes the one that applies itself, then the second.
    void Compose(const UNITS_CONVERSION& second);

    // The combined factor; true when it differs from 1.
    bool GetFactor(float& factor) const;
    // The offset to add after the factor; false (and 0) when there is none.
    bool GetOffset(float& offset) const;
};

// Fills multiplier, divisor, exponent and offset with the ratio of the units
// x to y; with scaleOffset the offset difference is scaled by that ratio.
void MakeUnitsConversion(const DisplayUnits& x, const DisplayUnits& y, bool scaleOffset,
                         UNITS_CONVERSION& conversion);
