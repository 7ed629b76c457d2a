#pragma once

#include <cstdint>

// Command words of area 6 whose values belong to the logger's firmware, and
// the areas the logging read-out uses. The values here are ours until the
// firmware's are known; the simulated logger answers to the same ones.
namespace LoggingArea {
constexpr int LoggingMemory = 13; // the selected sector
constexpr int SectorSelect = 40;  // 32-bit sector number, high word first
} // namespace LoggingArea

namespace LoggingControl {
// Area 6 offset of the logging request word; 0 withdraws a request.
constexpr std::uint32_t RequestOffset = 12;
constexpr std::uint16_t NoRequest = 0;
constexpr std::uint16_t PauseRequest = 0x5041;
} // namespace LoggingControl

// Command words of the display module's area 6 (offset 0, high byte first);
// the module's firmware decides their values and the simulated module
// answers to these.
namespace DisplayModuleControl {
constexpr std::uint32_t CommandOffset = 0;
constexpr std::uint16_t RunScript = 0x5253;
constexpr std::uint16_t Restart = 0x5244;
} // namespace DisplayModuleControl
