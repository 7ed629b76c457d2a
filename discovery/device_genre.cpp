/*
 * Owns copies of discovered devices in one vector, while two hash maps hold positions in it.
 * Records are removed only all together, so a stored position stays right until the genre is
 * cleared.
 */
#include "discovery/device_genre.h"

#include <memory>

CDeviceGenre::CDeviceGenre(const std::string& serviceType) : m_serviceType(serviceType) {}

CDeviceGenre::~CDeviceGenre()
{
    Clear();
}

void CDeviceGenre::Clear()
{
    m_byName.clear();
    m_bySerial.clear();
    for (CEthernetDevice* device : m_devices)
        delete device;
    m_devices.clear();
}

void CDeviceGenre::AddDevice(const CEthernetDevice& device)
{
    const auto named = m_byName.find(device.GetName());
    // Overwriting in place keeps the pointer handed out and both map entries usable.
    if (named != m_byName.end()) {
        *m_devices[named->second] = device;
        return;
    }
    if (!device.HasProperties())
        return;
    // The smart pointer frees the copy if growing the vector throws; ownership passes only after
    // the push succeeded.
    auto copy = std::make_unique<CEthernetDevice>(device);
    m_devices.push_back(copy.get());
    copy.release();
    const auto index = static_cast<std::uint32_t>(m_devices.size() - 1);
    const CEthernetDevice& kept = *m_devices.back();
    m_byName.emplace(kept.GetName(), index);
    m_bySerial.emplace(kept.GetSerialNumberText(), index);
}

bool CDeviceGenre::FindDeviceBySerial(const std::string& serialNumber, CEthernetDevice& device) const
{
    const auto found = m_bySerial.find(serialNumber);
    if (found == m_bySerial.end())
        return false;
    device = *m_devices[found->second];
    return true;
}
