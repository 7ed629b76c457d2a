#pragma once

#include "channels/references/image_write_handle.h"
#include "config/document/config_tables.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class ChannelList;

// Rates, in samples per frame, by rate code; the order of the codes is not
// the order of the rates.
inline constexpr const auto& LogRates = LOG_RATE_HZ;
// The slots of a frame that carry samples of a channel at each rate code.
inline constexpr std::array<std::uint16_t, kLogRateCount> LogRateMasks {
    0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080,
    0x0100, 0x0200, 0x0400, 0x0800, 0x8100, 0x8200, 0x4200, 0x2200};
inline constexpr const auto& LogRateNames = LOG_RATE_NAMES;

// The Base Rate choices, in the order the logging setup lists them: the
// length of one frame and the scale of the rate names it selects.
struct LogRateScale {
    const char* text;
    int scale;
};
inline constexpr std::array<LogRateScale, 3> LogRateScales {
    {{"once/second", 0}, {"once/10 seconds", 1}, {"once/100 seconds", 2}}};

// Where the logging setup keeps the logging memory size the user entered:
// a key below the application's user key, and the value name in it.
inline constexpr const char* LoggingLayoutKey = "Logging Form Layout";
const std::string& AvailableLogMemValue();

// The fastest rate a channel may be given from outside the rates window.
inline constexpr std::int16_t kFastestAllowedRateCode = 13;

// Byte offsets of the logging block (LOGGING_SETUP) and of one logged
// channel (LOG_INFO) in it.
namespace logging_block {
inline constexpr std::int32_t kImageOffset = 607020;
inline constexpr std::int32_t kBytes = 20048;
inline constexpr std::int32_t kStartConditions = 0;
inline constexpr std::int32_t kStartCount = 168;
inline constexpr std::int32_t kStopConditions = 170;
inline constexpr std::int32_t kStopCount = 338;
inline constexpr std::int32_t kNormalEntries = 340;
inline constexpr std::int32_t kNormalSlots = 1000;
inline constexpr std::int32_t kNormalCount = 18340;
inline constexpr std::int32_t kNormalWordsPerFrame = 18344;
inline constexpr std::int32_t kFramesPerSector = 18348;
inline constexpr std::int32_t kCycleMemory = 18352;
inline constexpr std::int32_t kFastestEntries = 18356;
inline constexpr std::int32_t kFastestSlots = 50;
inline constexpr std::int32_t kFastestCount = 19256;
inline constexpr std::int32_t kFastestWordsPerFrame = 19258;
inline constexpr std::int32_t kFastestFramesPerSector = 19260;
inline constexpr std::int32_t kIdentity = 19812;
inline constexpr std::int32_t kBaseRate = 19860;

inline constexpr std::int32_t kEntryBytes = 18;
inline constexpr std::int32_t kEntryChannel = 0;
inline constexpr std::int32_t kEntryRateCode = 4;
inline constexpr std::int32_t kEntryMask = 6;
inline constexpr std::int32_t kEntryWide = 10;
inline constexpr std::int32_t kEntryFiltered = 12;
} // namespace logging_block

// The logging block of a configuration image, in the bytes of a handle on
// it to write or in the image itself to read; always true.
bool GetLoggingSettings(std::span<std::uint8_t> image, std::uint8_t** logging);
bool GetLoggingSettings(const std::uint8_t* image, const std::uint8_t** logging);

// A rate code as it counts when a list is written or its data rate worked
// out: above 15 counts as 15, below 0 as 0.
std::int16_t ClampRateCode(std::int32_t code);
// The table by rate code; a code outside 0 to 15 gives 0 Hz, mask 0 and "".
std::int32_t LogRateHzOf(std::int32_t code);
std::uint16_t LogRateMaskOf(std::int32_t code);
std::string GetLogRateName(std::int32_t code, std::int32_t baseRate);

// The 16-bit words per frame of count LOG_INFO entries: each used entry
// adds its rate times 2 or 4 bytes, worked in 16 bits per entry.
std::int32_t WordsPerFrame(const std::uint8_t* entries, std::int32_t count);
// (sector size - 256) div (2 x words), at most 65,535 as the block stores it;
// 0 for no words.
std::uint16_t FramesPerSector(std::uint32_t sectorSize, std::int32_t words);
// Whole seconds that a memory of the megabytes lasts.
std::uint32_t LoggingTimeSeconds(double megabytes, std::uint32_t sectorSize, std::int32_t baseRate,
                                 std::uint16_t framesPerSector);
// The same as days, hours, minutes and seconds ("00d14h47m28s").
std::string LoggingTimeText(double megabytes, std::uint32_t sectorSize, std::int32_t baseRate,
                            std::uint16_t framesPerSector);

// Scales a byte count for showing: "MB" above 1048576, "KB" above 1024,
// else "bytes".
void FormatByteCount(double& value, std::string& unit);

// A logged channel as the logging windows and files pass it around.
// Built from stored data, a rate code is kept as it came, even outside 0 to
// 15; whoever reads the tables with it goes through the accessors above.
struct LoggedChannel {
    // 0 or below: no channel.
    std::int16_t channelId = 0;
    std::int16_t rateCode = 0;
    bool filtered = false;
    // The dictionary lists the channel and does not bar its filter.
    bool filterAllowed = false;

    LoggedChannel() = default;
    // From a LOG_INFO entry; a null dictionary allows no filter.
    LoggedChannel(const std::uint8_t* entry, const ChannelList* dictionary);
    LoggedChannel(std::int16_t id, std::int16_t rate, bool filter, const ChannelList* dictionary);
    // The filter as written into the block: only when allowed.
    bool FilterApplied() const { return filtered && filterAllowed; }
};
