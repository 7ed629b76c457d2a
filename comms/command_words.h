#pragma once

#include <cstdint>

// Command words of area 6 whose values belong to the logger's firmware, and
// the areas the logging read-out uses. The values here are ours until the
// firmware's are known; the simulated logger answers to the same ones.
namespace LoggingArea {
constexpr int LoggingMemory = 13; // the selected sector
constexpr int SectorSelect = 40;  // 32-bit sector number, high word first
constexpr int EngineLogs = 24;    // four engine log records
constexpr int TellTales = 25;     // the first 40 bytes of tell-tales
constexpr int TellTalesMore = 44; // the other 40
} // namespace LoggingArea

namespace LoggingControl {
// Area 6 offset of the logging request word; 0 withdraws a request.
constexpr std::uint32_t RequestOffset = 12;
constexpr std::uint16_t NoRequest = 0;
constexpr std::uint16_t PauseRequest = 0x5041;
// Area 6 offsets of the clear requests and of the retrieval acknowledgement;
// the logger sets the tell-tale request back to 0 once it has cleared them.
constexpr std::uint32_t ClearLoggedDataOffset = 14;
constexpr std::uint32_t ClearTellTalesOffset = 30;
constexpr std::uint32_t ClearEngineLogsOffset = 32; // one word per engine log
constexpr std::uint32_t AcknowledgeOffset = 58;
constexpr std::uint16_t ClearLoggedData = 0x434C;
constexpr std::uint16_t ClearTellTales = 0x4354;
constexpr std::uint16_t ClearEngineLog = 0x4345;
constexpr std::uint16_t RetrievalAcknowledge = 0x4143;
} // namespace LoggingControl
