#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// One little-endian 16-bit word of a configuration image, reached by its byte
// offset, to read. A word that does not lie wholly inside the image reads as
// 0, so a stale or wrong offset can never read other memory.
class CImageWord {
public:
    CImageWord(const std::uint8_t* image, std::size_t imageSize, std::int32_t offset)
        : m_image(image), m_imageSize(imageSize), m_offset(offset)
    {
    }

    bool IsValid() const
    {
        return m_image != nullptr && m_offset >= 0 &&
               static_cast<std::size_t>(m_offset) + 2 <= m_imageSize;
    }

    std::int16_t Get() const
    {
        if (!IsValid())
            return 0;
        const std::uint8_t* p = m_image + m_offset;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    }

    std::uint16_t GetUnsigned() const { return static_cast<std::uint16_t>(Get()); }

    std::int32_t GetOffset() const { return m_offset; }

private:
    const std::uint8_t* m_image;
    std::size_t m_imageSize;
    std::int32_t m_offset;
};

// Writes the little-endian word at the byte offset of bytes; a word that does
// not lie wholly inside them is left unwritten (false), so a stale or wrong
// offset can never touch other memory.
inline bool SetImageWord(std::span<std::uint8_t> bytes, std::int32_t offset, std::int16_t value)
{
    if (bytes.data() == nullptr || offset < 0 || static_cast<std::size_t>(offset) + 2 > bytes.size())
        return false;
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(bits & 0xFF);
    bytes[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>(bits >> 8);
    return true;
}
