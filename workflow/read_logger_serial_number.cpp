#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "device/device_config.h"
#include "workflow/config_send.h"
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"

#include <memory>

std::uint32_t CConfigSend::ReadLoggerSerialNumber()
{
    const DeviceFamilyInfo* family = m_current.Document ? m_current.Document->GetFamilyInfo() : nullptr;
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
