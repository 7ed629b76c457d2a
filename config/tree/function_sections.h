#pragma once

#include "channels/references/image_sections.h"
#include "config/telemetry/w5_layout.h"
#include "config/tree/calc_item_sections.h"

#include <cstdint>

// Settings areas of the connection and function blocks in the binary
// configuration image: byte offsets from the image start and lengths, the
// same for every device kind.
namespace function_sections {

using namespace image_sections;

// Communications: 4 serial templates, then 64 CAN templates.
constexpr std::int64_t kSerialTemplateCount = 4;
constexpr std::int64_t kSerialTemplateBytes = 8052;
constexpr std::int64_t kCanTemplatesOffset = kComms + kSerialTemplateCount * kSerialTemplateBytes;
constexpr std::int64_t kCanTemplateCount = 64;
constexpr std::int64_t kCanTemplateBytes = 8044;
constexpr std::int64_t kCommsBytes = kCanTemplatesOffset + kCanTemplateCount * kCanTemplateBytes - kComms;

// CAN bus statistics channels, one record per bus 0 to 5.
constexpr std::int64_t kCanBusCount = 6;
constexpr std::int64_t kCanRxErrorsOffset = 577208;
constexpr std::int64_t kCanTxErrorsOffset = 577232;
constexpr std::int64_t kCanUtilisationOffset = 577256;

// Devices and their outputs.
constexpr std::int64_t kExpanderBlocksBytes = std::int64_t{kExpanderBlockCount} * kExpanderBlockBytes;
constexpr std::int64_t kAuxOutputsBytes = 3 * 8 * 40;

// Constants: 40 entries of 12 bytes.
constexpr std::int64_t kConstantCount = 40;
constexpr std::int64_t kConstantBytes = 12;
constexpr std::int64_t kConstantsBytes = kConstantCount * kConstantBytes;

// Function blocks.
constexpr std::int64_t kLoggingBytes = 20048;
constexpr std::int64_t kDisplayBytes = 17950;
constexpr std::int64_t kAlarmsBytes = 11646;
constexpr std::int64_t kShiftLightsBytes = 340;
constexpr std::int64_t kPidControllersBytes = 656;
constexpr auto kTelemetryOffset = static_cast<std::int64_t>(w5_layout::kFirstGenOffset);
constexpr auto kTelemetryBytes = static_cast<std::int64_t>(w5_layout::kFirstGenSize);
constexpr auto kTelemetry2Offset = static_cast<std::int64_t>(w5_layout::kAreaOffset);
constexpr auto kTelemetry2Bytes = static_cast<std::int64_t>(w5_layout::kAreaSize);
constexpr std::int64_t kEngineLogsBytes = 750;
constexpr std::int64_t kPreservedBytes = 3802;
constexpr std::int64_t kDiagnosticLogsBytes = 1502;
constexpr std::int64_t kBitCombineBytes = 1354;
constexpr std::int64_t kShiftLightModulesBytes = 4276;

} // namespace function_sections

// Settings getters of the setup windows, which edit these blocks in place
// (see calc_item_sections.h).
KVR_IMAGE_AREA_GETTER(GetConstantsSettings, image_sections::kConstants)
KVR_IMAGE_AREA_GETTER(GetAuxOutputSettings, image_sections::kAuxOutputs)
KVR_IMAGE_AREA_GETTER(GetAlarmSettings, image_sections::kAlarms)
KVR_IMAGE_AREA_GETTER(GetShiftLightSettings, image_sections::kShiftLights)
KVR_IMAGE_AREA_GETTER(GetPidSettings, image_sections::kPidControllers)
KVR_IMAGE_AREA_GETTER(GetEngineLogSettings, image_sections::kEngineLogs)
KVR_IMAGE_AREA_GETTER(GetPreserveSettings, image_sections::kPreserved)
KVR_IMAGE_AREA_GETTER(GetDiagnosticLogSettings, image_sections::kDiagnosticLogs)
KVR_IMAGE_AREA_GETTER(GetBitCombineSettings, image_sections::kBitCombine)
KVR_IMAGE_AREA_GETTER(GetShiftLightModuleSettings, image_sections::kShiftLightModules)
KVR_IMAGE_AREA_GETTER(GetPanelStudioChannelSettings, image_sections::kPanelStudio)
