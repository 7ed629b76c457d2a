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

} // namespace tree_items
