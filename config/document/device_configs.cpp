#include "config/document/device_config_t_impl.h"

template class CDeviceConfigT<Dev_WFT>;
template class CDeviceConfigT<Dev_RQV3>;
template class CDeviceConfigT<Dev_NQV3>;
template class CDeviceConfigT<Dev_HQV3>;
