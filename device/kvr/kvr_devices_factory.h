#pragma once

#include "device/kvr/dev_wft.h"
#include "device/prototype_factory.h"
#include "device/quarn_device.h"
#include "device/quarn_devices_factory.h"

#include <cstdint>

class CDeviceConfig;

// The KVR logger's device factory, and the one through which every device
// read from an archive is made again by class name, whatever the
// configuration's device kind. Its prototypes: the KVR main unit, every
// peripheral class it creates, and the main units of the RQV3, NQV3 and
// HQV3 loggers, so that their configurations can be read back too.
template <>
class CQuarnDevicesFactory<Dev_WFT> : public CPrototypeFactory<CQuarnDevicesFactory<Dev_WFT>, std::string, IQuarnDevice> {
public:
    CQuarnDevicesFactory();

    // A new KVR main unit for the configuration, with its default pins and
    // bus base ids; the caller owns it.
    IQuarnDevice* CreateMainDevice(CDeviceConfig* config) const;

    // A new peripheral of hardware type code for parent, built for the
    // parent's configuration with its default pins, not yet in the parent's
    // slave list (the caller adds it or destroys it). Null for a null parent,
    // a parent without peripherals, and a code other than 0, 1, 2, 3, 4, 5,
    // 7, 8 and 10.
    IQuarnDevice* CreateSlaveDevice(std::int16_t code, IQuarnDevice* parent) const;
};
