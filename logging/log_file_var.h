#pragma once

#include "logging/logged_data_format.h"
#include "logging/safe_file_handle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The samples of one logged channel while a log image is decoded: kept in
// two aligned buffers, spilled when there are many (straight to their place
// in the logged-data file when it is given, else to a temporary file), and
// the rest copied into the logged-data file in one piece afterwards.
class ILogFileVar {
public:
    virtual ~ILogFileVar() = default;
    virtual void AddSample16(std::uint16_t sample) = 0;
    // logging is the logging block, for the device uptime channel.
    virtual void AddSample32(const std::uint8_t* logging, std::uint32_t sample) = 0;
    virtual const std::vector<LdDeviceEvent>& GetLogFileEvents() const = 0;
    virtual void CopyToLogFile(CSafeFileHandle& output) = 0;
    virtual void CloseIntermediateFile() = 0;
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    virtual const std::uint8_t* GetLogInfo() const = 0;
    virtual bool Is32Bit() const = 0;
    virtual std::int16_t GetRateCode() const = 0;
    virtual std::uint32_t GetDataSize() const = 0;
    virtual std::int32_t GetMin() const = 0;
    virtual std::int32_t GetMax() const = 0;
    virtual std::uint32_t GetCrc() const = 0;
    virtual std::uint32_t GetDataStart() const = 0;
    virtual std::uint32_t GetDataEnd() const = 0;
    virtual std::int32_t GetRateMask() const = 0;
};

// The per-channel memory budget: a fifth of physical memory shared by the
// channels, at least two pages, at most 64.
std::uint32_t GetLogVarBudget(const std::uint8_t* logging, std::uint64_t physicalMemory, std::uint32_t pageSize);
// The budget for a conversion whose largest channel takes largestSamples
// bytes: no more than lets each of its two buffers hold a fifth of them, at
// least two pages. Buffers that a channel fills only near the end of the
// image would send all of its samples out at once after the decode, instead
// of beside it.
std::uint32_t FitLogVarBudget(std::uint32_t budget, std::uint64_t largestSamples, std::uint32_t pageSize);
// The bytes a channel's samples take for that many frames (its LOG_INFO
// entry's rate and width).
std::uint64_t LogVarSampleBytes(const std::uint8_t* logInfo, std::uint32_t frames);

// The buffers of all the channels of a conversion in one piece of aligned
// memory: mapped and given back once for the conversion rather than twice
// for each channel.
class CLogVarMemory {
public:
    // For channels of the budget and sizes CLogFileVar takes.
    CLogVarMemory(std::size_t pageSize, std::size_t sectorSize, std::uint32_t budget, std::size_t channels);
    CLogVarMemory(const CLogVarMemory&) = delete;
    CLogVarMemory& operator=(const CLogVarMemory&) = delete;

    // The memory of the next channel's two buffers; null once all are given.
    std::uint8_t* Next();
    // The bytes of one buffer.
    std::uint32_t BufferBytes() const { return m_buffer; }

private:
    std::uint32_t m_buffer;
    std::size_t m_channels;
    std::size_t m_given = 0;
    AlignedMemory m_memory;
};

class CLogFileVar final : public ILogFileVar {
public:
    // Buffers of budget / 2 each; the intermediate file goes in tempFolder.
    // With memory, the buffers are taken from it (it outlives the channel).
    CLogFileVar(std::int16_t index, std::size_t pageSize, std::size_t sectorSize, std::uint32_t budget,
                std::string tempFolder, CLogVarMemory* memory = nullptr);

    // Binds the LOG_INFO entry (kept, not owned) and the position its samples
    // must take; the bytes they take for that many frames.
    std::uint32_t Init(std::uint32_t expectedStart, const std::uint8_t* logInfo, std::uint32_t frames);
    // Spills go straight to their place in the output while they fit in
    // the room Init reserved, instead of through the intermediate file; the
    // output's bytes are the same either way. Not owned.
    void SetDirectOutput(CSafeFileHandle* output)
    {
        m_output = output;
        StartFill();
    }

