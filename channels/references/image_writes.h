#pragma once

#include <cstdint>
#include <span>

class CImageWriteHandle;

// What a configuration document tells the reference list of its image: how
// often the image was handed out for writing (or written by the document
// itself), and how many holders keep it writable now. The list trusts its
// index while the count is the one it last checked against the image and
// no holder is open. The record is the one maker of handles on its image:
// whoever keeps it (the document, privately) opens them.
struct CImageWrites {
    std::uint64_t count = 0;
    std::int32_t holders = 0;

    // A handle over the bytes, holding them for writing; in
    // image_write_handle.h.
    CImageWriteHandle Open(std::span<std::uint8_t> bytes);
};
