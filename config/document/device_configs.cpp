/*
 * Instantiates the document class for the four device kinds and passes the Dev_WFT target's input
 * pin update to its helper.
 */
#include "config/document/device_config_t_impl.h"

template class CDeviceConfigT<Dev_WFT>;
template class CDeviceConfigT<Dev_RQV3>;
template class CDeviceConfigT<Dev_NQV3>;
template class CDeviceConfigT<Dev_HQV3>;

template <>
void configblocks::CLegacyDeviceTarget<Dev_WFT>::UpdateInputPinsFromImage()
{
    if (CDeviceConfigHelperT<Dev_WFT>* helper = m_document.GetHelperT())
        helper->UpdateInputPinsFromImage();
}
