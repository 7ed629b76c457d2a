#pragma once

#include "device/dash_logger_traits.h"
#include "device/prototype_factory.h"
#include "device/quarn_device.h"
#include "device/quarn_devices_factory.h"

#include <cstdint>
#include <string>

class CDeviceConfig;

// Device factory of the RQV3 logger: its main unit and the peripheral
// classes of its configurations (types 2 and 3 registered without outputs).
template <>
class CQuarnDevicesFactory<Dev_RQV3> : public CPrototypeFactory<CQuarnDevicesFactory<Dev_RQV3>, std::string, IQuarnDevice> {
public:
    CQuarnDevicesFactory();

    // A new RQV3 main unit for the configuration, with its default pins and
    // bus base ids 0x600; the caller owns it.
    IQuarnDevice* CreateMainDevice(CDeviceConfig* config) const;

    // A new peripheral of hardware type code (0, 1, 2, 3, 4, 5 or 7; types 2
    // and 3 with outputs) for parent's configuration, not yet in parent's
    // slave list. Null for a null parent, a parent without peripherals and
    // any other code.
    IQuarnDevice* CreateSlaveDevice(std::int16_t code, IQuarnDevice* parent) const;
};

// Device factory of the NQV3 logger; it creates no peripherals.
template <>
class CQuarnDevicesFactory<Dev_NQV3> : public CPrototypeFactory<CQuarnDevicesFactory<Dev_NQV3>, std::string, IQuarnDevice> {
public:
    CQuarnDevicesFactory();

    IQuarnDevice* CreateMainDevice(CDeviceConfig* config) const;
};

// Device factory of the HQV3 logger, with the peripherals its import of
// second-generation configurations creates.
template <>
class CQuarnDevicesFactory<Dev_HQV3> : public CPrototypeFactory<CQuarnDevicesFactory<Dev_HQV3>, std::string, IQuarnDevice> {
public:
    CQuarnDevicesFactory();

    IQuarnDevice* CreateMainDevice(CDeviceConfig* config) const;

    // A new peripheral of hardware type code 0, 2, 3 or 4 (2 and 3 with
    // outputs) for parent's configuration, not yet in parent's slave list; a
    // J444 keeps only its thermocouple inputs visible. Null for a null
    // parent, a parent without peripherals and any other code.
    IQuarnDevice* CreateImportedSlave(std::int16_t code, IQuarnDevice* parent) const;
};
