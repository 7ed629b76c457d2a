#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"

#include <cstddef>
#include <cstdint>

// One lap counter of the lap settings: 198 bytes, little-endian.
struct LAP_COUNTER_SETTINGS {
    CHANX Output;
    COMPARISON PresetConditions[6];
    std::int16_t PresetConditionCount;
    std::int16_t CountDown;              // 1 count down, 0 count up
    std::int16_t Preset;
    std::int16_t IncrementOnFirstBeacon; // 0 whenever the counter is not generated
    std::uint8_t Reserved[18];
};
static_assert(sizeof(LAP_COUNTER_SETTINGS) == 198);

// The lap time and number settings of the KVR logger's configuration image:
// 732 bytes, little-endian. Reserved bytes and the X words of the channel
// references are carried unchanged.
struct LAP_TIME_NUMBER_SETTINGS {
    std::uint8_t Reserved0[2];
    std::int16_t BeaconSource; // 0 beacon input, 1 WN2 on CAN, 2 GPS, 3 button or internal
    std::int16_t BeaconId;     // WN2: mode * 100 + ID; WNX with Splits: the ID; GPS: 1
    std::int16_t IgnoreTime;   // seconds
    CHANX LapTimeOutput;
    std::uint8_t Reserved12[2];
    COMPARISON ResetConditions[3];
    std::int16_t ResetConditionCount;
    std::int16_t SplitFromLapBeacon;
    CHANX RunningLapTimeOutput;
    CHANX SplitTimesOutput;
    CHANX LapSpeedOutput;
    std::int16_t LapSpeedDecimals;
    std::uint8_t Reserved116[18];
    LAP_COUNTER_SETTINGS LapCounters[2];
    std::int16_t LapCountHoldoff;       // seconds
    std::int16_t GpsDetectionRadius;    // metres, at least 5
    CHANX GpsBeaconOutput;              // 110 with the GPS coordinate trigger
    CHANX GpsPointGeneratorInput;       // 110 with the push-button trigger and the button type
    std::int16_t GpsRadiusUnits;        // distance unit id the radius is shown in
    std::uint8_t Reserved544[188];
};
static_assert(sizeof(LAP_TIME_NUMBER_SETTINGS) == 732);
static_assert(offsetof(LAP_TIME_NUMBER_SETTINGS, ResetConditions) == 14);
static_assert(offsetof(LAP_TIME_NUMBER_SETTINGS, LapSpeedDecimals) == 114);
static_assert(offsetof(LAP_TIME_NUMBER_SETTINGS, LapCounters) == 134);
static_assert(offsetof(LAP_TIME_NUMBER_SETTINGS, LapCountHoldoff) == 530);
static_assert(offsetof(LAP_TIME_NUMBER_SETTINGS, GpsRadiusUnits) == 542);

// The beacon types of the beacon type selector, by the number each item carries.
enum LapBeaconType : int {
    kBeaconSwitchedOutput = 0,
    kBeaconWnxSplits = 1,
    kBeaconWn2 = 2,
    kBeaconGps = 3,
    kBeaconButton = 4,
    kBeaconNone = 5,
};

namespace lap_settings {

constexpr std::int16_t kBeaconChannel = 110;
constexpr std::int16_t kDefaultRadius = 5;
constexpr int kWn2ModeItems = 17;      // "0" to "13", "14 (PI 2)", "15 (PI 4)", "100 (Advanced)"
constexpr int kAdvancedModeItem = 16;  // stands for mode 100

// The beacon type text of a type; empty for kBeaconNone.
const char* BeaconTypeText(int type);
// The WN2 mode list's item texts, in order.
const char* Wn2ModeText(int item);
// The mode number of a mode list item: its index, 100 for the last.
int Wn2ModeOfItem(int item);

// How a stored record reads: its beacon type, with the WN2 mode item, the
// ID and the GPS trigger that go with it.
struct StoredBeacon {
    int Type = kBeaconSwitchedOutput;
    int ModeItem = 0;
    int Id = 0;
    bool PushButtonTrigger = false;
};
StoredBeacon ReadBeaconType(const LAP_TIME_NUMBER_SETTINGS& settings);

// The ignore time shown for a stored value and beacon type.
std::int16_t ShownIgnoreTime(std::int16_t stored, int type);
// The lowest ignore time a beacon type takes.
std::int16_t LowestIgnoreTime(int type);

// The six lap outputs by index: name, default channel and data type.
struct LapOutput {
    const char* Name;
    std::int16_t DefaultChannel;
    std::int32_t DataType;
};
constexpr int kOutputCount = 6;
// Null for an index outside 0 to 5.
const LapOutput* OutputAt(int index);
// The record field of an output, or null for an index outside 0 to 5.
CHANX* OutputChannel(LAP_TIME_NUMBER_SETTINGS& settings, int index);

} // namespace lap_settings
