#include "service/gw/crc.h"

#include <array>

namespace qrn::gw {

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
{
    std::array<std::uint16_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1;
        table[i] = static_cast<std::uint16_t>(value);
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> MakeCrc32Table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr auto kCrc16Table = MakeCrc16Table();
constexpr auto kCrc32Table = MakeCrc32Table();

std::uint16_t Step(std::uint16_t crc, std::uint8_t byte)
{
    return static_cast<std::uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

} // namespace

std::uint16_t Crc16(const std::uint8_t* data, std::size_t length)
{
    return Crc16(kCrc16Initial, data, length);
}

std::uint16_t Crc16(std::uint16_t initial, const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = initial;
    for (std::size_t i = 0; i < length; ++i)
        crc = Step(crc, data[i]);
    return crc;
}

std::uint16_t Crc16Words(std::uint16_t initial, const std::uint16_t* words, std::size_t count)
{
    std::uint16_t crc = initial;
    for (std::size_t i = 0; i < count; ++i) {
        crc = Step(crc, static_cast<std::uint8_t>(words[i] >> 8));
        crc = Step(crc, static_cast<std::uint8_t>(words[i]));
    }
    return crc;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ kCrc32Table[(crc ^ data[i]) & 0xFF];
    return ~crc;
}

} // namespace qrn::gw
