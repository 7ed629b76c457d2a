/*
 * Hands out the program's firmware services: the installed object or, while none is installed, a
 * fallback whose file queries throw and which can name only the display module's file.
 * SetFirmwareServices returns the previous pointer so that a caller can put it back; nothing here
 * deletes either object, and passing null brings the fallback back.
 */
#include "app/firmware_services.h"

#include "platform/exception.h"

namespace {

class NotAvailableFirmware : public IFirmwareServices {
public:
    std::string GetHexFileName(FirmwareLoaderKind) override { Raise(); }
    bool FindVersionInFile(FirmwareLoaderKind, const std::string&, std::string&) override { Raise(); }
    std::string GetDisplayModuleFirmwareFileName() override { return DisplayModuleFirmwareFile; }

private:
    [[noreturn]] static void Raise()
    {
        throw Exception(QStringLiteral("The firmware loaders are not available yet."));
    }
};

IFirmwareServices*& Installed()
{
    static IFirmwareServices* services = nullptr;
    return services;
}

} // namespace

IFirmwareServices& GetFirmwareServices()
{
    static NotAvailableFirmware standIn;
    return Installed() ? *Installed() : standIn;
}

IFirmwareServices* SetFirmwareServices(IFirmwareServices* services)
{
    IFirmwareServices* previous = Installed();
    Installed() = services;
    return previous;
}
