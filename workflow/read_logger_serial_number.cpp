#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "device/device_config.h"
#include "workflow/kvr_main_form_device_config_helper.h"

#include <memory>

std::uint32_t CKVRMainFormDeviceConfigHelper::ReadLoggerSerialNumber()
{
    const DeviceFamilyInfo* family = m_document ? m_document->GetFamilyInfo() : nullptr;
    CPWCommsExceptionHandler handler("Check Device", 4);
    for (;;) {
        std::unique_ptr<CDashComms> comms;
        try {
            comms = std::make_unique<CDashComms>(kDashCommsInteractive, family, std::set<eHALT_REASON>{});
            comms->IgnoreConfigHaltReasons();
            comms->IgnoreHaltReason(PC_REQUEST);
            if (!comms->IsExpectedDeviceType())
                throw CCommsBadDeviceException();
            return comms->GetSerialNumber();
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, comms.get()))
                return 0;
        }
    }
}
