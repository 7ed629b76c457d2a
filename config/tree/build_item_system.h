#pragma once

#include "config/tree/device_config_tree.h"

#include <algorithm>
#include <cstdint>
#include <string>

// Shared steps of the builders whose areas are lists of numbered items
// (tables, timers, min/max and tell-tales, user conditions, channel maths).
namespace tree_items {

// How many records of an area to examine: the device kind's count, never
// more than the layout has room for.
inline std::int64_t ExaminedCount(std::int64_t kindCount, std::int64_t room)
{
    return std::clamp<std::int64_t>(kindCount, 0, room);
}

// Creates the system of item number under parent, named "<number>. <name of
// the output channel at outputOffset of record>". The naming node is not a
// node of the tree; an output outside the record names channel 0.
template <class Dev>
RQVSystem<Dev>* CreateItemSystem(CDeviceConfigTree<Dev>& tree, const CTreeImageView& record,
                                 std::int64_t outputOffset, std::int64_t number, std::int32_t type,
                                 RQVSystem<Dev>* parent)
{
    const RQVChannel<Dev> naming(&tree, record.Chanx(outputOffset));
    return tree.CreateSystem(std::to_string(number) + ". " + tree.GetChannelName(&naming), type, parent);
}

// Adds to group one system per record of count records of recordBytes from
// firstRecord of block (records outside block have no area and read as
// empty), named after the output at outputOffset of the record; addFields
// (system, record) lists the record's channels, then the system is finished.
template <class Dev, class AddFields>
void AddItemSystems(CDeviceConfigTree<Dev>& tree, RQVSystem<Dev>* group, const CTreeImageView& block,
                    std::int64_t firstRecord, std::int64_t recordBytes, std::int64_t count,
                    std::int64_t outputOffset, std::int32_t itemType, AddFields addFields)
{
    for (std::int64_t i = 0; i < count; ++i) {
        const CTreeImageView record = block.Record(firstRecord, recordBytes, i, count);
        RQVSystem<Dev>* system = CreateItemSystem(tree, record, outputOffset, i + 1, itemType, group);
        addFields(system, record);
        tree.FinishSystem(system);
    }
}

} // namespace tree_items
