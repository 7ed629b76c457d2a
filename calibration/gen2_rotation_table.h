#pragma once

#include <cstdint>
#include <span>

class IInputPin;

// The 154-byte calibration table record of a second-generation input: 21
// device values at 0, 21 channel values at 42, the row count at 84.
constexpr std::size_t kGen2CalTableBytes = 154;

// Before a second-generation table is taken over by a pulse input with a
// standard rotation calibration: two points on one line through the origin
// become (0, 0) and the second point, as the rotation calibrations expect.
// Changes the working copy only; any other pin or table is left alone.
void NormaliseProportionalRotationTable(const IInputPin* pin, std::span<std::uint8_t, kGen2CalTableBytes> record);
