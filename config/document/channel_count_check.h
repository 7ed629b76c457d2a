#pragma once

#include "config/document/device_config_helper.h"
#include "device/device_config.h"

// Whether a setup window may close on its configuration: it has no helper,
// or the channel count holds (the helper says why when it does not).
inline bool ChannelCountAllowsClose(CDeviceConfig* config)
{
    CDeviceConfigHelper* helper = config != nullptr ? config->GetHelper() : nullptr;
    return helper == nullptr || helper->CheckChannelCount(true);
}
