#pragma once

#include "channels/chanx.h"
#include "config/tree/function_sections.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class CDeviceConfig;

// The bit combine block of the configuration image: up to 16 records, each
// forming one output from an input channel per bit (row i is mask 1 << i).
namespace bit_combine {

constexpr int kRoom = 16;
constexpr int kInputs = 16;

} // namespace bit_combine

#pragma pack(push, 1)
struct BIT_COMBINE {
    CHANX InputChannels[bit_combine::kInputs];
    CHANX Output;
    std::uint8_t Reserved[4];
};

struct BIT_COMBINE_BLOCK {
    BIT_COMBINE Records[bit_combine::kRoom];
    std::int16_t Count;
    std::uint8_t Reserved[200];
};
#pragma pack(pop)

static_assert(sizeof(BIT_COMBINE) == 72);
static_assert(offsetof(BIT_COMBINE_BLOCK, Count) == 1152);
static_assert(sizeof(BIT_COMBINE_BLOCK) == function_sections::kBitCombineBytes);

namespace bit_combine {

// The configuration's block, or all zeros when it has none; Write puts a copy
// back only into a configuration that has the block.
BIT_COMBINE_BLOCK Read(CDeviceConfig* config);
bool Write(CDeviceConfig* config, const BIT_COMBINE_BLOCK& block);

// The stored count as far as it can index records: a damaged count never
// reaches past the 16 records.
inline int RecordsInUse(const BIT_COMBINE_BLOCK& block)
{
    return std::clamp<int>(block.Count, 0, kRoom);
}

} // namespace bit_combine
