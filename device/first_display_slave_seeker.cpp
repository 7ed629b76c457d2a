#include "device/first_display_slave_seeker.h"

#include "device/quarn_device.h"

bool CDeviceSeeker<CFirstDisplaySlaveSearchCriteria>::EnterDevice(IQuarnDevice& device)
{
    if (m_criteria == nullptr || (device.IsDashLoggerType() && !device.IsEqual(m_criteria))) {
        m_found = &device;
        return false;
    }
    return true;
}
