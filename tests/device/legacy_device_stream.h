/*
 * Builds binary test chunks in memory. CBytes is a buffer whose setters write at a given offset
 * and return the buffer, so calls can be chained, and Chunk puts a header in front of the finished
 * body.
 */
#pragma once

// The chunks of the older KVR device format, byte by byte.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kvrdevtest {

// Little-endian bytes.
class CBytes {
public:
    // The size is fixed here. A write past it throws std::out_of_range through at(), and bytes
    // nobody writes stay 0 as padding.
    explicit CBytes(std::size_t size = 0) : m_bytes(size, 0) {}

    CBytes& U16(std::size_t offset, std::uint16_t value)
    {
        Put(offset, value, 2);
        return *this;
    }
    CBytes& I32(std::size_t offset, std::int32_t value)
    {
        Put(offset, static_cast<std::uint32_t>(value), 4);
        return *this;
    }
    CBytes& F64(std::size_t offset, double value)
    {
        std::uint64_t bits = 0;
        // Copies the bit pattern of the double, where a cast would convert its value.
        std::memcpy(&bits, &value, sizeof bits);
        Put(offset, bits, 8);
        return *this;
    }
    CBytes& Byte(std::size_t offset, std::uint8_t value)
    {
        m_bytes.at(offset) = value;
        return *this;
    }
    CBytes& Text(std::size_t offset, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            m_bytes.at(offset + i) = static_cast<std::uint8_t>(text[i]);
        return *this;
    }
    std::string Str() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    // Writes the lowest byte first whatever the host's byte order: 0x0640 with width 2 becomes 40
    // 06.
    void Put(std::size_t offset, std::uint64_t value, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            m_bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
    std::vector<std::uint8_t> m_bytes;
};

// A chunk: the 16-byte header, then the body.
inline std::string Chunk(const std::string& tag, std::int32_t version, const std::string& body)
{
    CBytes header(16);
    // The tag field has 8 bytes, and a longer tag would run into the version behind it.
    header.Text(0, tag.substr(0, 8));
    header.I32(8, version);
    // The size counts the header as well, so a 14-byte body gives 30.
    header.I32(12, static_cast<std::int32_t>(body.size() + 16));
    return header.Str() + body;
}

// A device group's header block.
inline std::string Gexconn(std::int16_t type, std::uint16_t serial, std::int16_t pins, std::int16_t speeds,
                    const std::string& name = {}, std::uint16_t bus = 1, std::uint16_t diagnostic = 7676)
{
    // The name has bytes 8 to 263, at most 256 characters before the counts.
    CBytes body(268);
    body.U16(0, static_cast<std::uint16_t>(type)).U16(2, serial).U16(4, bus).U16(6, diagnostic).Text(8, name);
    body.U16(264, static_cast<std::uint16_t>(pins)).U16(266, static_cast<std::uint16_t>(speeds));
    return Chunk("GEXCONN", 101, body.Str());
}

} // namespace kvrdevtest
