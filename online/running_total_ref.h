#pragma once

#include <cstdint>
#include <cstring>

// Where a running total's value is found among the logger's live values, as
// the configuration image keeps it; a value index of 0 means the total is not
// configured.
#pragma pack(push, 1)
struct RUNNING_TOTAL_REF {
    std::int16_t channel; // gives the display units
    std::int16_t value_index;
};
#pragma pack(pop)

static_assert(sizeof(RUNNING_TOTAL_REF) == 4);

// The reference at that byte of a settings section.
inline RUNNING_TOTAL_REF ReadRunningTotalRef(const std::uint8_t* section, std::size_t offset)
{
    RUNNING_TOTAL_REF ref {};
    std::memcpy(&ref, section + offset, sizeof ref);
    return ref;
}
