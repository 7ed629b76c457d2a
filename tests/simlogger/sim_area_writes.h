#pragma once

#include "tests/simlogger/sim_frame_codec.h"

#include <cstdint>
#include <vector>

namespace simlogger {

// One write as it reached an area of the logger: where, and the bytes in the
// order they came over the wire.
struct AreaWrite {
    std::uint32_t offset = 0;
    Bytes bytes;

    // The 16-bit word at a byte offset of the area, high byte first; 0 for
    // an offset the write did not cover.
    std::uint16_t WordAt(std::uint32_t areaOffset) const
    {
        if (areaOffset < offset || areaOffset + 2 > offset + bytes.size())
            return 0;
        const std::size_t at = areaOffset - offset;
        return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
    }
    bool Covers(std::uint32_t areaOffset, std::uint32_t count) const
    {
        return areaOffset >= offset && areaOffset + count <= offset + bytes.size();
    }
};

using AreaWrites = std::vector<AreaWrite>;

} // namespace simlogger
