/*
 * Compiles the listed device classes once, in this unit. Each line is the definition that an
 * extern template line in the header promises, so the two lists must change together: a class
 * declared there but left out here can fail at link time, for instance over its virtual table.
 */
#include "device/concrete_devices.h"

template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<0, 1, 1>, qrn::CNullTypeChild2, 0>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<1, 1, 0>, qrn::CNullTypeChild2, 1>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 0>, qrn::CNullTypeChild2, 2>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 1>, qrn::CNullTypeChild2, 2>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 0>, qrn::CNullTypeChild2, 3>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<7, 1, 0>, qrn::CNullTypeChild2, 7>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, qrn::CNullTypeChild2, 8>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, qrn::CNullTypeChild2, 10>;
// From here on a slave part takes the place of the null child. The pins part and hardware type 3
// match a line above, yet this is a separate class with its own class name.
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 3>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 10>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 8>;
template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<6, 1, 0>, CSlaveDevicesMgrImpl<6, 31>, 6>;
