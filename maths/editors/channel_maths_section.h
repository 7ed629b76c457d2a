#pragma once

#include "channels/chanx.h"
#include "config/checks/condition_list.h"
#include "config/tree/calc_item_sections.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class CDeviceConfig;

// The channel maths section of the KVR logger's image: fifty fixed-form
// entries, the number of the last one in use, and reserved bytes the windows
// carry through unchanged.
namespace channel_maths {

constexpr int kEntries = static_cast<int>(calc_sections::kChannelMathsRoom);
constexpr int kConditions = 4;
constexpr int kOperations = 16;
constexpr std::int64_t kOffset = calc_sections::kChannelMathsOffset;
constexpr std::size_t kCountOffset = 8900;
constexpr std::size_t kBytes = 9102;

// The editor's item text of an operation code 0 to 15.
QString OperationName(int code);

} // namespace channel_maths

#pragma pack(push, 1)
struct CHANNEL_MATHS_ENTRY {
    COMPARISON Conditions[channel_maths::kConditions];
    std::int16_t ConditionCount;
    CHANX ConditionResult;
    CHANX Input1; // none: input 1 is Value1
    CHANX Input2; // none: input 2 is Value2, or not used
    CHANX Output;
    std::int16_t Operation;
    std::int16_t Value1;
    std::int16_t Value2;
    std::int16_t Scale;
    std::uint8_t Reserved[40];
};

struct CHANNEL_MATHS_SECTION {
    CHANNEL_MATHS_ENTRY Entries[channel_maths::kEntries];
    std::int16_t Count; // number of the last entry in use, 0 for none
    std::uint8_t Reserved[200];
};
#pragma pack(pop)

static_assert(sizeof(CHANNEL_MATHS_ENTRY) == calc_sections::kChannelMathsItemBytes);
static_assert(offsetof(CHANNEL_MATHS_SECTION, Count) == channel_maths::kCountOffset);
static_assert(sizeof(CHANNEL_MATHS_SECTION) == channel_maths::kBytes);

// An entry is in use when it writes an output or a condition result.
bool IsChannelMathsEntryInUse(const CHANNEL_MATHS_ENTRY& entry);
// 1 to 50, or 0 when no entry is in use.
std::int16_t LastChannelMathsEntryInUse(const CHANNEL_MATHS_SECTION& section);
// The entry's one-line formula over the document's channel names; empty for
// an entry not in use.
QString FormatChannelMathsText(const CDeviceConfig* config, const CHANNEL_MATHS_ENTRY& entry);
// The section of the document's image, or null when the image is too short to hold it.
const std::uint8_t* ChannelMathsSectionOf(const CDeviceConfig* config);
// The same section in the bytes of a handle on the document's image.
std::uint8_t* ChannelMathsSectionOf(const CDeviceConfig* config, std::span<std::uint8_t> image);
