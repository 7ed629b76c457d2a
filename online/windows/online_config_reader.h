#pragma once

#include <functional>
#include <memory>

class CDeviceConfig;

// How an online window gets the configuration of the connected logger: by
// default read from the device with a progress window, a KVR document or
// nothing. Tests give their own.
using OnlineConfigReader = std::function<bool(std::unique_ptr<CDeviceConfig>& config)>;
OnlineConfigReader LoggerConfigReader();
