#pragma once

#include "channels/references/image_sections.h"

#include <cstdint>
#include <string>

// Field offsets and operations of the binary configuration image that do
// not depend on the device kind. Offsets are bytes from the image start;
// values are little-endian.
namespace config_image {

constexpr std::int32_t kImageSize = static_cast<std::int32_t>(image_sections::kImageSize);

constexpr std::int32_t kCrcOffset = 0;
constexpr std::int32_t kVersionOffset = 4;
constexpr std::int32_t kCustomisationCrcOffset = 8;
constexpr std::int32_t kCustomisationVersionOffset = 12;
constexpr std::int32_t kCustomisationSizeOffset = 16;
constexpr std::int32_t kNameOffset = 20;
constexpr std::int32_t kNameBytes = 256;
constexpr std::int32_t kInitialConfigOffset = 2276;
constexpr std::int32_t kSerialStoredOffset = 2278;
constexpr std::int32_t kSerialHighOffset = 2280;
constexpr std::int32_t kSerialLowOffset = 2282;
constexpr std::int32_t kFamilyOffset = 2284;
constexpr std::int32_t kExtraWordOffset = 2286;

constexpr std::int32_t kCommsOffset = image_sections::kComms;
constexpr std::int32_t kDisplayOffset = image_sections::kDisplay;
constexpr std::int32_t kLoggingOffset = image_sections::kLogging;
constexpr std::int32_t kLapTimeNumberOffset = image_sections::kLaps;
constexpr std::int32_t kLapGainLossOffset = image_sections::kLapGainLoss;
constexpr std::int32_t kChannelMathsOffset = image_sections::kChannelMaths;
constexpr std::int32_t kChannelMathsRecordBytes = 178;

// Cleared before every CRC computation.
constexpr std::int32_t kVolatileAreaOffset = 626288;
constexpr std::int32_t kVolatileAreaBytes = 544;

// The lap time output channel of the lap time and number section.
constexpr std::int32_t kLapTimeOutputChannelOffset = kLapTimeNumberOffset + 8;

// The beacon channel.
constexpr std::int16_t kBeaconChannel = 110;

} // namespace config_image

std::int16_t ReadImageInt16(const std::uint8_t* image, std::int32_t offset);
void WriteImageInt16(std::uint8_t* image, std::int32_t offset, std::int16_t value);
std::uint32_t ReadImageUInt32(const std::uint8_t* image, std::int32_t offset);
void WriteImageUInt32(std::uint8_t* image, std::int32_t offset, std::uint32_t value);

// CRC-32 of the image from byte 4 to its end.
std::uint32_t ComputeConfigImageCrc(const std::uint8_t* image);
// Clears the volatile area, then stores the CRC at offset 0.
void UpdateConfigImageCrc(std::uint8_t* image);

// The defaults of a new image: version and family words of the product,
// comms, logging, display and lap defaults, and channelMathsRecords
// channel maths records set up.
void InitNewConfigImage(std::uint8_t* image, std::int32_t versionWord, std::int16_t familyWord,
                        std::int32_t channelMathsRecords);

// The words StampImage writes before the logging layout: the initial
// configuration or serial words, then the customisation figures.
void StampConfigImageWords(std::uint8_t* image, bool initialConfig, std::int32_t serial,
                           std::uint32_t customisationCrc, std::int16_t customisationVersion,
                           std::uint32_t customisationSize, std::int16_t extraWord);

// Whether the settings ask for initial configurations: the value
// "SetInitialConfig" of the application key exists and reads true. False
// when the key cannot be opened.
bool ReadSetInitialConfigSetting();

// Stores the title of fileName (no folder, no extension), at most 255 bytes
// and NUL-terminated, in the zeroed name field.
void StoreConfigName(std::uint8_t* image, const std::string& fileName);

// Gives every normal logging entry of the beacon channel the channel index.
void MarkLoggedBeaconChannel(std::uint8_t* image, std::int16_t channelIndex);
