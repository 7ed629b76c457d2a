#pragma once

#include <cstdint>

// CRC-32/ISO-HDLC (images, logs, password checks) and CRC-16/CCITT-FALSE
// (gateway frames, device records). Plain damage checks; neither takes a key.

std::uint32_t UpdateCrc32(std::uint32_t value, const void* data, int count);
std::uint32_t CalcCrc32(const void* data, int count);

std::uint16_t UpdateCrc16(std::uint8_t byte, std::uint16_t value);
std::uint16_t CalcCrc16(const void* data, int count, std::uint16_t initial);
// Data taken as 16-bit little-endian words, each fed high byte first;
// 0 for an odd count or one below 2.
std::uint16_t CalcCrc16Words(const void* data, int count, std::uint16_t initial);
