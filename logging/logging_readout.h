#pragma once

#include "logging/log_image.h"
#include "platform/exception.h"
#include "workflow/transfer_support.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CommsProtocol;
class IProgress;


// The transfer rates of a normal read-out, as texts.
struct RetrieveStats {
    std::string minimum;
    std::string maximum;
    std::string average;
};

// Time as the read-out sees it: a millisecond tick and a wait. Tests give
// their own so that waiting on the logger costs nothing.
struct ReadoutClock {
    std::function<std::uint32_t()> now;
    std::function<void(int milliseconds)> sleep;
    static ReadoutClock System();
};

// Moves the logger's logging memory into a log image, sector by sector,
// newest first, after asking the logger to pause logging.
class CLoggingMemoryReadout {
public:
    // Attempts at pausing before the request is withdrawn.
    static constexpr int kPauseAttempts = 6;
    static constexpr int kGatewayErrorBudget = 30;
    // The largest logging memory a logger can hold: the logging setup takes
    // its size in at most five digits of megabytes.
    static constexpr std::uint64_t kMaxLoggingMemoryBytes = 99999ull * 1024 * 1024;
    static constexpr const char* kInvalidStatusText = "The logger's log status is not valid.";

    CLoggingMemoryReadout(CommsProtocol& comms, std::uint32_t sectorSize, ReadoutClock clock = ReadoutClock::System());

    // Quiet: no stop question, as in the unattended unload.
    void SetQuiet(bool quiet) { m_quiet = quiet; }

    // Whether every ring the read-out would walk lies inside the logging
    // memory: a first sector and a ring that fit it, a newest sector inside
    // the ring, no more sectors to read than the ring holds and no more
    // frames in the newest than a sector holds. The read-outs refuse a
    // status that does not fit with kInvalidStatusText.
    bool StatusFits(const std::uint8_t* logging, const LogStatus& status) const;
    // The sectors the normal and fastest-lap read-outs of a fitting status
    // copy into the image.
    std::uint64_t SectorsToRetrieve(const std::uint8_t* logging, const LogStatus& status) const;

    // Asks the logger to pause and waits; false when it did not pause
    // (cancelled, the gateway kept failing, or the attempts ran out).
    bool PauseLogging(IProgress& progress);
    // The normal ring newest sector first; logging is the logging block.
    void RetrieveNormal(const std::uint8_t* logging, const LogStatus& status, CLogImageWriter& image,
                        std::uint32_t& frameTotal, std::uint32_t& records, RetrieveStats* stats, IProgress& progress);
    // The last fastest-lap ring that holds a lap.
    void RetrieveFastestLap(const std::uint8_t* logging, const LogStatus& status, CLogImageWriter& image,
                            std::uint32_t& frameTotal, std::uint32_t& records, IProgress& progress);
    // Counts the frames of one burst log; no sector is copied.
    static void RetrieveBurst(std::uint16_t burstFramesPerSector, const LogStatus& status, int which,
                              std::uint32_t& frameTotal, IProgress& progress);
    // Reads one sector and appends its record; the complete frames delivered.
    std::uint32_t WriteSectorBuffer(std::uint32_t kind, std::uint32_t sector, std::uint32_t frames,
                                    std::uint32_t frameBytes, std::uint32_t& records, CLogImageWriter& image);

private:
    bool AskStop();

    CommsProtocol& m_comms;
    std::uint32_t m_sectorSize;
    ReadoutClock m_clock;
    bool m_quiet = false;
    std::vector<std::uint8_t> m_sectorBuffer;
};

std::uint32_t RoundUpToMultiple(std::uint32_t count, std::uint32_t n);

// One sector record as the read-outs write it: its kind and sector, the
// frames asked of the logger for it and the bytes of one frame.
struct SectorRead {
    std::uint32_t kind = SectorKindNormal;
    std::uint32_t sector = 0;
    std::uint32_t frames = 0;
    std::uint32_t frameBytes = 0;
};

// The sector records the normal and fastest-lap read-outs of a status write
// into an image, one after the other in the order they write them.
class CSectorReadPlan {
public:
    CSectorReadPlan(const std::uint8_t* logging, const LogStatus& status, std::uint32_t sectorSize);
    // Whether the read-outs walk this status at all (see StatusFits); when
    // not, the records still come in this order but their sectors are not
    // the ones given.
    bool Fits() const { return m_fits; }
    // The records in all.
    std::uint64_t Count() const;
    // The next record; false after the last.
    bool Next(SectorRead& read);

private:
    struct Ring {
        LogRing ring;
        std::uint32_t kind = SectorKindNormal;
        std::uint32_t framesPerSector = 0;
        std::uint32_t frameBytes = 0;
        std::uint64_t Count() const;
    };
    std::vector<Ring> m_rings;
    bool m_fits = false;
    std::size_t m_ring = 0;
    std::uint32_t m_done = 0;
    std::uint32_t m_sector = 0;
};

