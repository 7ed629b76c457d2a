/*
 * Keeps the files that include it from instantiating the device classes again. Pins part, slave
 * part and hardware type together make a class, and GetClassName is put together from the same
 * three, so altering an argument here also alters the name that saved records carry.
 */
#pragma once

#include "device/concrete_quarn_device_impl.h"

// The device classes of the system, one per hardware type and part set;
// their class names are what archives and device factories key them by.
// Compiled once in concrete_devices.cpp.
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<0, 1, 1>, qrn::CNullTypeChild2, 0>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<1, 1, 0>, qrn::CNullTypeChild2, 1>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 0>, qrn::CNullTypeChild2, 2>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 1>, qrn::CNullTypeChild2, 2>;
// Hardware type 3 belongs to three classes: this one, the next, and one with a slave part. IsEqual
// and Assign cast to their own class, so comparing two of these gives false and assigning one to
// another changes nothing.
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 0>, qrn::CNullTypeChild2, 3>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<7, 1, 0>, qrn::CNullTypeChild2, 7>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, qrn::CNullTypeChild2, 8>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, qrn::CNullTypeChild2, 10>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 3>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 10>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 8>;
extern template class CConcreteQuarnDeviceImpl<CPinsManagerImpl<6, 1, 0>, CSlaveDevicesMgrImpl<6, 31>, 6>;
