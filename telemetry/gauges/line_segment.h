#pragma once

#include <cstdint>
#include <string>

// Precomputed drawing items of the gauge faces, in client pixels, rebuilt
// with the gauge's geometry.
struct LineSegment {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    bool operator==(const LineSegment&) const = default;
};

// An 8-bit text and the top left corner it is drawn at.
struct PlacedText {
    std::string Text;
    std::int32_t x = 0;
    std::int32_t y = 0;
};
