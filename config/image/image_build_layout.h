#pragma once

#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "device/hardware_checks.h"
#include "device/hardware_types.h"

#include <cstdint>

// Where the image builder writes the device tree into a configuration
// image, and the read-only fields it consults. Byte offsets; the layout is
// the same for every device kind.
namespace image_build {

// 24 output records, the video sync record inside the same area, spare
// bytes up to the speed section.
constexpr std::int32_t kOutputArea = image_sections::kAuxOutputs;
constexpr std::int32_t kOutputAreaBytes = 1160;
constexpr std::int32_t kOutputRecordBytes = 40;
constexpr std::int32_t kOutputRecords = 24;
constexpr std::int32_t kOutputsPerDevice = 8;
constexpr std::int32_t kOutputEnabledOffset = 22;
constexpr std::int32_t kVideoSyncRecord = kOutputArea + kOutputRecords * kOutputRecordBytes;
constexpr std::int32_t kVideoSyncBytes = 10;

// 8 device blocks, then the number of blocks used and two spare bytes.
constexpr std::int32_t kDeviceBlockArea = image_sections::kExpanderBlocks;
constexpr std::int32_t kDeviceBlocks = image_sections::kExpanderBlockCount;
constexpr std::int32_t kDeviceBlockBytes = image_sections::kExpanderBlockBytes;
constexpr std::int32_t kBlockCountOffset = kDeviceBlockArea + kDeviceBlocks * kDeviceBlockBytes;
constexpr std::int32_t kDeviceBlockAreaBytes = kDeviceBlocks * kDeviceBlockBytes + 4;

// Device block: header words, input pin records, speed input records, the
// diagnostic channel.
constexpr std::int32_t kHeaderHardwareType = 4;
constexpr std::int32_t kHeaderSerial = 6;
constexpr std::int32_t kHeaderConstant = 8;
constexpr std::int32_t kHeaderCanId = 10;
constexpr std::int32_t kHeaderPacket = 12;
constexpr std::int32_t kHeaderCanBus = 14;
constexpr std::int16_t kHeaderConstantValue = 125;
constexpr std::int32_t kInputRecordsOffset = kDeviceBlockPinRecords;
constexpr std::int32_t kInputRecordBytes = kDeviceBlockPinRecordSize;
constexpr std::int32_t kInputRecords = kMaxHardwarePins;
constexpr std::int32_t kSpeedRecordsOffset = kDeviceBlockSpeedRecords;
constexpr std::int32_t kSpeedRecordBytes = kDeviceBlockSpeedRecordSize;
constexpr std::int32_t kSpeedRecords = kDeviceBlockSpeedInputs;
constexpr std::int32_t kBlockDiagnosticChannel = 12764;

// Input pin record.
constexpr std::int32_t kPinDivider = 0;
constexpr std::int32_t kPinSampleBytes = 2;
constexpr std::int32_t kPinMethod = 4;
constexpr std::int32_t kPinParameter = 6;
constexpr std::int32_t kPinRange = 8;
constexpr std::int32_t kPinReference = 10;
constexpr std::int32_t kPinTableInputs = 12;
constexpr std::int32_t kPinTableOutputs = 96;
constexpr std::int32_t kPinTableMaxPoints = 21;
constexpr std::int32_t kPinTablePoints = 180;
constexpr std::int32_t kPinChannelId = 184;
constexpr std::int32_t kPinDeviceWords = 188; // seven int32 fields up to +212
constexpr std::int32_t kPinDeviceWordCount = 7;
constexpr std::int32_t kPinFirstLevel = 200;
constexpr std::int32_t kPinSecondLevel = 204;
constexpr std::int32_t kPinTimeout = 208;
constexpr std::int32_t kPinChannelDefault = 212;
constexpr std::int32_t kPinCompensation = 216;
constexpr std::int32_t kDefaultTimeout = 2000;

// Speed input record.
constexpr std::int32_t kSpeedInputs = 0;
constexpr std::int32_t kSpeedValues = 32;
constexpr std::int32_t kSpeedMaxPoints = 8;
constexpr std::int32_t kSpeedPoints = 48;
constexpr std::int32_t kSpeedFixedFlag = 50;
constexpr std::int16_t kSpeedFixedFlagValue = 1000;

// CAN templates of the communications section.
constexpr std::int32_t kCanTemplates = config_image::kCommsOffset + 32208;
constexpr std::int32_t kCanTemplateBytes = 8044;
constexpr std::int32_t kCanTemplateCount = 64;
constexpr std::int32_t kCanTemplateBaseAddress = 7888;

// Normal logging list of the logging section.
constexpr std::int32_t kNormalLogEntries = config_image::kLoggingOffset + 340;
constexpr std::int32_t kNormalLogEntryBytes = 18;
constexpr std::int32_t kNormalLogRate = 4;
constexpr std::int32_t kNormalLogCount = config_image::kLoggingOffset + 18340;
constexpr std::int32_t kNormalLogMaxEntries = 1000;

// The builder's values are int32; the fields take their low 16 or 32 bits.
inline void Put16(std::uint8_t* bytes, std::int32_t offset, std::int32_t value)
{
    WriteImageInt16(bytes, offset, static_cast<std::int16_t>(value));
}

inline void Put32(std::uint8_t* bytes, std::int32_t offset, std::int32_t value)
{
    WriteImageUInt32(bytes, offset, static_cast<std::uint32_t>(value));
}

} // namespace image_build
