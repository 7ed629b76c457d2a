#pragma once

#include <functional>
#include <memory>

class CDeviceConfig;

// How an online window gets the configuration of the connected logger: by
// default read from the device with a progress window, a KVR document or
// nothing. Tests give their own.
using OnlineConfigReader = std::function<bool(std::unique_ptr<CDeviceConfig>& config)>;
OnlineConfigReader LoggerConfigReader();

// Replaces config with the one the reader gives; false, config left empty,
// without a reader or when it gives nothing.
bool ReadOnlineConfig(const OnlineConfigReader& reader, std::unique_ptr<CDeviceConfig>& config);
