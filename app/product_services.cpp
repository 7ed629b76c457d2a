#include "app/product_services.h"

#include "app/config_workflow_shell.h"
#include "app/form_main.h"
#include "firmware/main_form_firmware_helper.h"
#include "app/not_available.h"
#include "workflow/kvr_main_form_device_config_helper.h"

namespace {

// Knows no upgrade package until the firmware subsystem supplies one.
class NotAvailableFirmwareHelper : public IMainFormFirmwareHelper {
public:
    std::string GetUpgradeFileName() override { return std::string(); }
    std::string GetPackageVersion() override
    {
        LogNotAvailable(QStringLiteral("Finding the firmware upgrade package"));
        return std::string();
    }
    void UpgradeFirmware(QWidget*) override { ShowNotAvailable(QStringLiteral("Update Device Firmware")); }
};

class StandInProduct : public IProductServices {
public:
    std::unique_ptr<IMainFormFirmwareHelper> CreateFirmwareHelper() override
    {
        return std::make_unique<NotAvailableFirmwareHelper>();
    }
    std::unique_ptr<CMainFormDeviceConfigHelper> CreateDeviceConfigHelper(
        TFormMain& mainForm, IMainFormFirmwareHelper* firmwareHelper) override
    {
        return std::make_unique<CKVRMainFormDeviceConfigHelper>(mainForm, firmwareHelper,
                                                                GetAppConfigWorkflowShell());
    }
    QString GetSingleInstanceName() override { return QString::fromLatin1(KvrSingleInstanceName); }
    void RegisterDiscoveryServiceTypes() override
    {
        LogNotAvailable(QStringLiteral("Network discovery of devices"));
    }
};

IProductServices*& Installed()
{
    static IProductServices* services = nullptr;
    return services;
}

} // namespace

IProductServices& GetProductServices()
{
    static StandInProduct standIn;
    return Installed() ? *Installed() : standIn;
}

IProductServices* SetProductServices(IProductServices* services)
{
    IProductServices* previous = Installed();
    Installed() = services;
    return previous;
}
