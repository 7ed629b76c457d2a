#pragma once

#include <cstdint>
#include <map>

class CDeviceConfig;

// The rules a KVR configuration must meet as a whole before it is sent.
namespace send_rules {

// CAN bus load limits of the peripherals' logging, in bits per second.
constexpr std::int64_t kBusLoadRefused = 1000000;
constexpr std::int64_t kBusLoadWarned = 950000;
// A slave whose samples stay at or under this count is charged more bits per
// byte: its frames carry fewer samples each.
constexpr std::int64_t kDenseSampleLimit = 4000;
// Added by an expander with a comms section, at high and at normal speed.
constexpr std::int64_t kExpanderHighSpeedLoad = 145000;
constexpr std::int64_t kExpanderLoad = 55000;

// Logged-pin records of a slave slot.
constexpr std::int32_t kPinRecordsOffset = 16;
constexpr std::int32_t kPinRecordBytes = 220;

// User conditions, CAN communication sections and auxiliary outputs.
constexpr int kMaxUserConditions = 50;
constexpr std::int32_t kUserConditionBytes = 234;
constexpr std::int32_t kUserConditionCountOffset = 11700;
constexpr std::int32_t kConditionCountOffset = 224;
constexpr std::int32_t kConditionOutputOffset = 226;
constexpr int kCanSections = 64;
constexpr int kCheckedBuses = 6;
constexpr int kCheckedAuxOutputs = 7;
constexpr std::int32_t kAuxOutputBytes = 40;
constexpr std::int32_t kAuxOutputConfiguredOffset = 22;

} // namespace send_rules

// The auxiliary outputs a display peripheral of the hardware type drives;
// 0 for a type that drives none.
int GetDisplayAuxOutputCount(int hardwareType);
// One slave slot's logging on its CAN bus, in bits per second; 0 for a slot
// of an unknown hardware type.
std::int64_t SlaveSlotCanLoad(const std::uint8_t* slot);
// The load of every bus the slaves and expanders use, by bus number (a local
// slave's bus -1 included).
std::map<int, std::int64_t> CanBusLoads(CDeviceConfig& document);
