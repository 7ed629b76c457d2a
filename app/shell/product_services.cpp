/*
 * Hands out the KVR logger's helpers, instance name and discovery registration through one shared
 * object without state of its own, each create call making a new helper that the caller owns.
 */
#include "app/shell/product_services.h"

#include "app/shell/app_config_workflow_shell.h"
#include "app/shell/form_main.h"
#include "device/kvr/dev_wft.h"
#include "firmware/kvr_main_form_firmware_helper.h"
#include "workflow/kvr_main_form_device_config_helper.h"

namespace {

class KvrProduct : public IProductServices {
public:
    std::unique_ptr<IMainFormFirmwareHelper> CreateFirmwareHelper() override
    {
        return std::make_unique<CKVRMainFormFirmwareHelper>();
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
        Dev_WFT::RegisterDiscoveryServiceTypes();
    }
};

} // namespace

IProductServices& KvrProductServices()
{
    // Built on the first call and kept until the process exits, so the main window can hold the
    // returned reference for its whole life.
    static KvrProduct kvr;
    return kvr;
}
