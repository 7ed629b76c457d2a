/*
 * Builds two independent groups from fixed-size records: preserved channels with their conditions,
 * and bit combines with one output and sixteen inputs. The two builders differ in what sets the
 * number of systems: the preserve group gets one for every record of its layout, while the bit
 * combine group reads a count stored behind its records. Every item is finished before the next is
 * created, and the group last.
 */
#pragma once

#include "config/tree/device_config_tree.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace preserve_layout {

constexpr std::int64_t kPreserveCount = 36;
constexpr std::int64_t kPreserveBytes = 100;
constexpr std::int32_t kPreserveConditions = 3;
constexpr std::int64_t kPreservedChannel = 86;

constexpr std::int64_t kBitCombineRoom = 16;
constexpr std::int64_t kBitCombineBytes = 72;
constexpr std::int32_t kBitCombineInputs = 16;
constexpr std::int64_t kBitCombineOutput = 64;
// The count sits directly behind the records: 16 * 72 = 1152.
constexpr std::int64_t kBitCombineCountOffset = 1152;

} // namespace preserve_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildPreserveSystems(System* parent, const CTreeImageView& block)
{
    using namespace preserve_layout;
    if (!block)
        return;
    System* group = CreateSystem("Preserve Channels", 75, parent);
    for (std::int64_t n = 1; n <= kPreserveCount; ++n) {
        const CTreeImageView record = block.Record(0, kPreserveBytes, n - 1, kPreserveCount);
        System* slot = CreateSystem("Preserve " + std::to_string(n), 76, group);
        AddInputField(slot, record, kPreservedChannel, "Preserve channel");
        // The conditions fill the front of the record and must end by byte 86, where the preserved
        // channel is stored.
        AddConditionInputs(slot, record.Area(0, kPreserveConditions * kComparisonBytes), kPreserveConditions, "");
        FinishSystem(slot);
    }
    FinishSystem(group);
}

// Only the configured bit combines are walked; a stored count outside 0 to
// 16 is held to the sixteen records the block has.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildBitCombineSystems(System* parent, const CTreeImageView& block)
{
    using namespace preserve_layout;
    if (!block)
        return;
    // A stored 20 gives 16 systems and a negative count gives none, though the group is still
    // created.
    const std::int64_t count = std::clamp<std::int64_t>(block.Int16(kBitCombineCountOffset), 0, kBitCombineRoom);
    System* group = CreateSystem("Bit Combines", 79, parent);
    for (std::int64_t n = 1; n <= count; ++n) {
        const CTreeImageView record = block.Record(0, kBitCombineBytes, n - 1, kBitCombineRoom);
        System* combine = CreateSystem("Bit Combine " + std::to_string(n), 80, group);
        AddOutputField(combine, record, kBitCombineOutput, "Output Channel");
        // Input k is at 4 * (k - 1): input 16 is at 60, just below the output at 64.
        for (std::int32_t k = 1; k <= kBitCombineInputs; ++k)
            AddInputField(combine, record, 4 * (k - 1), "Input Channel " + std::to_string(k));
        FinishSystem(combine);
    }
    FinishSystem(group);
}
