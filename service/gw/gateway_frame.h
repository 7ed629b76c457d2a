#pragma once

#include "service/gw/timeout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The gateway frame: three sync bytes, the header (its byte 0 the header
// length, 4 to 32 bytes), the header's CRC-16 big-endian, then for commands
// that carry one the payload, with its CRC-16 where the command has one.
namespace qrn::gw {

inline constexpr std::uint8_t kSync[3] = {0x80, 0x81, 0x86};
inline constexpr std::size_t kSyncLength = 3;
inline constexpr std::size_t kCrcLength = 2;
inline constexpr std::uint8_t kMinHeaderLength = 4;
inline constexpr std::uint8_t kMaxHeaderLength = 32;
// Header byte 1: command code in bits 0 to 3, response flag, bus number.
inline constexpr std::uint8_t kCommandMask = 0x0F;
inline constexpr std::uint8_t kResponseFlag = 0x10;
inline constexpr unsigned kBusShift = 5;
// The most bytes one transport read or write of a client carries.
inline constexpr std::size_t kTransferBufferSize = 1452;

namespace command {
inline constexpr std::uint8_t kOpen = 0;
inline constexpr std::uint8_t kClose = 1;
inline constexpr std::uint8_t kFlush = 2;
inline constexpr std::uint8_t kSet = 3;
inline constexpr std::uint8_t kExamine = 4;
inline constexpr std::uint8_t kErase = 5;
inline constexpr std::uint8_t kMode = 6;
inline constexpr std::uint8_t kTransmit = 8;
inline constexpr std::uint8_t kReceive = 9;
inline constexpr std::uint8_t kSetResponse = 10;
inline constexpr std::uint8_t kRebase = 11;
inline constexpr std::uint8_t kVersion = 15;
} // namespace command

// CAN identifier words of the mode requests: an 11-bit identifier sits in
// bits 18 to 28 beside its flag; a 29-bit one carries a flag of its own.
inline constexpr std::uint32_t kStandardIdentifierFlag = 0x40000000u;
inline constexpr std::uint32_t kExtendedIdentifierFlag = 0x80000000u;
inline constexpr unsigned kStandardIdentifierShift = 18;

// Every request the clients make is on bus 1.
inline constexpr std::uint8_t kClientBus = 1;

void PutBig16(std::uint8_t* to, std::uint16_t value);
void PutBig32(std::uint8_t* to, std::uint32_t value);
std::uint16_t GetBig16(const std::uint8_t* from);
std::uint32_t GetBig32(const std::uint8_t* from);

// One request frame and its state. The frame bytes hold sync bytes, header
// and header CRC: the longest header, 17 bytes, needs 22.
struct CFrame {
    std::uint8_t bytes[24] = {};
    const std::uint8_t* payload = nullptr; // not owned
    std::uint32_t payloadLength = 0;
    std::uint8_t payloadCrc[2] = {}; // big-endian
    bool hasPayloadCrc = false;
    bool payloadAttached = false;
    bool sent = false;
    CTimeout timeout;
    // Where the frame sits in its transfer, and the bytes it covers.
    std::uint32_t offset = 0;
    std::uint32_t count = 0;

    std::uint8_t* Header() { return bytes + kSyncLength; }
    const std::uint8_t* Header() const { return bytes + kSyncLength; }
    std::uint8_t HeaderLength() const { return bytes[kSyncLength]; }
    std::uint8_t Sequence() const { return Header()[3]; }
    std::uint8_t Command() const { return Header()[1] & kCommandMask; }
    // Sync bytes, header and header CRC.
    std::size_t HeaderFrameSize() const { return kSyncLength + HeaderLength() + kCrcLength; }
    // Everything written for the frame.
    std::size_t WireSize() const;
};

// Starts a frame: sync bytes and the first three header bytes.
void BeginFrame(CFrame& frame, std::uint8_t headerLength, std::uint8_t commandByte, std::uint8_t handle);
std::uint8_t CommandByte(std::uint8_t code, std::uint8_t bus);

// Gives the frame the counter's next sequence number (the counter then
// moves on, 255 to 0), seals its header with the CRC and starts its
// time-out at the current tick.
void NumberFrame(CFrame& frame, std::uint8_t& sequenceCounter, std::uint32_t timeout);

// Writes one whole frame: sync bytes, header, header CRC and, with a payload,
// the payload and (when asked) its CRC. Requests and answers alike.
void AppendFrame(std::vector<std::uint8_t>& out, const std::uint8_t* header, std::size_t headerLength,
                 const std::uint8_t* payload = nullptr, std::size_t payloadLength = 0, bool payloadCrc = true);

} // namespace qrn::gw