    void AddSample16(std::uint16_t sample) override
    {
        if (sample != 0xFFFF)
            Note(static_cast<std::int16_t>(sample));
        Append<2>(&sample);
    }
    // The same as AddSample16 on each in turn.
    void AddSamples16(const std::uint16_t* samples, std::size_t count);
    // Where count 16-bit samples can be written in place, when they fit in
    // the buffer as it stands (null otherwise); Commit16 then takes them as
    // AddSamples16 would, without the copy.
    std::uint16_t* Room16(std::size_t count)
    {
        CAsyncLogVarFlushCtx& fill = Fill();
        return m_capacity - fill.fillLength >= 2 * count
            ? reinterpret_cast<std::uint16_t*>(fill.Buffer() + fill.fillLength)
            : nullptr;
    }
    // Where up to count 16-bit samples can be written in place, after the
    // buffer went out if it was full; count is cut to the samples that fit
    // (at least one). Commit16 then takes them.
    std::uint16_t* Room16Upto(std::size_t& count)
    {
        if (m_capacity - Fill().fillLength < 2)
            Flush();
        CAsyncLogVarFlushCtx& fill = Fill();
        count = std::min<std::size_t>(count, (m_capacity - fill.fillLength) / 2);
        return reinterpret_cast<std::uint16_t*>(fill.Buffer() + fill.fillLength);
    }
    void Commit16(std::size_t count);
    // The same with the run's bounds worked out by the caller as AddSample16
    // notes them (32767 and -32768 for a run of missing samples).
    void Commit16(std::size_t count, std::int16_t smallest, std::int16_t largest);
    void AddSample32(const std::uint8_t* logging, std::uint32_t sample) override;
    const std::vector<LdDeviceEvent>& GetLogFileEvents() const override { return m_events; }
    void CopyToLogFile(CSafeFileHandle& output) override;
    // The channel has taken its last sample: what the fill buffer holds
    // starts out to its place in the output now, while other channels still
    // decode, when it goes straight there. No samples may follow.
    void Seal();
    void CloseIntermediateFile() override { m_file.reset(); }
    const std::uint8_t* GetLogInfo() const override { return m_logInfo; }
    bool Is32Bit() const override { return m_is32Bit; }
    std::int16_t GetRateCode() const override { return m_rateCode; }
    std::uint32_t GetDataSize() const override { return m_dataSize; }
    std::int32_t GetMin() const override { return m_smallest; }
    std::int32_t GetMax() const override { return m_largest; }
    std::uint32_t GetCrc() const override { return m_crc; }
    std::uint32_t GetDataStart() const override { return m_dataStart; }
    std::uint32_t GetDataEnd() const override { return m_dataEnd; }
    std::int32_t GetRateMask() const override { return m_rateMask; }
    // Whether the samples went to the intermediate file, and how many bytes
    // of them went straight to the output.
    bool Spilled() const { return m_spilled; }
    std::uint32_t DirectBytes() const { return m_directBytes; }

private:
    CLogFileVar(std::int16_t index, std::size_t pageSize, std::size_t sectorSize, std::uint32_t budget,
                std::string tempFolder, std::uint8_t* memory, std::uint32_t bufferBytes);
    // A fixed size, so that the copy of each sample compiles to a plain store.
    template <std::uint32_t Size>
    void Append(const void* bytes)
    {
        CAsyncLogVarFlushCtx* fill = &Fill();
        if (m_capacity - fill->fillLength < Size) {
            Flush();
            fill = &Fill();
        }
        std::memcpy(fill->Buffer() + fill->fillLength, bytes, Size);
        fill->fillLength += Size;
    }
    void Flush();
    // Sets how much the fill buffer takes before it goes out.
    void StartFill();
    // Waits for the buffer being written, if any, and takes it back.
    void FinishWrite();
    // Bounds of a run of 16-bit samples, as AddSample16 notes them.
    void NoteRun16(const std::uint16_t* samples, std::size_t count);
    void Note(std::int32_t value)
    {
        m_smallest = std::min(m_smallest, value);
        m_largest = std::max(m_largest, value);
    }
    CAsyncLogVarFlushCtx& Fill() { return m_fillIsA ? m_a : m_b; }

    std::int16_t m_index;
    std::int32_t m_rateMask = 0;
    std::int16_t m_rateCode = 0;
    bool m_is32Bit = false;
    const std::uint8_t* m_logInfo = nullptr;
    std::uint32_t m_expectedStart = 0;
    std::uint32_t m_room = 0;
    CSafeFileHandle* m_output = nullptr;
    std::uint32_t m_directBytes = 0;
    std::uint32_t m_dataStart = 0;
    std::uint32_t m_dataEnd = 0;
    std::uint32_t m_dataSize = 0;
    std::int32_t m_smallest = 32767;
    std::int32_t m_largest = -32768;
    // Brought up to date by the write of each buffer that goes out, on the
    // transfer's thread; only ever touched here between writes.
    std::uint32_t m_crc = 0xFFFFFFFFu;
    std::vector<LdDeviceEvent> m_events;
    std::string m_tempFolder;
    std::unique_ptr<CSafeFileHandle> m_file;
    CAsyncLogVarFlushCtx m_a;
    CAsyncLogVarFlushCtx m_b;
    bool m_fillIsA = true;
    // The bytes the fill buffer takes before it is flushed: its size, or
    // less so that a write straight to the output ends on an aligned place.
    std::uint32_t m_capacity = 0;
    CAsyncLogVarFlushCtx* m_writing = nullptr;
    // m_writing goes straight to the output rather than to the intermediate file.
    bool m_writingDirect = false;
    // The fill buffer went out at Seal. Its CRC is kept apart until
    // CopyToLogFile takes it, so that a channel a stop leaves uncopied has
    // the CRC of its full buffers alone, as when nothing is sealed.
    bool m_sealed = false;
    std::uint32_t m_sealedCrc = 0;
    bool m_spilled = false;
};
