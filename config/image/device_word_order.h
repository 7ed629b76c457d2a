#pragma once

#include <cstdint>

// The device reads a 32-bit value of a device block as two 16-bit words, the
// high word first; each word stays little-endian.

// Exchanges the two 16-bit halves of the little-endian int32 at bytes.
void SwapDeviceWords(std::uint8_t* bytes);
// Does it for count consecutive int32 values.
void SwapDeviceWords(std::uint8_t* bytes, std::int32_t count);
