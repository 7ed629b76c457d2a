#pragma once

// The device side's own frame codec, written apart from the program's so
// that each checks the other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace simlogger {

using Bytes = std::vector<std::uint8_t>;

// CRC-16, polynomial 0x1021 from 0xFFFF, computed bit by bit.
std::uint16_t FrameCrc(const std::uint8_t* data, std::size_t count);

// Preamble, header, header CRC and, when data is given, data and (unless
// left out) its CRC.
Bytes EncodeFrame(const Bytes& header, const Bytes& data = {}, bool dataCrc = true);

// One request taken from the stream. A write carries the data its header
// announces; dataCrcOk tells whether that data arrived intact.
struct Request {
    Bytes header;
    Bytes data;
    bool dataCrcOk = true;
};

// Collects the bytes the PC sends and cuts them into requests. Bytes that
// are not a frame, and frames whose header CRC fails, are skipped.
class RequestParser {
public:
    void Feed(const std::uint8_t* data, std::size_t count);
    std::optional<Request> Next();
    void Clear() { m_held.clear(); }

private:
    Bytes m_held;
};

} // namespace simlogger
