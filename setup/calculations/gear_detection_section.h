#pragma once

#include "channels/chanx.h"

#include <cstddef>
#include <cstdint>

// The gear detection of the KVR logger's configuration image: 130 bytes,
// little-endian. X words and reserved bytes are carried unchanged.
struct GEAR_DETECTION {
    static constexpr std::int16_t kEmpty = 0x7FFF;

    CHANX SourceChannel; // the speed channel, or the gear sensor's input
    CHANX RpmChannel;    // Speed / RPM only
    CHANX GearOutput;    // 0 or below: gear detection is off
    std::int16_t Thresholds[12];     // lower bound of each band, ascending
    std::int16_t ThresholdGears[12]; // the gear of the band of the same index
    std::int16_t GearValues[12];     // the value of gear i at index i
    std::int16_t GearCount;
    std::int16_t AcceptanceDelay; // hundredths of a second
    std::int16_t Method;          // 0 Sensor, 1 Speed / RPM
    std::uint8_t Reserved90[40];
};

static_assert(sizeof(GEAR_DETECTION) == 130);
static_assert(offsetof(GEAR_DETECTION, Thresholds) == 12);
static_assert(offsetof(GEAR_DETECTION, ThresholdGears) == 36);
static_assert(offsetof(GEAR_DETECTION, GearValues) == 60);
static_assert(offsetof(GEAR_DETECTION, GearCount) == 84);
static_assert(offsetof(GEAR_DETECTION, Method) == 88);
