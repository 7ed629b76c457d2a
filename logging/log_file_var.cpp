/*
 * Buffers the samples of a logged channel, tracks their bounds and CRC, and brings them to their
 * place in the logged-data file. Each channel fills one of two buffers while the other may still
 * be going out; Flush swaps them after FinishWrite has taken back the earlier write. Full buffers
 * go straight to the output while they fit in the reserved room, and otherwise to a temporary
 * file, after which the channel stays with that file. Init comes before any samples, Seal may
 * follow the last one, and CopyToLogFile completes the channel, with the output positioned at the
 * channel's start.
 */
#include "logging/log_file_var.h"

#include "foundation/crc.h"
#include "foundation/file_exceptions.h"
#include "logging/logging_rates.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint8_t kPadding = 0x5A;
// The logging block's other two channel lists count towards the budget.
constexpr std::int32_t kExtraCountA = 19388;
constexpr std::int32_t kExtraCountB = 19660;
constexpr std::int32_t kUptimeChannel = 19856;

// Copies the bytes instead of casting the pointer, since p need not be aligned for a 16-bit read.
std::int16_t Int16At(const std::uint8_t* p)
{
    std::int16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

std::uint32_t GetLogVarBudget(const std::uint8_t* logging, std::uint64_t physicalMemory, std::uint32_t pageSize)
{
    const std::uint64_t twoPages = 2ull * pageSize;
    // A memory size of zero counts as unknown and gets the minimum.
    if (physicalMemory == 0)
        return static_cast<std::uint32_t>(twoPages);
    const std::int64_t n = std::int64_t {Int16At(logging + logging_block::kNormalCount)} +
                           Int16At(logging + logging_block::kFastestCount) + Int16At(logging + kExtraCountA) +
                           Int16At(logging + kExtraCountB);
    // With 10,000,000 bytes of memory and 100 channels, each gets 20,000 bytes, which 4096-byte
    // pages leave between the limits of 8,192 and 262,144. A count of zero or less gives 0 here,
    // which the clamp raises to two pages.
    std::uint64_t b = n > 0 ? static_cast<std::uint64_t>(double(physicalMemory) * 0.2 / double(n)) : 0;
    b = std::clamp<std::uint64_t>(b, twoPages, std::numeric_limits<std::uint32_t>::max());
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(64ull * pageSize, b));
}

std::uint32_t FitLogVarBudget(std::uint32_t budget, std::uint64_t largestSamples, std::uint32_t pageSize)
{
    if (pageSize == 0)
        return budget;
    // A fifth of the samples, rounded up to whole pages: 100,000 bytes give 20,000, which becomes
    // 20,480 with 4096-byte pages, so the fitted budget is 40,960. A smaller budget passed in
    // stays as it is.
    const std::uint64_t buffer = (largestSamples / 5 + pageSize - 1) / pageSize * pageSize;
    const std::uint64_t fitted = std::max<std::uint64_t>(2 * buffer, 2ull * pageSize);
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(budget, fitted));
}

std::uint64_t LogVarSampleBytes(const std::uint8_t* logInfo, std::uint32_t frames)
{
    const bool wide = Int16At(logInfo + logging_block::kEntryWide) != 0;
    const std::int16_t rateCode = Int16At(logInfo + logging_block::kEntryRateCode);
    return std::uint64_t {static_cast<std::uint32_t>(LogRates[static_cast<std::size_t>(ClampRateCode(rateCode))])} *
           frames * (wide ? 4u : 2u);
}

// m_buffer is declared before m_memory and so is set first, which the size of the allocation
// relies on.
CLogVarMemory::CLogVarMemory(std::size_t pageSize, std::size_t sectorSize, std::uint32_t budget, std::size_t channels)
    : m_buffer(CAsyncLogVarFlushCtx::Bytes(pageSize, sectorSize, budget / 2)), m_channels(channels),
      m_memory(CAsyncLogVarFlushCtx::AlignmentFor(pageSize, sectorSize), std::size_t {2} * m_buffer * channels)
{
    if (channels > 0 && m_memory.Data() == nullptr)
        throw Exception("Out of page-aligned memory");
}

std::uint8_t* CLogVarMemory::Next()
{
    if (m_given == m_channels)
        return nullptr;
    // Each channel takes two adjoining buffers: with buffers of 8,192 bytes the third call returns
    // offset 32,768.
    return m_memory.Data() + std::size_t {2} * m_buffer * m_given++;
}

CLogFileVar::CLogFileVar(std::int16_t index, std::size_t pageSize, std::size_t sectorSize, std::uint32_t budget,
                         std::string tempFolder, CLogVarMemory* memory)
    : CLogFileVar(index, pageSize, sectorSize, budget, std::move(tempFolder),
                  memory != nullptr ? memory->Next() : nullptr, memory != nullptr ? memory->BufferBytes() : 0)
{
}

