#pragma once

#include "config/tree/config_tree_base.h"

#include <cstdint>
#include <memory>

template <class Dev>
class CDeviceConfigT;

// A new configuration tree of the document for the creation value. Made
// where the tree's classes are complete (device_config_trees.cpp), so the
// document's members need not see them.
template <class Dev>
std::unique_ptr<CConfigTreeBase> MakeDeviceConfigTree(CDeviceConfigT<Dev>* config, std::int32_t value);
