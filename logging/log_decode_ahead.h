#pragma once

#include "logging/log_conversion.h"
#include "logging/logged_data_output.h"
#include "logging/safe_file_handle.h"
#include "logging/sector_decoder.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The channels of a conversion decoded on a thread of their own while the
// records are still being gathered (a drive's sectors copied into the
// image), straight into a work file beside the image. The conversion
// then takes the work file over (CLoggedDataOutput::Adopt) and follows
// the decode as though it ran itself; a decode it does not take is
// stopped and its file deleted.
class CLogDecodeAhead final : public IDecodeAhead {
public:
    // Puts record index (oldest first) at into: its 12-byte record header,
    // then the sector, sectorSize bytes; false when it cannot be read.
    // Called on the decode's thread.
    using RecordSource = std::function<bool(std::uint32_t index, std::uint8_t* into)>;

    // Starts the decode of inputs.recordCount records for the file the
    // inputs give; nothing starts (Running false) for a file whose plan
    // does not fit or warns, or when the work file cannot be made.
    CLogDecodeAhead(const LogConversionInputs& inputs, RecordSource source);
    ~CLogDecodeAhead() override;
    CLogDecodeAhead(const CLogDecodeAhead&) = delete;
    CLogDecodeAhead& operator=(const CLogDecodeAhead&) = delete;

    bool Running() const { return m_thread.joinable(); }
    // Whether the decode is for the file these inputs give, and has not
    // failed so far.
    bool Fits(const LogConversionInputs& inputs);
    CLoggedDataOutput& Output() { return m_output; }

    std::uint32_t Records() const override { return m_records; }
    std::uint32_t WaitPast(std::uint32_t done) override;
    void Stop() override;
    void Finish() override;
    const LdVideoSync& Sync() const override { return m_sync; }
    std::uint32_t FastestValue() const override { return m_fastestValue; }
    CSafeFileHandle& File() override { return m_file; }
    const std::vector<ILogFileVar*>& Normal() const override { return m_channels->normal; }
    const std::vector<ILogFileVar*>& Fastest() const override { return m_channels->fastest; }

private:
    void Run();

    LdFilePlan m_plan;
    std::uint32_t m_sectorSize = 0;
    std::uint32_t m_records = 0;
    std::uint32_t m_normalFrames = 0;
    std::uint32_t m_fastestFrames = 0;
    SectorDecodeInputs m_inputs;
    RecordSource m_source;
    CLoggedDataOutput m_output;
    CSafeFileHandle m_file;
    std::optional<LdChannels> m_channels;
    LdVideoSync m_sync;
    std::uint32_t m_fastestValue = 0;

    std::mutex m_mutex;
    std::condition_variable m_progress;
    std::uint32_t m_done = 0;
    bool m_over = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};
