/*
 * Supplies the texts and units of a zero sensor that do not depend on its kind; the derived class
 * decides through IsCalibrated whether there is a method or value to show. The configuration is
 * reached through the group and its manager, so a sensor copied without a group gets fallback
 * texts instead of a null access.
 */
#include "online/zero_sensor.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/device_config.h"
#include "online/zero_sensor_mgr.h"

#include <exception>

namespace {

constexpr std::int32_t kUnitless = 22;

} // namespace

DisplayUnits ZeroSensorUnits(const CHANNEL_LIST_ENTRY* entry)
{
    if (entry) {
        // A damaged dictionary entry shows its values without units.
        try {
            return DisplayUnits(entry->DataType, entry->Units, entry->DecimalExponent, -1);
        } catch (const std::exception&) {
        }
    }
    // Reached both without an entry and after a caught exception.
    return DisplayUnits(kUnitless, 0, 0, -1);
}

CDeviceConfig* CZeroSensor::GetConfig() const
{
    return m_group && m_group->GetManager() ? m_group->GetManager()->GetConfig() : nullptr;
}

std::string CZeroSensor::GetMethodText() const
{
    if (!IsCalibrated())
        return "N/A";
    switch (m_info.GetMethod()) {
    case kInputMethod: return "Input";
    case kOutputMethod: return "Output";
    default: return "N/A";
    }
}

std::string CZeroSensor::GetZeroValueText() const
{
    if (!IsCalibrated())
        return "N/A";
    return GetUnits().ValueToText(m_info.GetZeroValue(), true);
}

std::string CZeroSensor::GetChannelName() const
{
    const CDeviceConfig* config = GetConfig();
    const ChannelList* list = config ? config->GetChannelList() : nullptr;
    // The missing id is tested before the missing list: id 0 gives an empty text, while id 5
    // without a list gives "Channel Not Found".
    if (m_info.GetChannelId() <= 0 || !list)
        return m_info.GetChannelId() <= 0 ? std::string() : "Channel Not Found";
    return list->GetChannelName(m_info.GetChannelId(), "Channel Not Found", std::string());
}
