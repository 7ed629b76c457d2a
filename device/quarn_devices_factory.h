#pragma once

// The device factory of a device kind: a process-wide prototype factory
// (CSingleton<CQuarnDevicesFactory<Dev>>::Instance) holding one prototype of
// every device class a configuration of that kind may contain, which makes
// the main unit of a new configuration and, for some kinds, peripherals.
// Each kind's factory is a specialisation: device/kvr/kvr_devices_factory.h
// for Dev_WFT, device/dash_logger_factories.h for the dash loggers.
template <class Dev>
class CQuarnDevicesFactory;
