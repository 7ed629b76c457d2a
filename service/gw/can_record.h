#pragma once

#include <cstddef>
#include <cstdint>

namespace qrn::gw {

// One CAN message as callers pass and get it: packed, host byte order. The
// trailing word is unaligned: copy fields out, never bind a reference to one.
#pragma pack(push, 1)
struct CCanRecord {
    std::uint32_t identifier;
    std::uint8_t data[8];
    std::uint8_t length; // data bytes in use
    std::uint32_t trailing;
};
#pragma pack(pop)
static_assert(sizeof(CCanRecord) == 17);

// The same message inside receive and transmit payloads: identifier
// (big-endian), length, data, trailing word (big-endian).
inline constexpr std::size_t kWireCanRecordSize = 17;

void ConvertWireToCanRecord(const std::uint8_t* wire, CCanRecord& record);
void ConvertCanToWireRecord(const CCanRecord& record, std::uint8_t* wire);

} // namespace qrn::gw
