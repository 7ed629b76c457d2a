#pragma once

#include "channels/references/image_sections.h"
#include "channels/references/image_write_handle.h"
#include "maths/maths_code.h"

#include <cstdint>

// Settings areas of the item-list calculations (tables, timers, min/max and
// tell-tales, user conditions, channel maths, advanced maths) in the binary
// configuration image, with their record layouts. The layout has room for
// the largest device kind; the traits say how many records a kind uses.
namespace calc_sections {

// Auxiliary tables: the 3D records, then the 2D records.
constexpr std::int64_t kAuxTablesOffset = image_sections::kAuxTables; // 638,108
constexpr std::int64_t kAuxTableRoom = 16;
constexpr std::int64_t kTable3DBytes = 918;
constexpr std::int64_t kTables2DOffset = kAuxTableRoom * kTable3DBytes; // 14,688
constexpr std::int64_t kTable2DBytes = 106;
constexpr std::int64_t kAuxTablesBytes = kTables2DOffset + kAuxTableRoom * kTable2DBytes;

constexpr std::int64_t kTimersOffset = image_sections::kTimers; // 657,344
constexpr std::int64_t kTimerRoom = 20;
constexpr std::int64_t kTimerBytes = 268;
constexpr std::int64_t kTimersBytes = kTimerRoom * kTimerBytes;

// Min/max records, then tell-tale records, then the speed minimum and maximum.
constexpr std::int64_t kMinMaxOffset = image_sections::kRunningMinMax; // 627,818
constexpr std::int64_t kMinMaxRoom = 30;
constexpr std::int64_t kMinMaxRecordBytes = 132;
constexpr std::int64_t kTellTalesOffset = 3962;
constexpr std::int64_t kTellTaleRoom = 40;
constexpr std::int64_t kTellTaleRecordBytes = 136;
constexpr std::int64_t kSpeedMinimumOffset = 9404;
constexpr std::int64_t kSpeedMaximumOffset = 9408;
constexpr std::int64_t kSpeedInputOffset = 9412;
constexpr std::int64_t kMinMaxBytes = kSpeedInputOffset + 4;

constexpr std::int64_t kUserConditionsOffset = image_sections::kUserConditions; // 664,706
constexpr std::int64_t kUserConditionRoom = 50;
constexpr std::int64_t kUserConditionBytes = 234;
constexpr std::int64_t kUserConditionsBytes = kUserConditionRoom * kUserConditionBytes;

constexpr std::int64_t kChannelMathsOffset = image_sections::kChannelMaths; // 683,030
constexpr std::int64_t kChannelMathsRoom = 50;
constexpr std::int64_t kChannelMathsItemBytes = 178;
constexpr std::int64_t kChannelMathsBytes = kChannelMathsRoom * kChannelMathsItemBytes;

// The compiled code of the advanced maths expressions opens its area.
constexpr std::int64_t kAdvancedMathsOffset = kAdvancedMathsAreaOffset; // 676,830
constexpr std::int64_t kAdvancedMathsBytes = kAdvancedMathsAreaBytes;
constexpr std::int64_t kAdvancedMathsCodeAreaBytes = kAdvancedMathsCodeBytes;

static_assert(kAuxTablesOffset + kAuxTablesBytes <= image_sections::kAuxOutputs);
static_assert(kTimersOffset + kTimersBytes <= image_sections::kUserConditions);
static_assert(kMinMaxOffset + kMinMaxBytes <= image_sections::kFuelPrediction);
static_assert(kUserConditionsOffset + kUserConditionsBytes <= image_sections::kLapGainLoss);
static_assert(kChannelMathsOffset + kChannelMathsBytes <= image_sections::kConstants);
static_assert(kAdvancedMathsOffset + kAdvancedMathsBytes <= kChannelMathsOffset);

} // namespace calc_sections

// Settings getters of the setup windows, which edit these areas in place:
// block points at the area's start; false, with block null, without an
// image. Writers pass the bytes their write handle lends, readers the const image.
namespace calc_sections_detail {
template <class Byte>
inline bool AreaOf(Byte* image, std::int64_t offset, Byte*& block)
{
    block = image != nullptr ? image + offset : nullptr;
    return image != nullptr;
}
} // namespace calc_sections_detail

#define KVR_IMAGE_AREA_GETTER(name, offset)                                                                \
    inline bool name(std::span<std::uint8_t> image, std::uint8_t*& block)                                 \
    {                                                                                                      \
        return calc_sections_detail::AreaOf(image.data(), offset, block);                                  \
    }                                                                                                      \
    inline bool name(const std::uint8_t* image, const std::uint8_t*& block)                               \
    {                                                                                                      \
        return calc_sections_detail::AreaOf(image, offset, block);                                         \
    }
KVR_IMAGE_AREA_GETTER(GetAuxTablesSettings, calc_sections::kAuxTablesOffset)
KVR_IMAGE_AREA_GETTER(GetTimerSettings, calc_sections::kTimersOffset)
KVR_IMAGE_AREA_GETTER(GetMinMaxSettings, calc_sections::kMinMaxOffset)
KVR_IMAGE_AREA_GETTER(GetUserConditionSettings, calc_sections::kUserConditionsOffset)
KVR_IMAGE_AREA_GETTER(GetAdvancedMathsSettings, calc_sections::kAdvancedMathsOffset)
