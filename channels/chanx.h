#pragma once

#include <cstdint>

// The 4-byte channel record of a configuration image and of compiled maths
// code: the channel id (0 or below: no channel), then the X word.
struct CHANX {
    std::int16_t ID = 0;
    std::int16_t X = 0;

    bool operator==(const CHANX& other) const = default;
};
