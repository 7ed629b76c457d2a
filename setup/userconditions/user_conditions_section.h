/*
 * Lays out the user conditions section byte for byte as it is copied to and from the configuration
 * image, with asserts that stop the build if a size or offset moves.
 */
#pragma once

#include "config/checks/condition_list.h"
#include "config/tree/calc_item_sections.h"

#include <cstdint>

#pragma pack(push, 1)
struct USER_CONDITION_SETUP {
    COMPARISON Comparisons[8];
    std::int16_t Count;
    std::int16_t Output;
    std::uint8_t Reserved1[2];
    std::int16_t SetReset; // bit 15: activate-deactivate; bits 0-14: activate comparisons
    std::uint8_t Reserved2[2];
};

struct USER_CONDITIONS_SECTION {
    USER_CONDITION_SETUP Slots[calc_sections::kUserConditionRoom];
    std::int16_t Count; // 1 + the index of the last slot in use
    std::uint8_t Reserved[200];
};
#pragma pack(pop)

static_assert(sizeof(USER_CONDITION_SETUP) == calc_sections::kUserConditionBytes);
static_assert(offsetof(USER_CONDITIONS_SECTION, Count) == calc_sections::kUserConditionsBytes);
// Fifty slots of 234 bytes make 11700; 2 bytes for Count and 200 reserved bytes bring it to 11902.
static_assert(sizeof(USER_CONDITIONS_SECTION) == 11902);
static_assert(calc_sections::kUserConditionsOffset + sizeof(USER_CONDITIONS_SECTION) <= image_sections::kLapGainLoss);