// The second buffer starts bufferBytes into the channel's piece. Without memory both are given
// null.
CLogFileVar::CLogFileVar(std::int16_t index, std::size_t pageSize, std::size_t sectorSize, std::uint32_t budget,
                         std::string tempFolder, std::uint8_t* memory, std::uint32_t bufferBytes)
    : m_index(index), m_tempFolder(std::move(tempFolder)), m_a(pageSize, sectorSize, budget / 2, memory),
      m_b(pageSize, sectorSize, budget / 2, memory != nullptr ? memory + bufferBytes : nullptr),
      m_capacity(m_a.Size())
{
}

std::uint32_t CLogFileVar::Init(std::uint32_t expectedStart, const std::uint8_t* logInfo, std::uint32_t frames)
{
    m_logInfo = logInfo;
    m_is32Bit = Int16At(logInfo + logging_block::kEntryWide) != 0;
    m_rateMask = Int16At(logInfo + logging_block::kEntryMask);
    m_rateCode = Int16At(logInfo + logging_block::kEntryRateCode);
    m_expectedStart = expectedStart;
    m_dataStart = m_dataEnd = 0;
    // The bounds start reversed so that the first real sample sets both. A channel with only
    // missing samples keeps them that way, smallest above largest.
    m_smallest = m_is32Bit ? std::numeric_limits<std::int32_t>::max() : 32767;
    m_largest = m_is32Bit ? std::numeric_limits<std::int32_t>::min() : -32768;
    const std::uint64_t size = LogVarSampleBytes(logInfo, frames);
    m_room = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
    m_directBytes = 0;
    // The start position and sample width decide where the first fill ends, so it is worked out
    // again here; SetDirectOutput does the same, and the two may come in either order.
    StartFill();
    return m_room;
}

void CLogFileVar::NoteRun16(const std::uint16_t* samples, std::size_t count)
{
    // A 16-bit channel's bounds stay within 16 bits. A missing sample
    // (0xFFFF) counts as the starting bounds, which leaves them as they are
    // and keeps the loop free of branches.
    auto smallest = static_cast<std::int16_t>(m_smallest), largest = static_cast<std::int16_t>(m_largest);
    for (std::size_t i = 0; i < count; ++i) {
        // 0xFFFF becomes 0x7FFF for the smallest and 0x8000 for the largest.
        const std::uint16_t missing = static_cast<std::uint16_t>(-static_cast<int>(samples[i] == 0xFFFF));
        // For any other sample the mask is zero and the value passes through both lines unchanged.
        const auto low = static_cast<std::int16_t>(samples[i] ^ (missing & 0x8000));
        const auto high = static_cast<std::int16_t>(samples[i] ^ (missing & 0x7FFF));
        smallest = std::min(smallest, low);
        largest = std::max(largest, high);
    }
    m_smallest = smallest;
    m_largest = largest;
}

void CLogFileVar::AddSamples16(const std::uint16_t* samples, std::size_t count)
{
    NoteRun16(samples, count);
    // A run may span several buffers: with 200 bytes left, 300 samples put 100 here and the rest
    // go on after a flush. Missing samples are stored like others; only the bounds leave them out.
    while (count > 0) {
        if (m_capacity - Fill().fillLength < 2)
            Flush();
        // Taken again after the flush, which swaps the buffers.
        CAsyncLogVarFlushCtx& fill = Fill();
        const std::size_t n = std::min<std::size_t>(count, (m_capacity - fill.fillLength) / 2);
        std::memcpy(fill.Buffer() + fill.fillLength, samples, 2 * n);
        fill.fillLength += static_cast<std::uint32_t>(2 * n);
        samples += n;
        count -= n;
    }
}

void CLogFileVar::Commit16(std::size_t count)
{
    CAsyncLogVarFlushCtx& fill = Fill();
    // Reads the samples where the caller wrote them, at the pointer from Room16 or Room16Upto, so
    // nothing may flush or append in between.
    NoteRun16(reinterpret_cast<const std::uint16_t*>(fill.Buffer() + fill.fillLength), count);
    fill.fillLength += static_cast<std::uint32_t>(2 * count);
}

void CLogFileVar::Commit16(std::size_t count, std::int16_t smallest, std::int16_t largest)
{
    CAsyncLogVarFlushCtx& fill = Fill();
    m_smallest = std::min<std::int32_t>(m_smallest, smallest);
    m_largest = std::max<std::int32_t>(m_largest, largest);
    fill.fillLength += static_cast<std::uint32_t>(2 * count);
}

