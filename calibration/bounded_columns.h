#pragma once

#include "foundation/stream_io.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>

// Two columns of N values with a count of the rows in use: a table
// calibration's points, a speed sensor's trigger levels. The count is kept as
// loaded (a stored 25 or -1 saves back unchanged) and capped at N where it is
// set or read. A row outside the columns reads as 0 and takes no write.
template <class First, class Second, std::int16_t N>
class CBoundedColumns {
public:
    using FirstColumn = std::array<First, N>;
    using SecondColumn = std::array<Second, N>;

    std::int16_t Count() const { return std::min(m_count, N); }
    void SetCount(std::int16_t count) { m_count = std::min(count, N); }
    // A copy whose stored count is the capped one.
    CBoundedColumns Capped() const
    {
        CBoundedColumns copy = *this;
        copy.m_count = Count();
        return copy;
    }

    First FirstAt(int row) const { return InColumns(row) ? m_first[static_cast<std::size_t>(row)] : First {}; }
    Second SecondAt(int row) const { return InColumns(row) ? m_second[static_cast<std::size_t>(row)] : Second {}; }
    void SetFirstAt(int row, First value)
    {
        if (InColumns(row))
            m_first[static_cast<std::size_t>(row)] = value;
    }
    void SetSecondAt(int row, Second value)
    {
        if (InColumns(row))
            m_second[static_cast<std::size_t>(row)] = value;
    }

    // Both whole columns, rows beyond the count included.
    void Get(FirstColumn& first, SecondColumn& second) const
    {
        first = m_first;
        second = m_second;
    }
    void Set(const FirstColumn& first, const SecondColumn& second)
    {
        m_first = first;
        m_second = second;
    }
    First* FirstData() { return m_first.data(); }
    Second* SecondData() { return m_second.data(); }

    // Every value 0; the count is left as it is.
    void ClearValues()
    {
        m_first.fill(First {});
        m_second.fill(Second {});
    }

    // The first column, the second, then the stored count, as archives hold
    // them.
    void Load(std::istream& stream)
    {
        for (First& value : m_first)
            ReadValue(stream, value);
        for (Second& value : m_second)
            ReadValue(stream, value);
        ReadStreamShort(stream, m_count);
    }
    void Save(std::ostream& stream) const
    {
        for (First value : m_first)
            WriteValue(stream, value);
        for (Second value : m_second)
            WriteValue(stream, value);
        WriteStreamShort(stream, m_count);
    }

    // The whole columns and the stored count.
    bool operator==(const CBoundedColumns&) const = default;

private:
    static bool InColumns(int row) { return row >= 0 && row < N; }
    static void ReadValue(std::istream& stream, std::int32_t& value) { ReadStreamInt(stream, value); }
    static void ReadValue(std::istream& stream, std::int16_t& value) { ReadStreamShort(stream, value); }
    static void WriteValue(std::ostream& stream, std::int32_t value) { WriteStreamInt(stream, value); }
    static void WriteValue(std::ostream& stream, std::int16_t value) { WriteStreamShort(stream, value); }

    FirstColumn m_first {};
    SecondColumn m_second {};
    std::int16_t m_count = 0;
};
