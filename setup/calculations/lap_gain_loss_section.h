#pragma once

#include "channels/chanx.h"

#include <cstddef>
#include <cstdint>

// The lap gain and loss calculation of the KVR logger's configuration image:
// 222 bytes, little-endian. X words and reserved bytes are carried unchanged.
struct LAP_GAIN_LOSS {
    CHANX LapDistanceChannel;
    CHANX RunningLapTimeChannel;
    CHANX RunningDifferenceChannel;
    CHANX FinalDifferenceChannel;
    std::int16_t NegativeWhenAhead;
    CHANX PredictedLapTimeChannel;
    CHANX PredictedLapSpeedChannel;
    std::int16_t PredictedLapSpeedDecimals;
    std::int16_t AutoUpdateReferenceLap;
    CHANX ReferenceLapTimeChannel;
    std::int16_t LapTimeResetChannel;
    std::uint8_t Reserved36[186];
};

static_assert(sizeof(LAP_GAIN_LOSS) == 222);
static_assert(offsetof(LAP_GAIN_LOSS, NegativeWhenAhead) == 16);
static_assert(offsetof(LAP_GAIN_LOSS, PredictedLapSpeedDecimals) == 26);
static_assert(offsetof(LAP_GAIN_LOSS, ReferenceLapTimeChannel) == 30);
static_assert(offsetof(LAP_GAIN_LOSS, LapTimeResetChannel) == 34);
