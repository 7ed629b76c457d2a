#pragma once

#include "config/checks/condition_list.h"
#include "config/tree/calc_item_sections.h"

#include <cstddef>
#include <cstdint>

class CDeviceConfig;

namespace timer_section {

constexpr int kTimers = static_cast<int>(calc_sections::kTimerRoom);
constexpr int kConditions = 4;

} // namespace timer_section

#pragma pack(push, 1)
struct TIMER_SETUP {
    std::int16_t Output; // above 0: the timer is in use
    std::uint8_t Spare[2];
    COMPARISON Start[timer_section::kConditions];
    std::int16_t StartCount;
    COMPARISON Stop[timer_section::kConditions];
    std::int16_t StopCount;
    std::uint16_t MillisecondsPerCount;
    std::int16_t Direction; // 0 up, 1 down
    std::int16_t RollOver;
    std::int16_t Limit; // raw, in the output channel's units
    std::int16_t StartEnabled;
    std::int16_t StartValue;
    std::int16_t StopEnabled;
    std::int16_t StopValue;
    std::uint8_t Reserved[20];
};

struct TIMERS_SECTION {
    TIMER_SETUP Timers[timer_section::kTimers];
    std::int16_t Count; // 1 + the index of the last slot in use
    std::uint8_t Reserved[2000];
};
#pragma pack(pop)

static_assert(offsetof(TIMER_SETUP, StopCount) == 230);
static_assert(offsetof(TIMER_SETUP, Reserved) == 248);
static_assert(sizeof(TIMER_SETUP) == calc_sections::kTimerBytes);
static_assert(offsetof(TIMERS_SECTION, Count) == calc_sections::kTimersBytes);
static_assert(sizeof(TIMERS_SECTION) == 7362);
static_assert(calc_sections::kTimersOffset + sizeof(TIMERS_SECTION) <= calc_sections::kUserConditionsOffset);

namespace timer_section {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
TIMERS_SECTION Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const TIMERS_SECTION& section);

} // namespace timer_section
