#pragma once

#include <cstdint>

// The logging memory layout of a configuration image, computed from its
// logged-channel and burst tables just before a send: how many records of
// each are used, their loads in 16-bit words per second, how many seconds of
// each fit in a logging block and how many blocks burst logging reserves.

// The frames of normal logging a logging block holds at the load in words
// per frame, as the 16-bit count at 18348 stores it: at most 65,535, however
// light the load; 0 for no load.
std::uint16_t NormalFramesPerBlock(std::uint32_t blockDataSize, std::uint32_t load);

// Writes the counts, loads, seconds per block and burst blocks into the
// logging section of image. False, without writing past the counts, when a
// load is out of the device's range, a record's rate code is unknown, or a
// burst block would hold less than a second.
bool ComputeLoggingMemoryLayout(std::uint8_t* image, std::uint32_t blockDataSize);

// The layout as a send stamps it: computed, then the normal load's two
// 16-bit halves swapped for the device; when it fails, the loads, the
// seconds per block and the burst blocks are cleared. Returns whether it
// was computed.
bool StampLoggingMemoryLayout(std::uint8_t* image, std::uint32_t blockDataSize);
