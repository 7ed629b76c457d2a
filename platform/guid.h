#pragma once

#include <array>
#include <cstdint>
#include <functional>

// A 16-byte globally unique identifier in its four customary fields.
struct Guid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4 {};
};

// A new random (version 4) GUID from the system's random source, or from
// the source set with SetGuidSource. Raises Exception when no random source
// can be read.
Guid CreateGuid();

// Where CreateGuid takes its GUIDs from, for the whole process: a build
// step whose files must come out the same each time sets one, before any
// other thread makes GUIDs; an empty source is the system's random one
// again. Gives back the previous source.
using GuidSource = std::function<Guid()>;
GuidSource SetGuidSource(GuidSource source);

// The version 4 GUID made of 16 random bytes, read in order as the fields'
// big-endian bytes; the version and variant bits are set over them.
Guid GuidFromRandomBytes(const std::array<std::uint8_t, 16>& bytes);
