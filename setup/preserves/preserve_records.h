#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"
#include "config/tree/function_sections.h"

#include <cstddef>
#include <cstdint>

class CDeviceConfig;

namespace preserves {

constexpr int kSlots = 36;
constexpr int kComparisons = 3;
constexpr std::uint16_t kMinInterval = 1;   // minutes
constexpr std::uint16_t kMaxInterval = 540;

} // namespace preserves

#pragma pack(push, 1)
// One preserved channel: its value is stored whenever the condition changes,
// or else every interval. The slot's position is the index of its value in
// the logger's memory.
struct PRESERVE_ENTRY {
    COMPARISON Comparisons[preserves::kComparisons];
    std::int16_t Count;
    CHANX Channel;          // in use when the identifier is not 0
    std::uint16_t Interval; // minutes
    std::uint8_t Reserved[8];
};

struct PRESERVES_SECTION {
    PRESERVE_ENTRY Slots[preserves::kSlots];
    std::int16_t Count; // slots 0 to count-1 are in use or reusable
    std::uint8_t Reserved[200];
};
#pragma pack(pop)

static_assert(sizeof(PRESERVE_ENTRY) == 100);
static_assert(offsetof(PRESERVE_ENTRY, Channel) == 86);
static_assert(offsetof(PRESERVES_SECTION, Count) == 3600);
static_assert(sizeof(PRESERVES_SECTION) == function_sections::kPreservedBytes);

namespace preserves {

// The configuration's section, or all zeros when it has none; Write puts a
// copy back only into a configuration that has the section.
PRESERVES_SECTION Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const PRESERVES_SECTION& section);

// The slot an Add fills, or -1; newCount is the count after it.
int FindFreeSlot(const PRESERVES_SECTION& section, int& newCount);

} // namespace preserves
