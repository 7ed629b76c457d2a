/*
 * Keeps one replaceable pointer to the firmware services and hands out a built-in object while
 * that pointer is null.
 */
#include "app/display_module_firmware_services.h"

namespace {

class StandInDisplayModuleFirmware : public IDisplayModuleFirmwareServices {
public:
    std::string GetDisplayModuleFirmwareFileName() override { return DisplayModuleFirmwareFile; }
};

IDisplayModuleFirmwareServices*& Installed()
{
    static IDisplayModuleFirmwareServices* services = nullptr;
    return services;
}

} // namespace

IDisplayModuleFirmwareServices& GetDisplayModuleFirmwareServices()
{
    static StandInDisplayModuleFirmware standIn;
    return Installed() ? *Installed() : standIn;
}

IDisplayModuleFirmwareServices* SetDisplayModuleFirmwareServices(IDisplayModuleFirmwareServices* services)
{
    // Read before the overwrite, so a caller can later put back what was there; null means the
    // built-in was in use.
    IDisplayModuleFirmwareServices* previous = Installed();
    Installed() = services;
    return previous;
}
