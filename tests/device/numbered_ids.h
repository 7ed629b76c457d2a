#pragma once

#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"

#include <string>

namespace devicetest {

// Short ids in walk order, so that the records of a device tree are the
// same on every run.
inline void NumberIds(IQuarnDevice& device, int& next)
{
    device.SetId("D" + std::to_string(next++));
    if (auto* pins = InterfaceOf<IPinsManager>(&device))
        for (IDevicePin* pin : pins->GetPins())
            pin->SetId("P" + std::to_string(next++));
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(&device))
        for (IQuarnDevice* slave : slaves->GetSlaves())
            NumberIds(*slave, next);
}

inline void NumberTree(IQuarnDevice& root)
{
    int next = 1;
    NumberIds(root, next);
}

} // namespace devicetest
