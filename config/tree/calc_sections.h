#pragma once

#include "channels/references/image_sections.h"
#include "config/tree/calc_item_sections.h"

#include <cstdint>

// Settings areas of the lap, speed and distance, lap gain/loss, gear
// detection and fuel prediction calculations in the binary configuration
// image: byte offsets from the image start and lengths, the same for every
// device kind.
namespace calc_sections {

constexpr std::int64_t kLapTimeNumberOffset = image_sections::kLaps; // 656,612
constexpr std::int64_t kLapTimeNumberBytes = 732;
constexpr std::int64_t kSpeedDistanceOffset = image_sections::kSpeeds; // 655,852
constexpr std::int64_t kSpeedDistanceBytes = 430;
constexpr std::int64_t kLapGainLossOffset = image_sections::kLapGainLoss; // 676,608
constexpr std::int64_t kLapGainLossBytes = 222;
constexpr std::int64_t kGearDetectionOffset = image_sections::kGearDetection; // 656,482
constexpr std::int64_t kGearDetectionBytes = 130;
constexpr std::int64_t kFuelPredictionOffset = image_sections::kFuelPrediction; // 637,262
constexpr std::int64_t kFuelPredictionBytes = 506;

static_assert(kSpeedDistanceOffset + kSpeedDistanceBytes <= kGearDetectionOffset);
static_assert(kGearDetectionOffset + kGearDetectionBytes <= kLapTimeNumberOffset);
static_assert(kFuelPredictionOffset + kFuelPredictionBytes <= image_sections::kShiftLights);

} // namespace calc_sections

// Settings getters of the setup windows, which edit these areas in place
// (see calc_item_sections.h).
KVR_IMAGE_AREA_GETTER(GetLapTimeNumberSettings, calc_sections::kLapTimeNumberOffset)
KVR_IMAGE_AREA_GETTER(GetCalculatedSpeedsConfig, calc_sections::kSpeedDistanceOffset)
KVR_IMAGE_AREA_GETTER(GetGearDetectionSettings, calc_sections::kGearDetectionOffset)
KVR_IMAGE_AREA_GETTER(GetFuelPredictionSettings, calc_sections::kFuelPredictionOffset)
