#pragma once

#include <string>

// The display module's firmware file, which the display subsystem's updater
// names; the program installs it at start.
class IDisplayModuleFirmwareServices {
public:
    virtual ~IDisplayModuleFirmwareServices() = default;
    // CDisplayModuleFirmwareLoader::GetFirmwareFileName: the display module's
    // firmware file in the program's folder.
    virtual std::string GetDisplayModuleFirmwareFileName() = 0;
};

// The display module's firmware file name, "dm.bin".
inline constexpr const char* DisplayModuleFirmwareFile = "dm.bin";

IDisplayModuleFirmwareServices& GetDisplayModuleFirmwareServices();
// Installs services (not owned) and returns the previous ones. Without any,
// asking raises Exception.
IDisplayModuleFirmwareServices* SetDisplayModuleFirmwareServices(IDisplayModuleFirmwareServices* services);
