#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The built-in hardware-type table: one record per hardware type 0 to 10
// (0 RQV2, 1 GEX, 2 HQV, 3 RQV3, 4 J444, 5 J412, 6 KVR, 7 ZGEX, 8 HQV3,
// 9 BKY, 10 NQV3), indexed by the type. Unused entries of the fixed-size
// arrays are all zero.

constexpr int kHardwareTypeCount = 11;
constexpr int kMaxHardwareSources = 11;
constexpr int kMaxHardwareMultiplexers = 5;
constexpr int kMaxHardwarePins = 57;
constexpr int kMaxInternalChannels = 10;
constexpr int kInternalChannelIdsPerEntry = 8;

// One input source of a hardware type.
struct HardwareSourceInfo {
    const char* Name;       // shown as the pin group name
    std::int32_t TickDivider; // samples at tick rate / divider; 0 = the tick rate
    std::int32_t Multiplexed; // 1 = multiplexed
    std::int32_t Start;     // first pin, or first multiplexer when multiplexed
    std::int32_t Count;     // pins, or multiplexers when multiplexed
    std::int32_t PinGroupId;
};

// One multiplexer of a multiplexed source.
struct HardwareMuxInfo {
    const char* Name;
    std::int32_t Source;
    std::int32_t FirstPin;
    std::int32_t PinCount; // pins switched between; divides the source's rate
};

// One pin of a hardware type.
struct HardwarePinInfo {
    const char* Name;      // may be null
    const char* Connector;
    std::int32_t Source;
    std::int32_t HardwareChannel;
    std::int32_t Hidden;   // 1 = created invisible
};

// Default channels of one internal sensor.
struct HardwareInternalChannelInfo {
    std::int32_t PinIndex;
    std::int32_t Kind; // 0 battery voltage, 1 internal temperature, 2 acceleration, 3 sensor supply
    std::int32_t Key;  // 1 battery, 2 temperature, 3 lateral, 4 vertical, 5 longitudinal, 6 5 V, 7 8 V supply
    std::array<std::int16_t, kInternalChannelIdsPerEntry> ChannelIds; // 0 = unused
};

struct HardwareTypeInfo {
    const char* Name;
    std::int32_t Type;
    std::int32_t DeviceCode; // reported in discovery and comms; -1 = none
    std::array<std::int32_t, 2> Identifiers;
    std::int32_t TransferSize;
    std::int32_t CanIdCount;
    std::int32_t TickRate; // Hz; 0 where absent
    std::int32_t SourceCount;
    std::int32_t PinCount;
    std::int32_t SpeedInputCount;
    std::array<HardwareSourceInfo, kMaxHardwareSources> Sources;
    std::array<HardwareMuxInfo, kMaxHardwareMultiplexers> Multiplexers;
    std::array<HardwarePinInfo, kMaxHardwarePins> Pins;
    std::array<HardwareInternalChannelInfo, kMaxInternalChannels> InternalChannels;
};

// Set while RQV3 and NQV3 hardware stands for the R480 and R420 display
// modules (the configuration's "COLMODE" setting). Process-wide, unguarded.
extern bool DisplayModuleMode;

// The record of type 0 to 10; null for any other value.
const HardwareTypeInfo* GetHardwareInfo(std::int16_t type);
// The record's name; "R480" and "R420" for types 3 and 10 in display-module
// mode; "<UNKNOWN>" for a type without a record.
const char* GetHardwareTypeName(std::int16_t type);
// Types 0, 2, 3, 8 and 10.
bool IsDashLoggerDeviceType(std::int16_t type);
// The devices with a display: the dash logger types.
inline bool IsDisplayCapableType(std::int16_t type)
{
    return IsDashLoggerDeviceType(type);
}
// Types 4 and 5.
bool IsExpanderDeviceType(std::int16_t type);
// The hardware types the KVR logger takes as peripherals, in the order the
// user is offered them.
std::vector<std::int16_t> GetAcceptedPeripheralTypes();
// The first type, in index order, whose record carries the reported device
// code; -1 when none does.
std::int16_t FindHardwareTypeByDeviceCode(std::int32_t deviceCode);
// Samples per second of a pin: the tick rate, divided by its source's divider
// and, for a multiplexed source, by the pin count of the pin's multiplexer.
// 0 for a pin index outside the record's pins.
std::int32_t GetPinSampleRate(const HardwareTypeInfo& info, int pinIndex);
// The channel ids above 0 of every internal-sensor entry with this key, in
// record order; empty for a null record.
std::vector<std::int16_t> CollectInternalChannelIds(const HardwareTypeInfo* info, std::int32_t key);
