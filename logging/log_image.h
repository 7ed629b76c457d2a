#pragma once

#include "logging/safe_file_handle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IProgress;

// The log image: the raw copy of what a retrieval read from the logger, in
// PC byte order. Header, configuration and customisations, calibration,
// identification text, then the blocks the what-flags name and the sector
// records up to the end of the file.
namespace log_image {
inline constexpr std::uint32_t kHeaderBytes = 52;
inline constexpr std::uint32_t kConfigBytes = 811352;
inline constexpr std::uint32_t kDashCalBytes = 408;
inline constexpr std::uint32_t kStatusBytes = 180;
inline constexpr std::uint32_t kEngineLogBytes = 3264;
inline constexpr std::uint32_t kTellTaleBytes = 80;
inline constexpr std::uint32_t kRecordHeaderBytes = 12;
inline constexpr std::int32_t kMaxIdentificationLength = 1024;
inline constexpr std::uint8_t kHeaderVersion = 2;
inline constexpr int kKindCount = 4;
} // namespace log_image

// What a retrieval fetches; joined with |.
inline constexpr std::uint32_t LogWhatLoggedData = 1;
inline constexpr std::uint32_t LogWhatEngineLogs = 2;
inline constexpr std::uint32_t LogWhatTellTales = 4;

// Sector record kinds.
inline constexpr std::uint32_t SectorKindNormal = 0;
inline constexpr std::uint32_t SectorKindFastestLap = 1;

struct LogImageHeader {
    std::uint32_t zero = 0;
    std::int16_t version10 = 0;
    std::uint32_t what = 0;
    std::uint32_t serial = 0;
    std::uint8_t origin = 0;
    std::uint8_t headerVersion = log_image::kHeaderVersion;
    std::uint32_t storedConfigSize = 0;

    std::array<std::uint8_t, log_image::kHeaderBytes> Encode() const;
    static LogImageHeader Decode(const std::uint8_t* bytes);
};

// One ring of the logging status, normal or fastest lap.
struct LogRing {
    std::uint32_t firstSector = 0;
    std::uint32_t sectorCount = 0;
    std::uint32_t fullSectors = 0;
    std::uint32_t newestSector = 0;
    std::uint16_t framesInNewest = 0;
};

// The logger's 180-byte logging status, its 32-bit fields in PC order.
struct LogStatus {
    LogRing normal;
    std::int16_t secondsToStop = 0;
    std::int16_t loggingPaused = 0;
    LogRing fastest[2];
    std::int32_t lapMarker[2] = {0, 0};
    struct Burst {
        std::int16_t firstSector = 0, sectorCount = 0, capacity = 0, framesLogged = 0, writeIndex = 0;
    } burst[2];

    static LogStatus Decode(const std::uint8_t* bytes);
};

// The status shows normal, burst or fastest-lap data to retrieve.
bool HasRetrievableData(const LogStatus& status);

// The offsets of the logging status fields.
namespace log_status {
inline constexpr std::uint32_t kNumSectors = 0;
inline constexpr std::uint32_t kNumFullSectors = 4;
inline constexpr std::uint32_t kSectorNum = 12;
inline constexpr std::uint32_t kBaseSector = 32;
inline constexpr std::uint32_t kNumPackets = 36;
inline constexpr std::uint32_t kSecondsToStop = 38;
inline constexpr std::uint32_t kBurst = 40;
inline constexpr std::uint32_t kLoggingPaused = 104;
inline constexpr std::uint32_t kFastest = 108;
inline constexpr std::uint32_t kFastestBytes = 36;
inline constexpr std::uint32_t kBurstBytes = 32;
} // namespace log_status

// Writes one log image in a single pass: the retrieval and the USB import
// share it. Every failure raises a file exception.
class CLogImageWriter {
public:
    // False when the file cannot be created.
    bool Create(const std::string& path);
    // The header and the configuration with its customisations; a null
    // configuration writes a stored size of 0 and no configuration.
    void WriteHeader(std::uint32_t what, std::uint32_t serial, std::int16_t version10,
                     const std::uint8_t* configImage, const std::string& customisations);
    // Calibration, the 2-byte field (zeros when null), identification text
    // (cut at 1024 characters) and the status, engine logs and tell-tales
    // that the what-flags name.
    void WriteDeviceBlocks(std::uint32_t what, const std::string& identification, const std::uint8_t* status,
                           const std::uint8_t* engineLogs, const std::uint8_t* tellTales,
                           const std::uint8_t* field2 = nullptr);
    // One sector record: its 12-byte header, then the sector.
    void WriteSectorRecord(const std::uint8_t* record, std::uint32_t size);
    // The same overlapped: the record goes out while the caller goes on, and
    // its memory stays untouched until FinishSectorRecord.
    void StartSectorRecord(const std::uint8_t* record, std::uint32_t size, AsyncTransfer& transfer);
    void FinishSectorRecord(AsyncTransfer& transfer, std::uint32_t size);
    CSafeFileHandle& File() { return m_file; }
    void Close() { m_file.Close(); }

private:
    CSafeFileHandle m_file;
};

// Everything of a log image but its sectors, and what its records hold.
struct LogImageContents {
    LogImageHeader header;
    std::vector<std::uint8_t> configImage;
    std::vector<std::uint8_t> customisations;
    std::vector<std::uint8_t> dashCal;
    std::string identification;
    std::vector<std::uint8_t> status;
    std::vector<std::uint8_t> engineLogs;
    std::vector<std::uint8_t> tellTales;
    std::uint32_t recordCount = 0;
    std::array<std::uint32_t, log_image::kKindCount> frameTotals {};
    // Where the first sector record starts.
    std::uint32_t recordsOffset = 0;
    // The file ends inside a sector record: it was cut short.
    bool cut = false;
};

enum class LogImageRead { Loaded, NoConfiguration, Stopped };

// Reads a log image with the family's configuration version and sector
// size. An image without configuration gives NoConfiguration at once.
// onConfiguration runs once the configuration and its customisations are
// read; false from it gives Stopped. Failures raise Exception, EFileRead or
// EFileFormat with the step's text.
LogImageRead ReadLogImage(const std::string& path, std::uint16_t configVersion, std::uint32_t sectorSize,
                          IProgress* progress, LogImageContents& contents,
                          const std::function<bool(LogImageContents&)>& onConfiguration);
