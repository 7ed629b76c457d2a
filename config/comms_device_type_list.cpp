#include "config/comms_device_type_list.h"

const CommsDeviceTypeList::Entry* CommsDeviceTypeList::Find(std::int16_t type) const
{
    for (const Entry& entry : m_entries)
        if (entry.EnumValue == type)
            return &entry;
    return nullptr;
}

bool CommsDeviceTypeList::IsTransmitMessage(std::int16_t type) const
{
    const Entry* entry = Find(type);
    return entry != nullptr && entry->IsTransmitMessage;
}

bool CommsDeviceTypeList::IsTelemetry(std::int16_t type) const
{
    const Entry* entry = Find(type);
    return entry != nullptr && entry->IsTelemetry;
}

bool CommsDeviceTypeList::IsAsyncExpander(std::int16_t type) const
{
    const Entry* entry = Find(type);
    return entry != nullptr && entry->IsAsyncExpander;
}

CommsDeviceTypeList& GetAsyncDeviceTypeList()
{
    static CommsDeviceTypeList list;
    return list;
}

CommsDeviceTypeList& GetCanDeviceTypeList()
{
    static CommsDeviceTypeList list;
    return list;
}
