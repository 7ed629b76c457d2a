#include "service/gw/crc.h"

#include <array>

namespace qrn::gw {

namespace {

// Table k gives what a byte does to the register when k more bytes follow
// it, so that eight bytes go in with eight independent look-ups instead of
// a chain of eight: a response's payload is checked on its way to the peer.
using Crc16Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Crc16Tables MakeCrc16Tables()
{
    Crc16Tables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1;
        tables[0][i] = static_cast<std::uint16_t>(value);
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint16_t previous = tables[k - 1][i];
            tables[k][i] = static_cast<std::uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
        }
    return tables;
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

constexpr Crc16Tables kCrc16Tables = MakeCrc16Tables();
constexpr const std::array<std::uint16_t, 256>& kCrc16Table = kCrc16Tables[0];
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
    std::size_t i = 0;
    const auto& t = kCrc16Tables;
    for (; i + 8 <= length; i += 8) {
        const std::uint8_t* b = data + i;
        crc = static_cast<std::uint16_t>(t[7][(crc >> 8) ^ b[0]] ^ t[6][(crc & 0xFF) ^ b[1]] ^ t[5][b[2]]
                                         ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]]);
    }
    for (; i < length; ++i)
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
