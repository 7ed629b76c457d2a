/*
 * Fetches a configuration through a reader supplied by the caller.
 */
#include "online/live_device.h"

#include "device/device_config.h"

#include <utility>

bool ReadOnlineConfig(const OnlineConfigReader& reader, std::unique_ptr<CDeviceConfig>& config)
{
    config.reset();
    // A reader that fills this and then reports failure still leaves config empty.
    std::unique_ptr<CDeviceConfig> read;
    if (!reader || !reader(read) || !read)
        return false;
    config = std::move(read);
    return true;
}
