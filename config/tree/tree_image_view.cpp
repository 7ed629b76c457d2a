/*
 * Reduces each offset-based access to one bounds test, Fits, on which Area, Chanx and Int16 rest
 * directly and Record and ChannelId through them. A failed test gives a window without data, so
 * chained calls stay harmless and end in null or 0. Contains and Overlaps answer the same question
 * for raw pointers, and WriteChanxX relies on Contains before it writes. The free functions at the
 * end check nothing, so their caller must pass a record of at least 4 readable bytes.
 */
#include "config/tree/tree_image_view.h"

#include <cstring>
#include <functional>

CTreeImageView::CTreeImageView(std::uint8_t* data, std::int64_t size)
{
    if (data != nullptr && size >= 0) {
        m_data = data;
        m_size = size;
    }
}

bool CTreeImageView::Fits(std::int64_t offset, std::int64_t bytes) const
{
    // Subtracting instead of adding offset and bytes avoids overflow. In a window of 10 bytes,
    // offset 8 takes 2 bytes but not 3.
    return m_data != nullptr && offset >= 0 && bytes >= 0 && offset <= m_size && bytes <= m_size - offset;
}

CTreeImageView CTreeImageView::Area(std::int64_t offset, std::int64_t bytes) const
{
    return Fits(offset, bytes) ? CTreeImageView(m_data + offset, bytes) : CTreeImageView();
}

CTreeImageView CTreeImageView::Record(std::int64_t offset, std::int64_t recordBytes, std::int64_t index,
                                      std::int64_t count) const
{
    // Bounded so that the product cannot overflow for any 32-bit inputs.
    if (index < 0 || index >= count || recordBytes < 0 || index > (std::int64_t{1} << 31) ||
        recordBytes > (std::int64_t{1} << 31))
        return {};
    // Record 2 of 12-byte records from offset 100 starts at 124.
    return Area(offset + recordBytes * index, recordBytes);
}

CHANX* CTreeImageView::Chanx(std::int64_t offset) const
{
    return Fits(offset, sizeof(CHANX)) ? reinterpret_cast<CHANX*>(m_data + offset) : nullptr;
}

std::int16_t CTreeImageView::ChannelId(std::int64_t offset) const
{
    const CHANX* record = Chanx(offset);
    return record != nullptr ? ReadChanxId(record) : 0;
}

std::int16_t CTreeImageView::Int16(std::int64_t offset) const
{
    if (!Fits(offset, 2))
        return 0;
    // Bytes 0xFF 0xFF give -1, which IsChannelSet treats as no channel.
    return static_cast<std::int16_t>(m_data[offset] | (m_data[offset + 1] << 8));
}

bool CTreeImageView::Contains(const void* p, std::int64_t bytes) const
{
    if (m_data == nullptr || p == nullptr || bytes < 0)
        return false;
    // std::less_equal orders even unrelated pointers, which the built-in operator does not
    // guarantee.
    const std::less_equal<const void*> le;
    const auto* first = static_cast<const std::uint8_t*>(p);
    if (!le(m_data, first) || !le(first, m_data + m_size))
        return false;
    // The subtraction is valid only because the lines above have placed first within the window or
    // at its end.
    return bytes <= m_size - (first - m_data);
}

bool CTreeImageView::Overlaps(const void* p, std::int64_t bytes) const
{
    if (m_data == nullptr || p == nullptr || bytes <= 0)
        return false;
    const std::less<const void*> lt;
    const auto* first = static_cast<const std::uint8_t*>(p);
    // [first, first + bytes) meets [m_data, m_data + m_size)
    return lt(first, m_data + m_size) && lt(m_data, first + bytes);
}

bool CTreeImageView::WriteChanxX(CHANX* record, std::uint16_t x) const
{
    if (!Contains(record, sizeof(CHANX)))
        return false;
    WriteChanxXWord(record, x);
    return true;
}

std::int16_t ReadChanxId(const CHANX* record)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint16_t ReadChanxX(const CHANX* record)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
    return static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
}

void WriteChanxXWord(CHANX* record, std::uint16_t x)
{
    auto* bytes = reinterpret_cast<std::uint8_t*>(record);
    bytes[2] = static_cast<std::uint8_t>(x & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(x >> 8);
}
