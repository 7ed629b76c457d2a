#pragma once

#include <cstddef>
#include <cstdint>

// The interface the fake USB library serves to the service program in the
// end-to-end test, and what the peer on the network reads through it.
namespace qrntest::qcb::road {

inline constexpr std::uint8_t kDeviceType = 0x0E;
inline constexpr std::uint16_t kSerial = 1234;
inline constexpr int kArea = 16;
inline constexpr std::size_t kAreaBytes = 65536;

// Differs between any two 256-byte blocks of the area, so a block read from
// the wrong place shows.
inline std::uint8_t AreaByte(std::size_t offset)
{
    return static_cast<std::uint8_t>((offset * 131 + (offset >> 8) * 7 + 0x5A) & 0xFF);
}

} // namespace qrntest::qcb::road
