#include "device/first_display_device_seeker.h"

#include "device/hardware_types.h"
#include "device/quarn_device.h"

bool CDeviceSeeker<CFirstDisplayDeviceSearchCriteria>::EnterDevice(IQuarnDevice& device)
{
    if (IsDisplayCapableType(device.GetHardwareType())) {
        m_found = &device;
        return false;
    }
    return true;
}
