/*
 * Supplies raw image bytes to the document tests: little-endian words and dwords are read and
 * written at byte offsets, logged-channel records are filled in place, and a repeatable noise
 * image and a reference checksum are worked out here. The accessors take a bare pointer and check
 * no bounds, so the caller keeps every offset inside the image.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace doctest_support {

constexpr std::int32_t kImageBytes = 811352;
constexpr std::int32_t kLogging = 607020;

// CRC-32 with the reflected polynomial 0xEDB88320, bit by bit: an answer
// worked out apart from the program's table-driven one.
inline std::uint32_t ReferenceCrc32(const std::uint8_t* data, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

inline std::int16_t Word(const std::uint8_t* image, std::int32_t offset)
{
    // The unsigned step keeps the bit pattern: bytes FF FF read as -1, and a count above 32767
    // comes back negative.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(image[offset] | (image[offset + 1] << 8)));
}

inline void SetWord(std::uint8_t* image, std::int32_t offset, std::int32_t value)
{
    image[offset] = static_cast<std::uint8_t>(value & 0xFF);
    image[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline std::uint32_t Dword(const std::uint8_t* image, std::int32_t offset)
{
    return static_cast<std::uint32_t>(image[offset]) | (static_cast<std::uint32_t>(image[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(image[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(image[offset + 3]) << 24);
}

// A logged-channel record of the normal (first 1000) or burst (next 50) table.
inline void SetLogged(std::uint8_t* image, bool burst, int index, std::int16_t channel, int rateCode, bool wide)
{
    // Records lie 18 bytes apart, so burst record 2 starts at kLogging + 18356 + 36 = 625412.
    const std::int32_t at = kLogging + (burst ? 18356 : 340) + 18 * index;
    SetWord(image, at, channel);
    SetWord(image, at + 4, rateCode);
    SetWord(image, at + 10, wide ? 1 : 0);
}

inline std::vector<std::uint8_t> PatternImage()
{
    std::vector<std::uint8_t> image(kImageBytes);
    // The seed must not be 0, because shifts and exclusive-ors would then give 0 for ever.
    std::uint32_t x = 2463534242u;
    for (auto& byte : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x);
    }
    return image;
}

} // namespace doctest_support
