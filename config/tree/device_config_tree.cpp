/*
 * Instantiates the channel nodes, the systems and the tree for the four device kinds, which other
 * sources reach through the extern template declarations in device_config_tree.h.
 */
#include "config/tree/device_config_tree_impl.h"

template class RQVChannel<Dev_WFT>;
template class RQVChannel<Dev_RQV3>;
template class RQVChannel<Dev_NQV3>;
template class RQVChannel<Dev_HQV3>;
template class RQVSystem<Dev_WFT>;
template class RQVSystem<Dev_RQV3>;
template class RQVSystem<Dev_NQV3>;
template class RQVSystem<Dev_HQV3>;
template class CDeviceConfigTree<Dev_WFT>;
template class CDeviceConfigTree<Dev_RQV3>;
template class CDeviceConfigTree<Dev_NQV3>;
template class CDeviceConfigTree<Dev_HQV3>;
