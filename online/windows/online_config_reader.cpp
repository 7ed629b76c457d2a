/*
 * Hands out a reader that replaces the caller's configuration, and takes ownership of the new one,
 * only after a successful read.
 */
#include "online/windows/online_config_reader.h"

#include "app/dialogs/read_device_config.h"
#include "device/device_config.h"

OnlineConfigReader LoggerConfigReader()
{
    return [](std::unique_ptr<CDeviceConfig>& config) {
        CDeviceConfigT<Dev_WFT>* read = nullptr;
        if (!ReadDeviceConfigWithProgress(read) || !read)
            return false;
        config.reset(read);
        return true;
    };
}
