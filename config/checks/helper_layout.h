#pragma once

#include "channels/references/image_sections.h"
#include "config/tree/comms_template_layout.h"
#include "config/tree/function_sections.h"

#include <cstdint>

// Image fields the helper's checks and template operations read and write:
// offsets within their sections, counts and record sizes.
namespace helper_layout {

// Communications section: serial templates, then CAN templates.
constexpr std::int32_t kSerialTemplates = function_sections::kSerialTemplateCount;
constexpr std::int32_t kSerialTemplateBytes = function_sections::kSerialTemplateBytes;
constexpr std::int32_t kCanTemplates = function_sections::kCanTemplateCount;
constexpr std::int32_t kCanTemplateBytes = function_sections::kCanTemplateBytes;
constexpr std::int32_t kCanTemplatesOffset = function_sections::kCanTemplatesOffset - function_sections::kComms;
// Channel entries of a template (both kinds), 16 groups of 16 in a compound one.
constexpr std::int32_t kTemplateEntriesOffset = comms_layout::kItemsAreaOffset;
constexpr std::int32_t kTemplateEntries = comms_layout::kItemCount;
constexpr std::int32_t kTemplateEntryBytes = comms_layout::kItemBytes;
constexpr std::int32_t kEntryDisabledOffset = comms_layout::kItemDisabled;
constexpr std::int32_t kTemplateGroups = comms_layout::kMessageCount;
constexpr std::int32_t kTemplateGroupEntries = comms_layout::kItemsPerMessage;
// CAN template fields.
constexpr std::int32_t kCanCompoundOffset = kTemplateEntriesOffset + comms_layout::kCompound;
constexpr std::int32_t kCanCountsOffset = kTemplateEntriesOffset + comms_layout::kCounts;
constexpr std::int32_t kCanGroupHeaderWord1 = 7722;
constexpr std::int32_t kCanGroupHeaderWord2 = 7724;
constexpr std::int32_t kCanBusOffset = comms_layout::kCanBus;
constexpr std::int32_t kCanExtendedOffset = 7884;
constexpr std::int32_t kCanBaseAddressOffset = 7888;
constexpr std::int32_t kCanDiagnosticOffset = comms_layout::kCanDiagnostic;
constexpr std::int32_t kCanNameOffset = comms_layout::kCanName;
constexpr std::int32_t kCanNameBytes = comms_layout::kCanNameBytes;
constexpr std::int32_t kCanAsyncKindOffset = comms_layout::kCanExpanderSerialType;
constexpr std::int32_t kCanWord8032 = 8032;
constexpr std::int32_t kCanReceiveOffset = 8034;

// Logging section.
constexpr std::int32_t kLoggingSectionBytes = function_sections::kLoggingBytes;
constexpr std::int32_t kLogEntryBytes = 18;
constexpr std::int32_t kNormalEntriesOffset = 340;
constexpr std::int32_t kNormalEntrySlots = 1000;
constexpr std::int32_t kNormalCountOffset = 18340;
constexpr std::int32_t kNormalLoadOffset = 18344;
constexpr std::int32_t kSecondEntriesOffset = 18356;
constexpr std::int32_t kSecondEntrySlots = 50;
constexpr std::int32_t kSecondCountOffset = 19256;
constexpr std::int32_t kBurstDurationOffset = 19264;
constexpr std::int32_t kConfigGuidOffset = 19812;
constexpr std::int32_t kConfigGuidBytes = 16;
constexpr std::int32_t kBurstPercentageOffset = 19848;
constexpr std::int32_t kBaseRateOffset = 19860;
// Logging entry fields.
constexpr std::int32_t kEntryChannelOffset = 0;
constexpr std::int32_t kEntryRateOffset = 4;
constexpr std::int32_t kEntryRateBitOffset = 6;
constexpr std::int32_t kEntryWideOffset = 10;
constexpr std::int32_t kEntryFilterOffset = 12;

// Lap time and number section.
constexpr std::int32_t kLapBeaconSourceOffset = 2;
constexpr std::int32_t kLapGeneratorModeOffset = 4;
constexpr std::int32_t kLapRateWordOffset = 6;
constexpr std::int32_t kLapBeaconGeneratorOffset = 538;

// Output records of the auxiliary outputs area.
constexpr std::int32_t kOutputRecordBytes = 40;
constexpr std::int32_t kOutputModeOffset = 20;
constexpr std::int32_t kCheckedOutputRecords = 8;

// Display section: three mode records from +56.
constexpr std::int32_t kDisplayRecordsOffset = 56;

// Constants section: 40 entries of 12 bytes, the channel first.
constexpr std::int32_t kConstantEntries = function_sections::kConstantCount;
constexpr std::int32_t kConstantEntryBytes = function_sections::kConstantBytes;

} // namespace helper_layout
