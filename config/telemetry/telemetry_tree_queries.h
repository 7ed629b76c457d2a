#pragma once

#include "config/tree/config_tree_base.h"

#include <cstdint>

// What the telemetry asks of a configuration tree of its document.

// A channel node of the tree whose value is 32 bits wide; false for a
// channel the tree does not know or without a tree.
template <class Dev>
bool TreeChannelIs32Bit(CConfigTreeBase* tree, std::int16_t channelId);

// Some root system of the tree, or a system below it, generates a distance
// channel.
template <class Dev>
bool TreeGeneratesDistanceChannel(CConfigTreeBase* tree);
