#pragma once

#include "logging/log_file_var.h"
#include "logging/logged_data_format.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IProgress;

// Which channel owns each word of a frame: the 1-based index in the list, 0
// for none. Each selected slot takes as many words of a channel as its rate
// gives per slot, so that the map and the frame size agree.
std::vector<std::uint16_t> BuildPacketMap(const std::vector<ILogFileVar*>& channels, std::uint32_t words);

struct SectorDecodeInputs {
    std::string imagePath;
    std::uint32_t sectorSize = 0;
    const std::uint8_t* logging = nullptr;
    std::uint32_t recordCount = 0;
    bool quiet = false;
    // Where the first record starts, so that a file cut inside a record
    // keeps its whole records where they are; 0: the records end the file.
    std::uint32_t recordsOffset = 0;
};

class CLogFileVar;

// Brings a record into its buffer piece by piece as the decode comes to
// the pieces, on the decoding thread: no other thread is woken for a read,
// and each piece is in this processor's cache when it is decoded.
class IRecordPieces {
public:
    virtual ~IRecordPieces() = default;
    // The record's bytes before end (counted from its start) are in its buffer.
    virtual void Upto(std::uint64_t end) = 0;
};

// The sector records of a log, oldest first, into its channels.
class CSectorDecoder {
public:
    // The lists and the record outlive the decoder.
    CSectorDecoder(const SectorDecodeInputs& inputs, const std::vector<ILogFileVar*>& normal,
                   const std::vector<ILogFileVar*>& fastest, LdVideoSync& sync);
    ~CSectorDecoder();
    CSectorDecoder(const CSectorDecoder&) = delete;
    CSectorDecoder& operator=(const CSectorDecoder&) = delete;
    // One record: its 12-byte record header, then the sector. With last, no
    // record follows: each channel's last buffer goes out as soon as it is in.
    // With pieces, the record's buffer is filled through it as the decode
    // goes; without, the whole record is there.
    void Add(const std::uint8_t* record, bool last, IRecordPieces* pieces = nullptr);
    // Channels the last sector did not reach are whole too.
    void SealAll();
    std::uint32_t FastestValue() const { return m_fastestValue; }

private:
    void DecodeOwn(const std::uint8_t* frameData, std::uint32_t frames, std::uint32_t words,
                   const std::vector<std::uint16_t>& map, const std::vector<std::vector<std::uint32_t>>& owned,
                   const std::vector<std::uint8_t>& leads, const std::vector<CLogFileVar*>& channels, bool last,
                   IRecordPieces* pieces);

    const SectorDecodeInputs& m_in;
    const std::vector<ILogFileVar*>& m_normal;
    const std::vector<ILogFileVar*>& m_fastest;
    LdVideoSync& m_sync;
    std::uint32_t m_normalWords;
    std::uint32_t m_fastestWords;
    std::vector<std::uint16_t> m_normalMap;
    std::vector<std::uint16_t> m_fastestMap;
    std::vector<CLogFileVar*> m_ownNormal;
    std::vector<CLogFileVar*> m_ownFastest;
    std::vector<std::vector<std::uint32_t>> m_normalOwned;
    std::vector<std::vector<std::uint32_t>> m_fastestOwned;
    std::vector<std::uint8_t> m_normalLeads;
    std::vector<std::uint8_t> m_fastestLeads;
    // Where runs that do not fit in a channel's buffer wait.
    std::vector<std::uint16_t> m_scratch;
    std::uint32_t m_fastestValue = 0;
    std::uint32_t m_added = 0;
};

// The sectors of the conversion decoded elsewhere into its channels.
class IDecodeAhead {
public:
    virtual ~IDecodeAhead() = default;
    virtual std::uint32_t Records() const = 0;
    // Waits until more than done records are in, or the decode is over;
    // the records in.
    virtual std::uint32_t WaitPast(std::uint32_t done) = 0;
    // The decode takes no more records.
    virtual void Stop() = 0;
    // Waits for the decode's end; its failure is raised here.
    virtual void Finish() = 0;
    virtual const LdVideoSync& Sync() const = 0;
    virtual std::uint32_t FastestValue() const = 0;
    // The output the channels write to, the conversion's once the decode is over.
    virtual CSafeFileHandle& File() = 0;
    virtual const std::vector<ILogFileVar*>& Normal() const = 0;
    virtual const std::vector<ILogFileVar*>& Fastest() const = 0;
};

// Decodes the image's sector records oldest first into the channels (or
// follows the decode ahead, when given), then copies each channel into the
// output at its place. Returns the fastest header value; fills the video
// synchronisation record.
std::uint32_t BuildChannels(const SectorDecodeInputs& inputs, const std::vector<ILogFileVar*>& normal,
                            const std::vector<ILogFileVar*>& fastest, LdVideoSync& sync, CSafeFileHandle& output,
                            IProgress* progress, IDecodeAhead* ahead = nullptr);
