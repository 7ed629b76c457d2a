#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

// Bytes a driver received beyond what its read asked for, served first by
// the reads after it. The buffer is made at its first use.
class CHeldBytes {
public:
    explicit CHeldBytes(int size) : m_size(size) {}

    int Size() const { return m_size; }
    // Where a receive puts the bytes; Hold says how many came.
    std::uint8_t* Space()
    {
        if (!m_bytes)
            m_bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(m_size));
        return m_bytes.get();
    }
    void Hold(long count)
    {
        m_start = 0;
        m_end = count > 0 ? static_cast<int>(count) : 0;
    }
    // At most count of the held bytes into buffer; how many.
    int Take(int count, std::uint8_t* buffer)
    {
        const int take = std::min(count, m_end - m_start);
        if (take <= 0)
            return 0;
        std::memcpy(buffer, m_bytes.get() + m_start, static_cast<std::size_t>(take));
        m_start += take;
        return take;
    }
    void Clear() { m_start = m_end = 0; }

private:
    const int m_size;
    std::unique_ptr<std::uint8_t[]> m_bytes;
    int m_start = 0;
    int m_end = 0;
};
