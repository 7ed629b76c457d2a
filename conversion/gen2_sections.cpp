/*
 * Reads little-endian words, bytes, text and sub-ranges from a borrowed run of bytes. Offsets are
 * tested before use, and Text gets its bounds from Sub, so a bad offset gives 0 or an empty
 * result.
 */
#include "conversion/gen2_sections.h"

#include <algorithm>

namespace gen2 {

std::int16_t Bytes::Int16(std::int32_t offset) const
{
    // Both bytes must fit: an offset on the last byte gives 0, not half a word.
    if (offset < 0 || static_cast<std::size_t>(offset) + 2 > m_bytes.size())
        return 0;
    return static_cast<std::int16_t>(m_bytes[static_cast<std::size_t>(offset)] |
                                     (m_bytes[static_cast<std::size_t>(offset) + 1] << 8));
}

std::uint8_t Bytes::Byte(std::int32_t offset) const
{
    if (offset < 0 || static_cast<std::size_t>(offset) >= m_bytes.size())
        return 0;
    return m_bytes[static_cast<std::size_t>(offset)];
}

std::string Bytes::Text(std::int32_t offset, std::int32_t maxBytes) const
{
    const Bytes field = Sub(offset, maxBytes);
    const auto* begin = reinterpret_cast<const char*>(field.data());
    // Without a NUL, find returns the end and the text is the whole clipped field.
    const auto* end = std::find(begin, begin + field.size(), '\0');
    return std::string(begin, end);
}

Bytes Bytes::Sub(std::int32_t offset, std::int32_t length) const
{
    if (offset < 0 || length <= 0 || static_cast<std::size_t>(offset) >= m_bytes.size())
        return Bytes();
    const std::size_t room = m_bytes.size() - static_cast<std::size_t>(offset);
    return Bytes(m_bytes.subspan(static_cast<std::size_t>(offset), std::min(room, static_cast<std::size_t>(length))));
}

} // namespace gen2
