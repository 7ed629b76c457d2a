#pragma once

#include "config/checks/condition_list.h"
#include "config/tree/function_sections.h"

#include <cstddef>
#include <cstdint>

class CDeviceConfig;

namespace alarm_section {

constexpr int kAlarms = 48;
constexpr int kConditions = 6;
constexpr int kMessageBytes = 14;
// Characters the logger shows, with and without a value behind them.
constexpr int kMessageLength = 13;
constexpr int kMessageWithValueLength = 7;

} // namespace alarm_section

#pragma pack(push, 1)
// How the logger shows a channel's value: raw * Multiplier / Divisor + Offset
// in the unit, times 10 to the decimal places.
struct VALUE_FORMAT {
    std::int16_t Channel;
    std::uint8_t Reserved1[2];
    std::int16_t Multiplier;
    std::int16_t Divisor;
    std::int16_t Offset;
    std::int16_t ShownDecimals; // the decimal places, 0 when negative
    std::int16_t Valid;
    std::uint8_t Reserved2[2];
    std::int16_t DecimalPlaces;
    std::int16_t Units;
};

struct ALARM_SETUP {
    std::int16_t StatusChannel;
    std::uint8_t Reserved1[2];
    COMPARISON Conditions[alarm_section::kConditions];
    std::int16_t ConditionCount; // above 0: the record is in use
    std::int16_t FlashMessage;
    std::int16_t IncludeValue;
    char Message[alarm_section::kMessageBytes];
    VALUE_FORMAT Value;
    std::uint8_t Reserved2[8];
    std::int16_t WarningLight; // 0 off, 1 on, 2 flash
    std::int16_t RaceMode;
    std::int16_t PracticeMode;
    std::int16_t WarmupMode;
    std::int16_t AcknowledgeTime; // seconds; 0 the button only, -1 after 0 seconds
    std::int16_t RedisplayTime;
    std::int16_t ShowCurrentValue;
    std::uint8_t Reserved3[8];
};

struct ALARM_SECTION {
    ALARM_SETUP Alarms[alarm_section::kAlarms];
    std::int16_t Count; // the alarms in use come first
    std::int16_t AcknowledgeChannel;
    std::uint8_t Reserved1[2];
    std::int16_t WarningChannel;
    std::uint8_t Reserved2[22];
};
#pragma pack(pop)

static_assert(sizeof(VALUE_FORMAT) == 20);
static_assert(offsetof(ALARM_SETUP, ConditionCount) == 172);
static_assert(offsetof(ALARM_SETUP, Value) == 192);
static_assert(offsetof(ALARM_SETUP, WarningLight) == 220);
static_assert(sizeof(ALARM_SETUP) == 242);
static_assert(offsetof(ALARM_SECTION, Count) == 11616);
static_assert(offsetof(ALARM_SECTION, WarningChannel) == 11622);
static_assert(sizeof(ALARM_SECTION) == function_sections::kAlarmsBytes);

namespace alarm_section {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
ALARM_SECTION Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const ALARM_SECTION& section);

} // namespace alarm_section
