#include "workflow/slave_firmware_services.h"

#include "platform/exception.h"

#include <utility>

namespace {

SlaveFirmwareServices StandIn()
{
    SlaveFirmwareServices services;
    services.makeLoader = [](SlaveLoaderKind) -> std::unique_ptr<ISlaveFirmwareLoader> {
        throw Exception("The firmware loaders are not available yet.");
    };
    services.makeDisplayModuleLoader = [](int) -> std::unique_ptr<IDisplayModuleLoader> {
        throw Exception("The firmware loaders are not available yet.");
    };
    services.askUpdateOptions = [](bool& keep) {
        keep = true;
        return false;
    };
    return services;
}

SlaveFirmwareServices& Installed()
{
    static SlaveFirmwareServices services = StandIn();
    return services;
}

} // namespace

const SlaveFirmwareServices& GetSlaveFirmwareServices()
{
    return Installed();
}

SlaveFirmwareServices SetSlaveFirmwareServices(SlaveFirmwareServices services)
{
    if (!services.makeLoader || !services.makeDisplayModuleLoader || !services.askUpdateOptions) {
        SlaveFirmwareServices standIn = StandIn();
        if (!services.makeLoader)
            services.makeLoader = standIn.makeLoader;
        if (!services.makeDisplayModuleLoader)
            services.makeDisplayModuleLoader = standIn.makeDisplayModuleLoader;
        if (!services.askUpdateOptions)
            services.askUpdateOptions = standIn.askUpdateOptions;
    }
    return std::exchange(Installed(), std::move(services));
}
