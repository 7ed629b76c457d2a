#include "online/windows/online_config_reader.h"

#include "app/dialogs/read_device_config.h"
#include "device/device_config.h"

#include <utility>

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

bool ReadOnlineConfig(const OnlineConfigReader& reader, std::unique_ptr<CDeviceConfig>& config)
{
    config.reset();
    std::unique_ptr<CDeviceConfig> read;
    if (!reader || !reader(read) || !read)
        return false;
    config = std::move(read);
    return true;
}
