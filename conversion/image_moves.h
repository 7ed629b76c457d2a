#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// The vocabulary the version steps are written in: copies of byte ranges
// from the old image into the new one, and records re-packed by run lists.
// Every offset is checked against both images; a move outside them is a
// fault in a step's table and raises std::out_of_range.

// One run of a run list: source bytes, zero bytes, or a 16-bit word.
struct MoveRun {
    enum class Kind { Copy, Zero, Word };
    Kind What = Kind::Copy;
    std::int32_t Source = 0;
    std::int32_t Length = 0;
    std::int16_t Value = 0;
};

// [src+len]
constexpr MoveRun C(std::int32_t source, std::int32_t length)
{
    return MoveRun {MoveRun::Kind::Copy, source, length, 0};
}
// zN
constexpr MoveRun Z(std::int32_t length)
{
    return MoveRun {MoveRun::Kind::Zero, 0, length, 0};
}
// =value
constexpr MoveRun W(std::int16_t value)
{
    return MoveRun {MoveRun::Kind::Word, 0, 2, value};
}

using RunList = std::vector<MoveRun>;

// count records of sourceStride bytes at source become records of
// targetStride bytes at target, each packed from its run list.
struct RecordMove {
    std::int32_t Source = 0;
    std::int32_t Target = 0;
    std::int32_t Count = 1;
    std::int32_t SourceStride = 0;
    std::int32_t TargetStride = 0;
    RunList Runs;
};

// A plain copy as a record move.
inline RecordMove Move(std::int32_t source, std::int32_t target, std::int32_t length)
{
    return RecordMove {source, target, 1, length, length, {C(0, length)}};
}
inline RecordMove Records(std::int32_t source, std::int32_t target, std::int32_t count, std::int32_t sourceStride,
                          std::int32_t targetStride, RunList runs)
{
    return RecordMove {source, target, count, sourceStride, targetStride, std::move(runs)};
}

class CImageMover {
public:
    CImageMover(std::span<std::uint8_t> target, std::span<const std::uint8_t> source)
        : m_target(target), m_source(source)
    {
    }

    void Copy(std::int32_t source, std::int32_t target, std::int32_t length);
    // Copies from the new image into itself (a block moved after a rule).
    void CopyWithinTarget(std::int32_t from, std::int32_t to, std::int32_t length);
    void Zero(std::int32_t target, std::int32_t length);
    // Records of a move, offset by the blocks' starts.
    void Apply(const RecordMove& move, std::int32_t sourceBase = 0, std::int32_t targetBase = 0);
    void Apply(const std::vector<RecordMove>& moves, std::int32_t sourceBase = 0, std::int32_t targetBase = 0);

    std::int16_t Old16(std::int32_t offset) const;
    std::uint16_t OldWord(std::int32_t offset) const { return static_cast<std::uint16_t>(Old16(offset)); }
    std::int16_t New16(std::int32_t offset) const;
    std::uint16_t NewWord(std::int32_t offset) const { return static_cast<std::uint16_t>(New16(offset)); }
    void Set16(std::int32_t offset, std::int16_t value);
    void SetWord(std::int32_t offset, std::uint16_t value) { Set16(offset, static_cast<std::int16_t>(value)); }
    // High word first, as the second-generation rates are stored.
    void Set32HighFirst(std::int32_t offset, std::uint32_t value);
    void Set32(std::int32_t offset, std::uint32_t value);

    std::span<std::uint8_t> Target() const { return m_target; }
    std::span<const std::uint8_t> Source() const { return m_source; }

private:
    void CheckTarget(std::int32_t offset, std::int32_t length) const;
    void CheckSource(std::int32_t offset, std::int32_t length) const;

    std::span<std::uint8_t> m_target;
    std::span<const std::uint8_t> m_source;
};
