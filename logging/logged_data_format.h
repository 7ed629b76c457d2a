#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The logged-data (.ld) file: its section sizes, where each section goes and
// the fixed-size records. Positions are 32-bit; 0 marks an absent section.
namespace ld_format {
inline constexpr std::uint32_t kPointersBytes = 64;
inline constexpr std::uint32_t kHeaderPosition = 64;
inline constexpr std::uint32_t kHeaderBytes = 1698;
inline constexpr std::uint32_t kCopyrightLengthPosition = 1762;
inline constexpr std::uint32_t kCopyrightPosition = 1764;
inline constexpr std::uint32_t kDetailsBytes = 9574;
inline constexpr std::uint32_t kEngineLogRecordBytes = 2048;
inline constexpr std::uint32_t kEngineLogCount = 4;
inline constexpr std::uint32_t kTellTaleRecordBytes = 1024;
inline constexpr std::uint32_t kDescriptorBytes = 124;
inline constexpr std::uint32_t kDeviceEventsBytes = 44;
inline constexpr std::uint32_t kDeviceEventBytes = 14;
inline constexpr std::uint32_t kVideoSyncBytes = 58;
inline constexpr std::uint32_t kEngineLogImageRecordBytes = 816;
} // namespace ld_format

// What decides the layout of one file.
struct LdLayoutInputs {
    std::uint32_t copyrightLength = 0;
    std::uint32_t configLength = 0; // 0: no configuration
    bool engineLogs = false;
    std::uint32_t tellTales = 0;
    bool loggedData = false;
    std::uint32_t normalChannels = 0;
    // Fastest channels that have frames in the image; 0 otherwise.
    std::uint32_t fastestChannels = 0;
};

struct LdLayout {
    std::uint32_t headerEnd = 0;
    std::uint32_t eeData = 0;
    std::uint32_t eventHeader = 0;
    std::uint32_t engineLogs = 0;
    std::uint32_t tellTaleData = 0;
    std::uint32_t normalDescriptors = 0;
    std::uint32_t fastestHeader = 0;
    std::uint32_t data = 0;
};

// The positions of every section before the channel data; nullopt when a
// position would pass 2^31 - 1.
std::optional<LdLayout> PlanLoggedDataLayout(const LdLayoutInputs& inputs);
std::array<std::uint8_t, ld_format::kPointersBytes> BuildLogPointers(const LdLayout& layout);

// The firmware version of an identification text: the number after the
// first " V" x 100 plus the one after the next "."; a minor of one digit
// followed by a blank counts tenths. 0 without " V".
std::int16_t ParseFirmwareVersion(const std::string& text);

// The normal header's own fields; the details blocks are 4,096-byte records
// or null.
struct LdHeaderFields {
    std::uint16_t familyConstant = 1000;
    std::int16_t baseRate = 0;
    std::uint32_t serial = 0;
    std::string familyText = "KVR";
    std::string copyright;
    std::int16_t normalChannels = 0;
    std::int16_t highestRate = 0;
    std::int16_t lowestRate = 0;
    std::string date;
    std::string time;
    const std::uint8_t* vehicle = nullptr;
    const std::uint8_t* venue = nullptr;
    const std::uint8_t* event = nullptr;
    std::string comments;
    std::uint64_t configLength = 0;
    std::int16_t beaconId = 0;
    std::uint32_t familyWord8 = 0;
    std::uint32_t deviceEvents = 0;
    std::uint32_t videoSync = 0;
};
std::vector<std::uint8_t> BuildNormalHeader(const LdHeaderFields& fields);

// The four engine log records at the position, from the image's 4 x 816
// bytes, each with its trigger conditions text.
std::vector<std::uint8_t> BuildEngineLogRecords(std::uint32_t position, const std::uint8_t* engineLogs,
                                                const std::array<std::string, 4>& conditions,
                                                std::uint16_t familyConstant);

// One device event run boundary of the uptime channel.
struct LdDeviceEvent {
    std::int16_t type = 0;
    std::int32_t index = 0;
    std::int32_t rtc = 0;
};
std::vector<std::uint8_t> BuildDeviceEvents(std::uint32_t position, const std::vector<LdDeviceEvent>& events);

struct LdVideoSync {
    std::uint32_t framesPerSector = 0;
    std::uint32_t firstSequence = 0;
    std::uint32_t highestSequence = 0;
    std::uint32_t framesOfHighest = 0;
};
std::array<std::uint8_t, ld_format::kVideoSyncBytes> BuildVideoSync(const LdVideoSync& sync);

// A channel's display fields as the dictionary gives them.
struct LdChannelUnits {
    bool found = false;
    bool offOn = false;
    std::int16_t offset = 0, multiplier = 0, divisor = 0, decimals = 0;
    std::string name, abbreviation, unitsAbbreviation;
};

struct LdDescriptor {
    std::uint32_t previous = 0, next = 0, dataStart = 0, samples = 0;
    std::int16_t channelId = 0;
    bool is32Bit = false;
    std::int16_t rate = 0;
    LdChannelUnits units;
    std::int32_t largest = 0, smallest = 0;
    std::uint32_t crc = 0;
};
std::array<std::uint8_t, ld_format::kDescriptorBytes> BuildDescriptor(const LdDescriptor& descriptor);

std::vector<std::uint8_t> BuildFastestHeader(std::uint32_t position, std::int16_t channels, std::int16_t highestRate,
                                             std::int16_t lowestRate, std::uint32_t lastSectorWord36);
