/*
 * Answers yes-or-no questions about a configuration tree by casting the base pointer to the tree
 * of one device kind and looking through its channels or systems. A null tree and a tree of
 * another device kind both fail the cast, so both give false.
 */
#pragma once

#include "config/telemetry/telemetry2.h"
#include "config/telemetry/telemetry_tree_queries.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/rqv_channel.h"
#include "config/tree/rqv_system.h"

namespace telemetry_tree {

// Depth-first search that tests a system's own outputs before its children and stops at the first
// hit. Null outputs and null children are skipped, and a system with neither gives false.
template <class Dev>
bool GeneratesDistanceChannel(const RQVSystem<Dev>& system)
{
    for (const auto& output : system.GetOutputs()) {
        if (output.second != nullptr && IsDistanceChannelId(output.second->GetChannelId()))
            return true;
    }
    for (const auto& child : system.GetChildren()) {
        if (child != nullptr && GeneratesDistanceChannel(*child))
            return true;
    }
    return false;
}

} // namespace telemetry_tree

template <class Dev>
bool TreeChannelIs32Bit(CConfigTreeBase* tree, std::int16_t channelId)
{
    auto* deviceTree = dynamic_cast<CDeviceConfigTree<Dev>*>(tree);
    if (deviceTree == nullptr)
        return false;
    const RQVChannel<Dev>* channel = deviceTree->FindChannelById(channelId);
    return channel != nullptr && (channel->GetFlags() & tree_flags::kChannel32Bit) != 0;
}

template <class Dev>
bool TreeGeneratesDistanceChannel(CConfigTreeBase* tree)
{
    auto* deviceTree = dynamic_cast<CDeviceConfigTree<Dev>*>(tree);
    if (deviceTree == nullptr)
        return false;
    for (const auto& root : deviceTree->GetRootSystems()) {
        if (root != nullptr && telemetry_tree::GeneratesDistanceChannel(*root))
            return true;
    }
    return false;
}
