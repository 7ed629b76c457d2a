#pragma once

#include "config/document/config_image.h"

#include <cstdint>

// Settings areas of the calculations in the binary configuration image:
// byte offsets from the image start and lengths, the same for every device
// kind.
namespace calc_sections {

constexpr std::int64_t kLapTimeNumberOffset = config_image::kLapTimeNumberOffset; // 656,612
constexpr std::int64_t kLapTimeNumberBytes = 732;
constexpr std::int64_t kSpeedDistanceOffset = 655852;
constexpr std::int64_t kSpeedDistanceBytes = 430;
constexpr std::int64_t kLapGainLossOffset = config_image::kLapGainLossOffset; // 676,608
constexpr std::int64_t kLapGainLossBytes = 222;
constexpr std::int64_t kGearDetectionOffset = 656482;
constexpr std::int64_t kGearDetectionBytes = 130;
constexpr std::int64_t kFuelPredictionOffset = 637262;
constexpr std::int64_t kFuelPredictionBytes = 506;

} // namespace calc_sections
