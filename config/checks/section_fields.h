#pragma once

#include <cstddef>
#include <cstdint>

// Field access for the section comparisons: little-endian words of a record
// in the configuration image, read byte by byte so no alignment is assumed.
namespace section_fields {

inline const std::uint8_t* Bytes(const void* record)
{
    return static_cast<const std::uint8_t*>(record);
}

inline std::uint16_t Word(const std::uint8_t* record, std::size_t offset)
{
    return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

inline std::int16_t SignedWord(const std::uint8_t* record, std::size_t offset)
{
    return static_cast<std::int16_t>(Word(record, offset));
}

inline std::uint32_t DWord(const std::uint8_t* record, std::size_t offset)
{
    return static_cast<std::uint32_t>(Word(record, offset)) | (static_cast<std::uint32_t>(Word(record, offset + 2)) << 16);
}

inline bool WordEquals(const std::uint8_t* a, const std::uint8_t* b, std::size_t offset)
{
    return Word(a, offset) == Word(b, offset);
}

inline bool DWordEquals(const std::uint8_t* a, const std::uint8_t* b, std::size_t offset)
{
    return DWord(a, offset) == DWord(b, offset);
}

// Words at first, first + 2, ... up to and including last.
inline bool WordRunEquals(const std::uint8_t* a, const std::uint8_t* b, std::size_t first, std::size_t last)
{
    for (std::size_t offset = first; offset <= last; offset += 2) {
        if (!WordEquals(a, b, offset))
            return false;
    }
    return true;
}

// A stored count of used records, bounded by the records the array holds; a
// negative one uses none.
inline int UsedCount(std::int32_t stored, int capacity)
{
    if (stored < 0)
        return 0;
    return stored > capacity ? capacity : static_cast<int>(stored);
}

// Equal int16 counts at countOffset, then the first count records (at most
// capacity) of `stride` bytes from `first` equal by recordEquals.
template <class RecordEquals>
bool CountedRecordsEqual(const std::uint8_t* a, const std::uint8_t* b, std::size_t countOffset, int capacity,
                         std::size_t first, std::size_t stride, RecordEquals recordEquals)
{
    const std::int16_t count = SignedWord(a, countOffset);
    if (count != SignedWord(b, countOffset))
        return false;
    const int used = UsedCount(count, capacity);
    for (int i = 0; i < used; ++i) {
        const std::size_t offset = first + stride * static_cast<std::size_t>(i);
        if (!recordEquals(a + offset, b + offset))
            return false;
    }
    return true;
}

// Texts up to and including their first NUL, never past the field: a text
// that fills its field without a NUL ends at the field's end.
inline bool TextEquals(const std::uint8_t* a, const std::uint8_t* b, std::size_t offset, std::size_t fieldSize)
{
    for (std::size_t i = 0; i < fieldSize; ++i) {
        if (a[offset + i] != b[offset + i])
            return false;
        if (a[offset + i] == 0)
            return true;
    }
    return true;
}

} // namespace section_fields
