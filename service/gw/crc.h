#pragma once

#include <cstddef>
#include <cstdint>

// The CRCs of the gateway protocol and its neighbours. Frames use the
// CRC-16/CCITT-FALSE (polynomial 0x1021 from 0xFFFF, most significant bit
// first, no final XOR).
namespace qrn::gw {

inline constexpr std::uint16_t kCrc16Initial = 0xFFFF;

std::uint16_t Crc16(const std::uint8_t* data, std::size_t length);
// Continued from a caller's value.
std::uint16_t Crc16(std::uint16_t initial, const std::uint8_t* data, std::size_t length);
// Over 16-bit words, each fed high byte first.
std::uint16_t Crc16Words(std::uint16_t initial, const std::uint16_t* words, std::size_t count);
// The IEEE CRC-32: reflected, from 0xFFFFFFFF, complemented.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t length);

} // namespace qrn::gw
