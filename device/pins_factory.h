#pragma once

#include "device/device_pin.h"
#include "device/prototype_factory.h"

#include <cstdint>
#include <string>

class IPinsManager;

// The process-wide source of pin objects: by class name for the archive
// loader, and the default pins of a new device from the hardware-type table.
class CPinsFactory : public CPrototypeFactory<CPinsFactory, std::string, IDevicePin> {
public:
    CPinsFactory();

    // Adds the default pins of the hardware type to the manager; false for a
    // null manager or a type without a record.
    bool CreatePins(IPinsManager* manager, std::int16_t type);
};
