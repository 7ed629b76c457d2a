#pragma once

#include <cstdint>
#include <vector>

// One contiguous piece of device memory and the image a HEX file gives it.
// HEX addresses may be translated: when both masks are set and the address's
// selected bits match, the address is cut with the AND mask, and the
// programmed range goes to the device ORed with the OR value.
class CHEXMemoryRegion {
public:
    // end is the last address of the region, included.
    CHEXMemoryRegion(std::uint32_t start, std::uint32_t end, std::uint32_t matchMask, std::uint32_t matchValue,
                     std::uint32_t orValue, std::uint32_t andMask);

    void SetSwapBytes(bool swap) { m_swapBytes = swap; }
    void SetAlignTo64(bool align) { m_alignTo64 = align; }

    std::uint32_t GetStart() const { return m_start; }
    std::uint32_t GetEnd() const { return m_end; }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_buffer.size()); }
    std::uint8_t* GetData() { return m_buffer.data(); }
    const std::uint8_t* GetData() const { return m_buffer.data(); }

    // Whether the translated address lies in the region.
    bool Contains(std::uint32_t address) const;
    void Translate(std::uint32_t& address) const;

    std::uint32_t GetLowMark() const { return m_lowMark; }
    void SetLowMark(std::uint32_t mark) { m_lowMark = mark; }
    std::uint32_t GetHighMark() const { return m_highMark; }
    void SetHighMark(std::uint32_t mark) { m_highMark = mark; }
    // Whether a byte has been stored; a region without one has no
    // programmed range.
    bool HasData() const { return m_lowMark <= m_highMark; }

    // The programmed range as device addresses; alignment never carries it
    // outside the region.
    std::uint32_t GetFirstAddress() const;
    std::uint32_t GetLastAddress() const;
    std::uint32_t GetProgramLength() const;
    const std::uint8_t* GetProgramData() const;

    void SwapBytesIfSet();

private:
    std::uint32_t FirstInRegion() const;
    std::uint32_t LastInRegion() const;
    std::uint32_t DeviceAddress(std::uint32_t address) const;

    std::uint32_t m_start;
    std::uint32_t m_end;
    bool m_swapBytes = false;
    std::uint32_t m_matchMask;
    std::uint32_t m_matchValue;
    std::uint32_t m_orValue;
    std::uint32_t m_andMask;
    bool m_alignTo64 = false;
    std::uint32_t m_lowMark = 0xFFFFFFFFu;
    std::uint32_t m_highMark = 0;
    std::vector<std::uint8_t> m_buffer;
};
