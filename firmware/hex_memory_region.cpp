/*
 * Holds a region's image, with 0xFF wherever nothing was stored, and works out which part of it is
 * programmed. The marks and buffer offsets use translated region addresses; DeviceAddress turns
 * them into device addresses at the very end.
 */
#include "firmware/hex_memory_region.h"

#include <algorithm>
#include <utility>

// An end below start is raised to start, so the buffer never has less than one byte.
CHEXMemoryRegion::CHEXMemoryRegion(std::uint32_t start, std::uint32_t end, std::uint32_t matchMask,
                                   std::uint32_t matchValue, std::uint32_t orValue, std::uint32_t andMask)
    : m_start(start)
    , m_end(std::max(start, end))
    , m_matchMask(matchMask)
    , m_matchValue(matchValue)
    , m_orValue(orValue)
    , m_andMask(andMask)
    , m_buffer(static_cast<std::size_t>(m_end) - m_start + 1, 0xFF)
{
}

void CHEXMemoryRegion::Translate(std::uint32_t& address) const
{
    if (m_matchMask != 0 && m_andMask != 0 && (address & m_matchMask) == (m_matchMask & m_matchValue))
        address &= m_andMask;
}

bool CHEXMemoryRegion::Contains(std::uint32_t address) const
{
    Translate(address);
    return address >= m_start && address <= m_end;
}

std::uint32_t CHEXMemoryRegion::FirstInRegion() const
{
    // With alignment, marks 0x2210 and 0x2251 widen to 0x2200 and 0x227F, a length of 0x80.
    std::uint32_t first = m_lowMark;
    if (m_alignTo64)
        first &= ~0x3Fu;
    return std::max(first, m_start);
}

std::uint32_t CHEXMemoryRegion::LastInRegion() const
{
    std::uint32_t last = m_highMark;
    if (m_alignTo64)
        last |= 0x3Fu;
    return std::min(last, m_end);
}

std::uint32_t CHEXMemoryRegion::DeviceAddress(std::uint32_t address) const
{
    return m_matchMask != 0 ? address | m_orValue : address;
}

std::uint32_t CHEXMemoryRegion::GetFirstAddress() const
{
    return DeviceAddress(FirstInRegion());
}

std::uint32_t CHEXMemoryRegion::GetLastAddress() const
{
    return DeviceAddress(LastInRegion());
}

std::uint32_t CHEXMemoryRegion::GetProgramLength() const
{
    // Without the HasData test the untouched marks would wrap around to a false length.
    return HasData() ? LastInRegion() - FirstInRegion() + 1 : 0;
}

const std::uint8_t* CHEXMemoryRegion::GetProgramData() const
{
    return m_buffer.data() + (HasData() ? FirstInRegion() - m_start : 0);
}

void CHEXMemoryRegion::SwapBytesIfSet()
{
    if (!m_swapBytes)
        return;
    // An odd last byte stays where it is. A second call would undo the swap.
    for (std::size_t i = 0; i + 1 < m_buffer.size(); i += 2)
        std::swap(m_buffer[i], m_buffer[i + 1]);
}
