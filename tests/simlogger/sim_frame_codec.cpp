/*
 * Builds the frames the simulated logger sends and cuts the incoming byte stream into requests.
 * Feed only collects bytes; Next does the work and is called until it returns nothing, since one
 * Feed may complete several requests or none. Both directions use the same checksum, sent high
 * byte first and leaving out the preamble.
 */
#include "tests/simlogger/sim_frame_codec.h"

namespace simlogger {

// Each byte is XORed into the high half and shifted out bit by bit. The ASCII digits 123456789
// give 0x29B1; no bytes at all give 0xFFFF.
std::uint16_t FrameCrc(const std::uint8_t* data, std::size_t count)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

static void AppendCrc(Bytes& to, std::uint16_t crc)
{
    to.push_back(static_cast<std::uint8_t>(crc >> 8));
    to.push_back(static_cast<std::uint8_t>(crc & 0xFF));
}

// The header's first byte must be its own length, as a receiver finds the end of the header by it.
// A 7-byte header with 4 data bytes makes 3 + 7 + 2 + 4 + 2 = 18 bytes.
Bytes EncodeFrame(const Bytes& header, const Bytes& data, bool dataCrc)
{
    Bytes frame{0x80, 0x81, 0x86};
    frame.insert(frame.end(), header.begin(), header.end());
    AppendCrc(frame, FrameCrc(header.data(), header.size()));
    if (!data.empty()) {
        frame.insert(frame.end(), data.begin(), data.end());
        if (dataCrc)
            AppendCrc(frame, FrameCrc(data.data(), data.size()));
    }
    return frame;
}

void RequestParser::Feed(const std::uint8_t* data, std::size_t count)
{
    m_held.insert(m_held.end(), data, data + count);
}

std::optional<Request> RequestParser::Next()
{
    for (;;) {
        std::size_t start = 0;
        while (start + 2 < m_held.size()
               && !(m_held[start] == 0x80 && m_held[start + 1] == 0x81 && m_held[start + 2] == 0x86))
            ++start;
        if (start + 2 >= m_held.size()) {
            // Keep a possible beginning of a preamble.
            const std::size_t keep = m_held.size() < 2 ? m_held.size() : 2;
            m_held.erase(m_held.begin(), m_held.end() - static_cast<std::ptrdiff_t>(keep));
            return std::nullopt;
        }
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(start));
        if (m_held.size() < 4)
            return std::nullopt;
        const std::size_t headerLength = m_held[3];
        if (m_held.size() < 3 + headerLength + 2)
            return std::nullopt;
        const std::uint8_t* header = m_held.data() + 3;
        const std::uint16_t sent = static_cast<std::uint16_t>((header[headerLength] << 8) | header[headerLength + 1]);
        // Only the preamble is dropped, not the supposed frame, because a real frame may begin
        // inside it.
        if (headerLength < 4 || FrameCrc(header, headerLength) != sent) {
            m_held.erase(m_held.begin(), m_held.begin() + 3);
            continue;
        }
        Request request;
        request.header.assign(header, header + headerLength);
        std::size_t frameLength = 3 + headerLength + 2;
        // Only a write request carries data: the block length of bytes 8-9.
        if ((request.header[1] & 0x0F) == 3 && headerLength >= 12) {
            const std::size_t dataLength = static_cast<std::size_t>((request.header[8] << 8) | request.header[9]);
            if (dataLength > 0) {
                // Nothing of the frame is consumed yet; the next call parses it again from its
                // preamble.
                if (m_held.size() < frameLength + dataLength + 2)
                    return std::nullopt;
                const std::uint8_t* data = m_held.data() + frameLength;
                request.data.assign(data, data + dataLength);
                const std::uint16_t dataCrc
                    = static_cast<std::uint16_t>((data[dataLength] << 8) | data[dataLength + 1]);
                // A request with damaged data is still handed on, so that Memory can answer it
                // with kBadCrc.
                request.dataCrcOk = FrameCrc(data, dataLength) == dataCrc;
                frameLength += dataLength + 2;
            }
        }
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(frameLength));
        return request;
    }
}

} // namespace simlogger
