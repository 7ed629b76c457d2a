/*
 * Turns the numbers of a lap settings record into what a window shows. ReadBeaconType works out
 * the beacon type from source and ID together, and a type in turn decides the ignore time shown
 * and its lower limit. The six outputs are reached by one index into two matching tables, one
 * giving name and defaults, the other the record's field. Text and output indexes out of range
 * give empty text or null.
 */
#include "setup/calculations/lap_time_number_settings.h"

namespace lap_settings {

namespace {

constexpr const char* kBeaconTypeTexts[] = {
    "Switched Output Beacon / WNX", "WNX with Splits", "WN2 (on CAN) ", "GPS", "Button / Internally Generated",
};

constexpr const char* kModeTexts[kWn2ModeItems] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14 (PI 2)", "15 (PI 4)",
    "100 (Advanced)",
};

// The row order must match the cases of OutputChannel, since one index picks from both: 3 is Lap
// Speed here and LapSpeedOutput there.
constexpr LapOutput kOutputs[kOutputCount] = {
    {"Lap Time", 6022, 2},      {"Running Lap Time", 7231, 2}, {"Split Lap Times", 6023, 2},
    {"Lap Speed", 7243, 4},     {"Lap Counter 1", 7050, 22},   {"Lap Counter 2", 7335, 22},
};

} // namespace

const char* BeaconTypeText(int type)
{
    return type >= 0 && type < kBeaconNone ? kBeaconTypeTexts[type] : "";
}

const char* Wn2ModeText(int item)
{
    return item >= 0 && item < kWn2ModeItems ? kModeTexts[item] : "";
}

int Wn2ModeOfItem(int item)
{
    return item == kAdvancedModeItem ? 100 : item;
}

StoredBeacon ReadBeaconType(const LAP_TIME_NUMBER_SETTINGS& settings)
{
    StoredBeacon beacon;
    // An ID of 100 or more reads as WN2 whatever the source says. 1507 gives mode 15 and ID 7,
    // 10003 gives item 16 and ID 3, and a mode the list lacks, such as 20, falls back to item 0.
    if (settings.BeaconSource == 1 || settings.BeaconId >= 100) {
        beacon.Type = kBeaconWn2;
        const int mode = settings.BeaconId / 100;
        beacon.ModeItem = mode == 100 ? kAdvancedModeItem : (mode >= 0 && mode <= 15 ? mode : 0);
        beacon.Id = settings.BeaconId % 100;
    } else if (settings.BeaconSource == 2) {
        // Tested before the nonzero ID below, because a GPS record carries ID 1 and would
        // otherwise read as WNX with Splits.
        beacon.Type = kBeaconGps;
        beacon.PushButtonTrigger = settings.GpsPointGeneratorInput.ID != 0;
    } else if (settings.BeaconId != 0) {
        beacon.Type = kBeaconWnxSplits;
        beacon.Id = settings.BeaconId % 100;
    } else if (settings.BeaconSource == 3) {
        beacon.Type = kBeaconButton;
    }
    return beacon;
}

std::int16_t ShownIgnoreTime(std::int16_t stored, int type)
{
    // The button's own floor comes first, so its 0 shows as 1, not 5.
    if (type == kBeaconButton && stored < 1)
        return 1;
    if (type != kBeaconWn2 && stored <= 0)
        return 5;
    return stored;
}

std::int16_t LowestIgnoreTime(int type)
{
    switch (type) {
    case kBeaconWn2:
        return 0;
    case kBeaconButton:
        return 1;
    default:
        return 5;
    }
}

const LapOutput* OutputAt(int index)
{
    return index >= 0 && index < kOutputCount ? &kOutputs[index] : nullptr;
}

CHANX* OutputChannel(LAP_TIME_NUMBER_SETTINGS& settings, int index)
{
    switch (index) {
    case 0:
        return &settings.LapTimeOutput;
    case 1:
        return &settings.RunningLapTimeOutput;
    case 2:
        return &settings.SplitTimesOutput;
    case 3:
        return &settings.LapSpeedOutput;
    case 4:
        return &settings.LapCounters[0].Output;
    case 5:
        return &settings.LapCounters[1].Output;
    default:
        return nullptr;
    }
}

} // namespace lap_settings
