#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"
#include "config/tree/calc_item_sections.h"

#include <array>
#include <cstdint>

class CDeviceConfig;

// The running min/max, tell-tale and speed min/max section of the image. Each
// of its three windows edits a copy of the whole section, so each carries the
// other two parts unchanged.
namespace minmax_section {

constexpr int kEntries = static_cast<int>(calc_sections::kMinMaxRoom);
constexpr int kTellTales = static_cast<int>(calc_sections::kTellTaleRoom);
constexpr int kConditions = 4;
constexpr std::size_t kCountOffset = 3960;
constexpr std::size_t kTellTaleCountOffset = 9402;
constexpr std::size_t kBytes = 9444;

} // namespace minmax_section

#pragma pack(push, 1)
struct MIN_MAX_ENTRY {
    CHANX Input;
    CHANX Output;
    std::int16_t Type;
    std::int16_t Hysteresis;
    COMPARISON Conditions[minmax_section::kConditions];
    std::int16_t ConditionCount;
    std::int16_t StartWithZero;
    std::uint8_t Reserved[4];
};

struct TELLTALE_ENTRY {
    CHANX Input;
    CHANX Output;
    std::int16_t Type;
    std::uint8_t Reserved1[2];
    COMPARISON Conditions[minmax_section::kConditions];
    std::int16_t ConditionCount;
    std::int16_t ResetMode;
    std::uint16_t ResetChannel;
    std::uint8_t Reserved2[2];
    std::int16_t StartWithZero;
    std::uint8_t Reserved3[2];
};

struct SPEED_MIN_MAX {
    CHANX MinimumOutput;
    CHANX MaximumOutput;
    CHANX Input;
    std::int16_t MinimumHysteresis;
    std::int16_t MaximumHysteresis;
    std::uint8_t Reserved[24];
};

struct MIN_MAX_SECTION {
    MIN_MAX_ENTRY Entries[minmax_section::kEntries];
    std::int16_t Count;
    TELLTALE_ENTRY TellTales[minmax_section::kTellTales];
    std::int16_t TellTaleCount;
    SPEED_MIN_MAX Speed;
};
#pragma pack(pop)

static_assert(sizeof(MIN_MAX_ENTRY) == calc_sections::kMinMaxRecordBytes);
static_assert(sizeof(TELLTALE_ENTRY) == calc_sections::kTellTaleRecordBytes);
static_assert(offsetof(MIN_MAX_SECTION, Count) == minmax_section::kCountOffset);
static_assert(offsetof(MIN_MAX_SECTION, TellTales) == calc_sections::kTellTalesOffset);
static_assert(offsetof(MIN_MAX_SECTION, TellTaleCount) == minmax_section::kTellTaleCountOffset);
static_assert(offsetof(MIN_MAX_SECTION, Speed) == calc_sections::kSpeedMinimumOffset);
static_assert(sizeof(MIN_MAX_SECTION) == minmax_section::kBytes);

namespace minmax_section {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
MIN_MAX_SECTION Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const MIN_MAX_SECTION& section);
// The number of the last slot whose channel is set; 0 when none is.
template <class Entry>
std::int16_t HighestInUse(const Entry* entries, int count)
{
    for (int i = count; i > 0; --i)
        if (entries[i - 1].Input.ID > 0)
            return static_cast<std::int16_t>(i);
    return 0;
}
std::int16_t LastConditionInUse(const COMPARISON* conditions);

} // namespace minmax_section