void CLogFileVar::AddSample32(const std::uint8_t* logging, std::uint32_t sample)
{
    // A missing sample leaves the bounds alone but is still stored, which keeps later samples in
    // their places.
    if (sample != 0xFFFFFFFFu)
        Note(static_cast<std::int32_t>(sample));
    if (m_capacity - Fill().fillLength < 4)
        Flush();
    const std::int16_t uptime = logging != nullptr ? Int16At(logging + kUptimeChannel) : 0;
    // Only the channel that the logging block names as its uptime channel records events; zero or
    // a null block means none.
    if (uptime > 0 && m_logInfo != nullptr && uptime == Int16At(m_logInfo + logging_block::kEntryChannel)) {
        const std::int32_t rate = LogRates[static_cast<std::size_t>(ClampRateCode(m_rateCode))];
        const std::int32_t period = 1000 / rate;
        const auto value = static_cast<std::int32_t>(sample);
        // Each unbroken run of uptime values is kept as a pair of events, its start tagged 0 and
        // its end tagged 1. At a period of 100, the values 5000, 5100 and 5200 leave a start at
        // index 0 and an end moved on to index 200. A jump to 300 then opens a new pair at index
        // 300.
        if (!m_events.empty() && m_events.back().rtc + period == value) {
            m_events.back().rtc = value;
            m_events.back().index += period;
        } else {
            const std::int32_t index = m_events.empty() ? 0 : m_events.back().index + period;
            m_events.push_back({0, index, value});
            m_events.push_back({1, index, value});
        }
    }
    Append<4>(&sample);
}

// The buffer must be empty when this runs, as the shortened capacity could otherwise fall below
// what it already holds.
void CLogFileVar::StartFill()
{
    const std::uint32_t size = Fill().Size();
    m_capacity = size;
    if (m_output == nullptr || m_file)
        return;
    // Writes straight to the output end on a multiple of the largest power
    // of two the buffer holds: the system then caches the file in pieces
    // that large rather than page by page. The first fill of a channel is
    // cut short to get there.
    std::uint32_t align = 1;
    while (align <= size / 2)
        align *= 2;
    // With a 65,536-byte buffer and a position of 70,000, the end rounds down to 131,072 and the
    // first fill takes 61,072 bytes. The next one starts aligned and takes the full buffer.
    const std::uint64_t at = std::uint64_t {m_expectedStart} + m_dataSize;
    const std::uint64_t end = (at + size) / align * align;
    const std::uint64_t take = end - at;
    // A cut that would split a sample is not made, and the whole buffer is used.
    if (take > 0 && take % (m_is32Bit ? 4u : 2u) == 0)
        m_capacity = static_cast<std::uint32_t>(take);
}

void CLogFileVar::FinishWrite()
{
    if (m_writing == nullptr)
        return;
    // A direct write was counted in m_dataSize when Flush started it; one to the intermediate file
    // is counted only below, once it has ended.
    if (m_writingDirect) {
        if (m_output->WaitAsync(m_writing->Transfer()) < m_writing->fillLength)
            throw EFileWriteFailure("EOF error copying intermediate file to log file", m_output->Name(), 0);
        m_writing->fillLength = 0;
        m_writing = nullptr;
        return;
    }
    // The padded buffer went out whole, so its full size is expected back, not just the samples.
    if (m_file->WaitAsync(m_writing->Transfer()) < m_writing->Size())
        throw EFileRead("EOF writing to intermediate file");
    m_dataSize += m_writing->fillLength;
    m_writing->fillLength = 0;
    m_writing->Reset();
    m_writing = nullptr;
}

void CLogFileVar::Flush()
{
    // Comes first because it frees the other buffer for filling, brings m_dataSize up to date and
    // ends the last write's use of m_crc, which the next write continues.
    FinishWrite();
    CAsyncLogVarFlushCtx& full = Fill();
    if (full.fillLength == 0)
        return;
    full.fillLength = std::min(full.fillLength, full.Size());
    // Once an intermediate file exists, no buffer goes direct again. The direct bytes thus always
    // form the start of the channel, and m_directBytes marks where the file's part begins.
    if (m_output != nullptr && !m_file && std::uint64_t {m_dataSize} + full.fillLength <= m_room) {
        // The samples' place in the output is known: no round trip through
        // the intermediate file. The other buffer fills while they go out,
        // and the CRC takes them on the way.
        m_output->WriteAsync(full.Buffer(), m_expectedStart + m_dataSize, full.fillLength, full.Transfer(),
                             "Copying to Log file", &m_crc, full.fillLength);
        m_dataSize += full.fillLength;
        m_directBytes = m_dataSize;
        m_writing = &full;
        m_writingDirect = true;
        m_fillIsA = !m_fillIsA;
        Fill().fillLength = 0;
        StartFill();
        return;
    }
    m_writing = &full;
    m_writingDirect = false;
    m_fillIsA = !m_fillIsA;
    Fill().fillLength = 0;
    m_capacity = Fill().Size();
    // The whole buffer is written, so the part behind the samples gets a fixed value; the CRC
    // covers fillLength bytes only.
    std::memset(full.Buffer() + full.fillLength, kPadding, full.Size() - full.fillLength);
    if (!m_file) {
        if (m_tempFolder.empty())
            throw EFileWriteFailure("Unable to get folder for intermediate file", m_tempFolder, ENOENT);
        auto file = std::make_unique<CSafeFileHandle>();
        if (!file->OpenTemporary(m_tempFolder, "LIF"))
            throw EFileWriteFailure("Unable to create intermediate file in temp dir", m_tempFolder, file->LastError());
        m_file = std::move(file);
        m_spilled = true;
    }
    // The file offset equals the offset within the channel, so bytes that went direct leave a gap
    // at its start that is never read.
    m_file->WriteAsync(full.Buffer(), m_dataSize, full.Size(), full.Transfer(), "writing to intermediate file", &m_crc,
                       full.fillLength);
}

