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

// Command words of the display module's area 6 (offset 0, high byte first);
// the module's firmware decides their values and the simulated module
// answers to these.
namespace DisplayModuleControl {
constexpr std::uint32_t CommandOffset = 0;
constexpr std::uint16_t RunScript = 0x5253;
constexpr std::uint16_t Restart = 0x5244;
} // namespace DisplayModuleControl

// Area 15: the test control block the output and display tests write. The
// logger drives its outputs, or runs its display test, only while the
// matching enable word holds its value.
namespace TestControl {
constexpr int Area = 15;
constexpr std::uint32_t BlockBytes = 238;
constexpr std::uint32_t KeepAliveOffset = 0;
constexpr std::uint16_t KeepAlive = 250;
constexpr std::uint32_t OutputEnableOffset = 66;
constexpr std::uint32_t DisplayEnableOffset = 68;
constexpr std::uint16_t OutputTestEnable = 0x4F54;
constexpr std::uint16_t DisplayTestEnable = 0x4454;
} // namespace TestControl

// Area 6 words of the diagnostic log and of the running totals. Lap counters
// 1 and 2 share one value, the lap distance and the odometer another.
namespace RunningTotalsControl {
constexpr std::uint32_t ClearDiagnosticLogOffset = 56;
constexpr std::uint16_t ClearDiagnosticLog = 0x4344;
constexpr std::uint32_t FuelUsedOffset = 40;
constexpr std::uint32_t LapCounter1Offset = 42;
constexpr std::uint32_t LapCounter2Offset = 44;
constexpr std::uint32_t LapDistanceOffset = 46;
constexpr std::uint32_t TripDistanceOffset = 48;
constexpr std::uint32_t OdometerOffset = 50;
constexpr std::uint16_t ResetFuelUsed = 0x5246;
constexpr std::uint16_t ResetTotalFuelUsed = 0x5254;
constexpr std::uint16_t ResetLapCounter = 0x524C;
constexpr std::uint16_t ResetDistance = 0x524F;
constexpr std::uint16_t ResetTripDistance = 0x5250;
} // namespace RunningTotalsControl

// Area 6 words of simulation. While the control word holds the enable word
// the logger takes the live values written to it as its inputs; 0 hands the
// inputs back. A beacon command word makes the logger act as if it passed
// the beacon of the id in its low 12 bits.
namespace SimulationControl {
constexpr std::uint32_t ControlOffset = 28;
constexpr std::uint16_t Enable = 0x5349;
constexpr std::uint32_t BeaconOffset = 54;
constexpr std::uint16_t BeaconCommand = 0xA000;
constexpr std::uint16_t BeaconIdMask = 0x0FFF;
} // namespace SimulationControl
