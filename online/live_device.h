#pragma once

#include "online/online_device_access.h"

#include <cstdint>
#include <functional>
#include <memory>

class CDeviceConfig;

// How a live window gets the configuration of the connected logger; the
// program reads it from the device with a progress window, tests give
// their own.
using OnlineConfigReader = std::function<bool(std::unique_ptr<CDeviceConfig>& config)>;

// Replaces config with the one the reader gives; false, config left empty,
// without a reader or when it gives nothing.
bool ReadOnlineConfig(const OnlineConfigReader& reader, std::unique_ptr<CDeviceConfig>& config);

// What a live session reads through: the logger's configuration, its comms
// object and the waits between attempts, and the millisecond tick count.
// Empty members leave the session's defaults (no reader, the access's own
// comms and waits, a tick count of 0).
struct LiveDevice {
    OnlineConfigReader Reader;
    COnlineDeviceAccess::CommsMaker Comms;
    COnlineDeviceAccess::Pause Pause;
    std::function<std::uint32_t()> TickCount;
};
