/*
 * Names the device template instantiations the tests use, with a slave manager or with
 * CNullTypeChild2 in its place, and builds such devices by name. The last argument of each device
 * repeats the first argument of its pins manager, so the two have to be changed together.
 */
#pragma once

#include "device/concrete_devices.h"

namespace devicetest {

using CRqv3MainUnit = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 3>;
using CKvrMainUnit = CConcreteQuarnDeviceImpl<CPinsManagerImpl<6, 1, 0>, CSlaveDevicesMgrImpl<6, 31>, 6>;
using CRqv3Device = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>;
using CRqv3InputsDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 0>, qrn::CNullTypeChild2, 3>;
using CJ444Device = CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>;
using CJ412Device = CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>;
using CGexDevice = CConcreteQuarnDeviceImpl<CPinsManagerImpl<1, 1, 0>, qrn::CNullTypeChild2, 1>;

// Makes a prototype-style device (no pins) and hands it to parent's slave
// list when a parent is given.
template <class Device>
Device* MakeDevice(const std::string& name, ISlaveDevicesMgr* parent = nullptr)
{
    auto* device = new Device();
    device->SetName(name);
    if (parent) {
        // The parent link is set before the device enters the slave list, so AddSlave receives a
        // device that already knows its parent.
        device->SetParent(parent);
        parent->AddSlave(device);
    }
    return device;
}

} // namespace devicetest
