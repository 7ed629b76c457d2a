#pragma once

#include <cstdint>

// The logger's memory areas and the places in them that the program uses.
// 16-bit values are high byte first, 32-bit values high word first.
namespace MemoryArea {
constexpr int Presence = 0;
constexpr int ConfigVersion = 2;   // word: expected configuration version x 10
constexpr int LoaderVersion = 2;   // the same word while the device runs its loader
constexpr int Identification = 3;  // text, ends at the first NUL
constexpr int DeviceId = 4;        // 32 bits, device type in the top byte
constexpr int SerialNumber = 5;    // 32 bits
constexpr int Control = 6;         // 16-bit control words
constexpr int Records = 11;
constexpr int Configuration = 16;  // the binary configuration image
constexpr int LiveValues16 = 17;   // entry i at offset 2i
constexpr int LogStatus = 23;
constexpr int Slow = 26;           // read with a longer time-out
constexpr int ReferenceLap = 27;   // the reference lap block, erased before it is written
constexpr int FunctionPasswords = 31;
constexpr int LiveInputs = 41;     // 57 32-bit pin values per device, devices in chain order
constexpr int LiveValues32 = 42;   // entry i at offset 4i
constexpr int VenueGps = 47;       // records of 16 bytes
} // namespace MemoryArea

constexpr int kIdentificationSize = 200;
constexpr int kLogStatusSize = 180;
constexpr int kFunctionPasswordsSize = 128;
constexpr std::uint32_t kBeaconOffset = 184; // in area 11
constexpr int kBeaconSize = 48;

// Offsets of area 6.
namespace ControlWord {
constexpr std::uint32_t Command = 0;
constexpr std::uint32_t HaltRequest = 2;
constexpr std::uint32_t HaltReason = 4;
constexpr std::uint32_t HaltLocationHigh = 6;
constexpr std::uint32_t HaltLocationLow = 8;
} // namespace ControlWord

// Command words of area 6 as the firmware defines them.
namespace ControlCommand {
constexpr std::uint16_t Reset = 0x5253;
constexpr std::uint16_t Restart = 0x5354;
// Written to HaltRequest to halt the running firmware.
constexpr std::uint16_t Halt = 0x4854;
} // namespace ControlCommand
