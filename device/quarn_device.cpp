#include "device/quarn_device.h"

#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"

#include <algorithm>

std::string IQuarnDevice::GetDisplayText() const
{
    std::string text = GetName();
    if (!text.empty())
        text += ' ';
    return text + '(' + GetHardwareName() + ')';
}

std::uint16_t IQuarnDevice::GetIndexAmongTypes(const std::vector<std::int16_t>& types) const
{
    const auto listed = [&types](const IQuarnDevice* device) {
        return device && std::find(types.begin(), types.end(), device->GetHardwareType()) != types.end();
    };
    if (!listed(this))
        return 0;
    if (!GetParent())
        return 1;
    const ISlaveDevicesMgr* siblings = InterfaceOf<ISlaveDevicesMgr>(GetParent());
    if (!siblings)
        return 0;
    std::uint16_t index = 0;
    for (const IQuarnDevice* sibling : siblings->GetSlaves()) {
        if (listed(sibling))
            ++index;
        if (sibling == this)
            return index;
    }
    // Not (yet) in the parent's list.
    return 0;
}
