#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"
#include "config/tree/function_sections.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class CDeviceConfig;

namespace diag_log {

constexpr int kSlots = 16;
// The setup window adds conditions only below this count.
constexpr int kAddLimit = 15;
constexpr int kComparisons = 3;

} // namespace diag_log

#pragma pack(push, 1)
// One diagnostic condition: an event is logged when any comparison holds.
struct DIAG_LOG_CONDITION {
    COMPARISON Comparisons[diag_log::kComparisons];
    std::int16_t Count;
    std::int16_t SeparationDelay; // seconds the condition stays false between events
    std::uint8_t Reserved[4];
};

struct DIAG_LOG_SECTION {
    DIAG_LOG_CONDITION Conditions[diag_log::kSlots];
    std::int16_t Count;
    CHANX Rpm;
    CHANX EngineHours;
    std::uint8_t Reserved[20];
};
#pragma pack(pop)

static_assert(sizeof(DIAG_LOG_CONDITION) == 92);
static_assert(offsetof(DIAG_LOG_SECTION, Count) == 1472);
static_assert(offsetof(DIAG_LOG_SECTION, EngineHours) == 1478);
static_assert(sizeof(DIAG_LOG_SECTION) == function_sections::kDiagnosticLogsBytes);

namespace diag_log {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
DIAG_LOG_SECTION Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const DIAG_LOG_SECTION& section);

// The stored counts as far as they can index their arrays.
inline int ConditionsInUse(const DIAG_LOG_SECTION& section)
{
    return std::clamp<int>(section.Count, 0, kSlots);
}
inline int ComparisonsInUse(const DIAG_LOG_CONDITION& condition)
{
    return std::clamp<int>(condition.Count, 0, kComparisons);
}

} // namespace diag_log