void CLogFileVar::Seal()
{
    CAsyncLogVarFlushCtx& fill = Fill();
    // A channel with an intermediate file, nothing buffered or too little room is left to
    // CopyToLogFile. A second call does nothing.
    if (m_sealed || m_output == nullptr || m_file || fill.fillLength == 0 ||
        std::uint64_t {m_dataSize} + fill.fillLength > m_room)
        return;
    // The register goes on from the CRC of the buffers before.
    FinishWrite();
    m_sealedCrc = m_crc;
    m_output->WriteAsync(fill.Buffer(), m_expectedStart + m_dataSize, fill.fillLength, fill.Transfer(),
                         "Copying to Log file", &m_sealedCrc, fill.fillLength);
    // The buffers are not swapped and fillLength stays, because CopyToLogFile still needs it to
    // check the write and count the bytes.
    m_sealed = true;
}

void CLogFileVar::CopyToLogFile(CSafeFileHandle& output)
{
    // Channels must be copied in the order of their places, as the output has to stand exactly
    // where this one begins.
    if (output.Tell() != m_expectedStart)
        throw EFileWriteFailure("Attempting to write CLogFileVar out of order", m_file ? m_file->Name() : m_tempFolder, 0);
    m_dataStart = m_expectedStart;
    // What went straight to the output is in place already.
    std::uint32_t copied = m_directBytes;
    output.Seek(m_expectedStart + m_directBytes);
    if (m_file) {
        // The first call sends out what is still buffered and the second waits for it. Only then
        // are m_dataSize and the CRC final and m_a free for reading back.
        Flush();
        Flush();
        while (copied < m_dataSize) {
            // Reads are whole buffers, but only the samples are passed on: 150,000 bytes through a
            // 65,536-byte buffer go out as 65,536, 65,536 and 18,928, without the padding.
            const std::uint32_t chunk = std::min(m_a.Size(), m_dataSize - copied);
            m_file->ReadAsync(m_a.Buffer(), copied, m_a.Size(), m_a.Transfer(), nullptr);
            if (m_file->WaitAsync(m_a.Transfer()) < m_a.Size())
                throw EFileRead("EOF error reading intermediate file");
            output.Write(m_a.Buffer(), chunk, "Copying to Log file");
            copied += chunk;
            m_a.Reset();
        }
    } else if (m_sealed) {
        FinishWrite();
        CAsyncLogVarFlushCtx& fill = Fill();
        if (m_output->WaitAsync(fill.Transfer()) < fill.fillLength)
            throw EFileWriteFailure("EOF error copying intermediate file to log file", m_output->Name(), 0);
        m_crc = m_sealedCrc;
        m_dataSize = m_directBytes + fill.fillLength;
        // Moves the output to the channel's end, which m_dataEnd and the next channel's order
        // check depend on.
        output.Seek(m_expectedStart + m_dataSize);
        copied = m_dataSize;
        fill.fillLength = 0;
        m_sealed = false;
    } else {
        // A direct write may still be updating m_crc, so it has to end before the last samples are
        // added.
        FinishWrite();
        CAsyncLogVarFlushCtx& fill = Fill();
        m_crc = UpdateCrc32(m_crc, fill.Buffer(), static_cast<int>(fill.fillLength));
        m_dataSize = m_directBytes + fill.fillLength;
        output.Write(fill.Buffer(), fill.fillLength, "Copying to Log file");
        copied = m_dataSize;
        fill.fillLength = 0;
    }
    m_dataEnd = output.Tell();
    if (copied != m_dataSize)
        throw EFileWriteFailure("EOF error copying intermediate file to log file", output.Name(), 0);
}
