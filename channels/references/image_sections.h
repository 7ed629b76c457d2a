#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Byte offsets of the sections of the binary configuration image that name
// channels. The layout is the same for every device kind of the
// third-generation format.
namespace image_sections {

constexpr std::size_t kImageSize = 811352;

constexpr std::int32_t kComms = 20652;
constexpr std::int32_t kDisplay = 577424;
constexpr std::int32_t kAlarms = 595374;
constexpr std::int32_t kLogging = 607020;
constexpr std::int32_t kEngineLogs = 627068;
constexpr std::int32_t kRunningMinMax = 627818;
constexpr std::int32_t kFuelPrediction = 637262;
constexpr std::int32_t kShiftLights = 637768;
constexpr std::int32_t kAuxTables = 638108;
constexpr std::int32_t kAuxOutputs = 654692;
constexpr std::int32_t kSpeeds = 655852;
constexpr std::int32_t kGearDetection = 656482;
constexpr std::int32_t kLaps = 656612;
constexpr std::int32_t kTimers = 657344;
constexpr std::int32_t kUserConditions = 664706;
constexpr std::int32_t kLapGainLoss = 676608;
constexpr std::int32_t kAdvancedMaths = 676830;
constexpr std::int32_t kChannelMaths = 683030;
constexpr std::int32_t kConstants = 692132;
constexpr std::int32_t kPidControllers = 692812;
constexpr std::int32_t kDiagnosticLogs = 693468;
constexpr std::int32_t kPreserved = 694970;
constexpr std::int32_t kBitCombine = 698772;
constexpr std::int32_t kShiftLightModules = 700128;
constexpr std::int32_t kExpanderBlocks = 704404;
constexpr std::int32_t kPanelStudio = 806552;

constexpr std::int32_t kExpanderBlockCount = 8;
constexpr std::int32_t kExpanderBlockBytes = 12768;

constexpr std::int32_t kPanelStudioBytes = 4800;

// Display modes: three records of kDisplayModeBytes; each keeps a stored
// name of up to kDisplayModeNameBytes characters.
constexpr std::int32_t kDisplayModeCount = 3;
constexpr std::int32_t kDisplayModeBytes = 5700;
constexpr std::int32_t kDisplayModeNameOffset = 5656;
constexpr std::int32_t kDisplayModeNameBytes = 20;

} // namespace image_sections

// The name of display mode 0 to 2: the name stored for it in the display
// section when useStoredName is set and that name is not empty, else "RACE",
// "PRACTICE" or "WARMUP". Without a display section only the default names
// are given; a mode outside 0 to 2 has the empty name.
std::string GetDisplayModeName(const std::uint8_t* displaySection, int mode, bool useStoredName);

// Points blocks at the first of the eight expander connection blocks of the
// image (null without an image); it never fails.
bool GetExpanderConfigBlocks(const std::uint8_t* image, const std::uint8_t*& blocks);
