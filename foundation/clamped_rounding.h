#pragma once

#include <cstdint>

// floor(x + 0.5): halves round up.
double RoundToNearest(double x);

// value rounded half up into the int32 (int16) range. True when it had to be
// clamped: at or beyond the range's limits by half a step, and for NaN, which
// gives 0 so that no caller converts NaN to an integer.
bool DoubleToInt32Clamped(const double& value, std::int32_t& result);
bool DoubleToInt16Clamped(const double& value, std::int16_t& result);
// value clamped into the int16 range; true when it had to be clamped.
bool IntToInt16Clamped(std::int32_t value, std::int16_t& result);
