#include "foundation/crc.h"

#include <zlib.h>

#include <array>

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 8;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? ((c << 1) ^ 0x1021) : (c << 1);
        table[i] = static_cast<std::uint16_t>(c);
    }
    return table;
}

constexpr auto kCrc16Table = MakeCrc16Table();

} // namespace

std::uint32_t UpdateCrc32(std::uint32_t value, const void* data, int count)
{
    if (count <= 0)
        return value;
    // zlib keeps the register inverted between calls; ours is the raw one.
    const uLong crc = crc32(~value & 0xFFFFFFFFu, static_cast<const Bytef*>(data), static_cast<uInt>(count));
    return ~static_cast<std::uint32_t>(crc);
}

std::uint32_t CalcCrc32(const void* data, int count)
{
    return ~UpdateCrc32(0xFFFFFFFFu, data, count);
}

std::uint16_t UpdateCrc16(std::uint8_t byte, std::uint16_t value)
{
    return static_cast<std::uint16_t>(kCrc16Table[((value >> 8) & 0xFF) ^ byte] ^ ((value << 8) & 0xFFFF));
}

std::uint16_t CalcCrc16(const void* data, int count, std::uint16_t initial)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint16_t value = initial;
    for (int i = 0; i < count; ++i)
        value = UpdateCrc16(p[i], value);
    return value;
}

std::uint16_t CalcCrc16Words(const void* data, int count, std::uint16_t initial)
{
    if (count < 2 || count % 2 != 0)
        return 0;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint16_t value = initial;
    for (int i = 0; i < count; i += 2) {
        value = UpdateCrc16(p[i + 1], value);
        value = UpdateCrc16(p[i], value);
    }
    return value;
}
