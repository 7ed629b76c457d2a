#include "device/expander_seekers.h"

#include "device/quarn_device.h"

bool CDeviceSeeker<CFirstExpanderDeviceSearchCriteria>::EnterDevice(IQuarnDevice& device)
{
    if (device.IsExpanderType()) {
        m_found = &device;
        return false;
    }
    return true;
}

bool CDeviceSeeker<CSecondExpanderDeviceSearchCriteria>::EnterDevice(IQuarnDevice& device)
{
    const IQuarnDevice* first = m_first ? *m_first : nullptr;
    if (device.IsExpanderType() && !device.IsEqual(first)) {
        m_found = &device;
        return false;
    }
    return true;
}
