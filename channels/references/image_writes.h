#pragma once

#include <cstdint>

// What a configuration document tells the reference list of its image: how
// often the image was handed out for writing (or written by the document
// itself), and how many holders keep it writable now. The list trusts its
// index while the count is the one it last checked against the image and
// no holder is open.
struct CImageWrites {
    std::uint64_t count = 0;
    std::int32_t holders = 0;
};
