/*
 * Builds the configuration tree for a document, so that callers need only the factory's
 * declaration and not the tree class. The template is defined here alone, so a further device kind
 * needs its own instantiation line below.
 */
#include "config/document/config_tree_factory.h"

#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"

template <class Dev>
std::unique_ptr<CConfigTreeBase> MakeDeviceConfigTree(CDeviceConfigT<Dev>* config, std::int32_t value)
{
    return std::make_unique<CDeviceConfigTree<Dev>>(config, value);
}

template std::unique_ptr<CConfigTreeBase> MakeDeviceConfigTree<Dev_WFT>(CDeviceConfigT<Dev_WFT>*, std::int32_t);
template std::unique_ptr<CConfigTreeBase> MakeDeviceConfigTree<Dev_RQV3>(CDeviceConfigT<Dev_RQV3>*, std::int32_t);
template std::unique_ptr<CConfigTreeBase> MakeDeviceConfigTree<Dev_NQV3>(CDeviceConfigT<Dev_NQV3>*, std::int32_t);
template std::unique_ptr<CConfigTreeBase> MakeDeviceConfigTree<Dev_HQV3>(CDeviceConfigT<Dev_HQV3>*, std::int32_t);
