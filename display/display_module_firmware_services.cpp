#include "display/display_module_firmware_services.h"

#include "platform/exception.h"

namespace {

// The display subsystem installs the real services at start.
class NotInstalledDisplayModuleFirmware : public IDisplayModuleFirmwareServices {
public:
    std::string GetDisplayModuleFirmwareFileName() override
    {
        throw Exception(QStringLiteral("The display module firmware update is not installed."));
    }
};

IDisplayModuleFirmwareServices*& Installed()
{
    static IDisplayModuleFirmwareServices* services = nullptr;
    return services;
}

} // namespace

IDisplayModuleFirmwareServices& GetDisplayModuleFirmwareServices()
{
    static NotInstalledDisplayModuleFirmware notInstalled;
    return Installed() ? *Installed() : notInstalled;
}

IDisplayModuleFirmwareServices* SetDisplayModuleFirmwareServices(IDisplayModuleFirmwareServices* services)
{
    IDisplayModuleFirmwareServices* previous = Installed();
    Installed() = services;
    return previous;
}
