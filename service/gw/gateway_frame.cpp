#include "service/gw/gateway_frame.h"

#include "service/gw/crc.h"
#include "service/gw/tick_clock.h"

#include <cstring>

namespace qrn::gw {

void PutBig16(std::uint8_t* to, std::uint16_t value)
{
    to[0] = static_cast<std::uint8_t>(value >> 8);
    to[1] = static_cast<std::uint8_t>(value);
}

void PutBig32(std::uint8_t* to, std::uint32_t value)
{
    PutBig16(to, static_cast<std::uint16_t>(value >> 16));
    PutBig16(to + 2, static_cast<std::uint16_t>(value));
}

std::uint16_t GetBig16(const std::uint8_t* from)
{
    return static_cast<std::uint16_t>((from[0] << 8) | from[1]);
}

std::uint32_t GetBig32(const std::uint8_t* from)
{
    return (std::uint32_t(GetBig16(from)) << 16) | GetBig16(from + 2);
}

std::size_t CFrame::WireSize() const
{
    std::size_t size = HeaderFrameSize();
    if (payloadAttached) {
        size += payloadLength;
        if (hasPayloadCrc)
            size += kCrcLength;
    }
    return size;
}

std::uint8_t CommandByte(std::uint8_t code, std::uint8_t bus)
{
    return static_cast<std::uint8_t>((code & kCommandMask) | (bus << kBusShift));
}

void BeginFrame(CFrame& frame, std::uint8_t headerLength, std::uint8_t commandByte, std::uint8_t handle)
{
    std::memcpy(frame.bytes, kSync, kSyncLength);
    std::uint8_t* header = frame.Header();
    header[0] = headerLength;
    header[1] = commandByte;
    header[2] = handle;
}

void NumberFrame(CFrame& frame, std::uint8_t& sequenceCounter, std::uint32_t timeout)
{
    std::uint8_t* header = frame.Header();
    header[3] = sequenceCounter++;
    const std::uint8_t length = frame.HeaderLength();
    PutBig16(header + length, Crc16(header, length));
    frame.timeout.SetTimeout(timeout);
    frame.timeout.SetStart(TickClock().GetTickCount());
}

void AppendFrame(std::vector<std::uint8_t>& out, const std::uint8_t* header, std::size_t headerLength,
                 const std::uint8_t* payload, std::size_t payloadLength, bool payloadCrc)
{
    std::uint8_t crc[kCrcLength];
    out.insert(out.end(), kSync, kSync + kSyncLength);
    out.insert(out.end(), header, header + headerLength);
    PutBig16(crc, Crc16(header, headerLength));
    out.insert(out.end(), crc, crc + kCrcLength);
    if (payloadLength == 0)
        return;
    out.insert(out.end(), payload, payload + payloadLength);
    if (payloadCrc) {
        PutBig16(crc, Crc16(payload, payloadLength));
        out.insert(out.end(), crc, crc + kCrcLength);
    }
}

} // namespace qrn::gw
