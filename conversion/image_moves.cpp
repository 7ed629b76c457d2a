/*
 * Moves bytes from an old image into a new one and checks each range before touching memory. Apply
 * turns a run list into Copy, Zero and Set16 calls, and words are built low byte first whatever
 * the host's byte order. The checks are made per run, not for a whole move list, so a throw midway
 * leaves the earlier writes in place.
 */
#include "conversion/image_moves.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

void Check(std::size_t size, std::int32_t offset, std::int32_t length, const char* which)
{
    // The sum is made in size_t after the sign tests, so it cannot overflow a 32-bit int. An empty
    // range right at the end passes.
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > size)
        throw std::out_of_range(std::string("version step reaches outside the ") + which + " image at " +
                                std::to_string(offset) + " (" + std::to_string(length) + " bytes)");
}

} // namespace

void CImageMover::CheckTarget(std::int32_t offset, std::int32_t length) const
{
    Check(m_target.size(), offset, length, "new");
}

void CImageMover::CheckSource(std::int32_t offset, std::int32_t length) const
{
    Check(m_source.size(), offset, length, "old");
}

void CImageMover::Copy(std::int32_t source, std::int32_t target, std::int32_t length)
{
    CheckSource(source, length);
    CheckTarget(target, length);
    std::memcpy(m_target.data() + target, m_source.data() + source, static_cast<std::size_t>(length));
}

void CImageMover::CopyWithinTarget(std::int32_t from, std::int32_t to, std::int32_t length)
{
    CheckTarget(from, length);
    CheckTarget(to, length);
    // The two ranges may overlap, which memmove allows and the memcpy in Copy does not.
    std::memmove(m_target.data() + to, m_target.data() + from, static_cast<std::size_t>(length));
}

void CImageMover::Zero(std::int32_t target, std::int32_t length)
{
    CheckTarget(target, length);
    std::memset(m_target.data() + target, 0, static_cast<std::size_t>(length));
}

// Source offsets count from the record's start, while target runs are packed one after another:
// C(0, 126), Z(2), C(126, 4) puts source bytes 126 to 129 at 128 to 131. Run lengths are not
// compared with TargetStride, so a shorter list leaves the record's tail unwritten.
void CImageMover::Apply(const RecordMove& move, std::int32_t sourceBase, std::int32_t targetBase)
{
    for (std::int32_t i = 0; i < move.Count; ++i) {
        const std::int32_t source = sourceBase + move.Source + i * move.SourceStride;
        std::int32_t target = targetBase + move.Target + i * move.TargetStride;
        for (const MoveRun& run : move.Runs) {
            switch (run.What) {
            case MoveRun::Kind::Copy: Copy(source + run.Source, target, run.Length); break;
            case MoveRun::Kind::Zero: Zero(target, run.Length); break;
            case MoveRun::Kind::Word: Set16(target, run.Value); break;
            }
            target += run.Length;
        }
    }
}

void CImageMover::Apply(const std::vector<RecordMove>& moves, std::int32_t sourceBase, std::int32_t targetBase)
{
    for (const RecordMove& move : moves)
        Apply(move, sourceBase, targetBase);
}

std::int16_t CImageMover::Old16(std::int32_t offset) const
{
    CheckSource(offset, 2);
    return static_cast<std::int16_t>(m_source[static_cast<std::size_t>(offset)] |
                                     (m_source[static_cast<std::size_t>(offset) + 1] << 8));
}

std::int16_t CImageMover::New16(std::int32_t offset) const
{
    CheckTarget(offset, 2);
    return static_cast<std::int16_t>(m_target[static_cast<std::size_t>(offset)] |
                                     (m_target[static_cast<std::size_t>(offset) + 1] << 8));
}

void CImageMover::Set16(std::int32_t offset, std::int16_t value)
{
    CheckTarget(offset, 2);
    m_target[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
    m_target[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// 0x0001C200 is stored as the bytes 01 00 00 C2: high word first, but each word still low byte
// first.
void CImageMover::Set32HighFirst(std::int32_t offset, std::uint32_t value)
{
    SetWord(offset, static_cast<std::uint16_t>(value >> 16));
    SetWord(offset + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

void CImageMover::Set32(std::int32_t offset, std::uint32_t value)
{
    SetWord(offset, static_cast<std::uint16_t>(value & 0xFFFF));
    SetWord(offset + 2, static_cast<std::uint16_t>(value >> 16));
}
