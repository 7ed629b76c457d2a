#include "config/comms_device_type_list.h"

#include "config/device_type_text.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/registry.h"

namespace {

// Missing or not a number gives 0.
long long IntegerOf(const std::vector<std::string>& items, const char* key)
{
    const std::optional<std::string> text = CommaTextValue(items, key);
    const std::optional<long long> value = text ? ParseIntegerText(*text) : std::nullopt;
    return value.value_or(0);
}

} // namespace

void CommsDeviceTypeList::SetEntries(const std::vector<Entry>& entries)
{
    m_map.clear();
    for (const Entry& entry : entries)
        m_map.emplace(entry.EnumValue, CommsDeviceType{entry.Name, entry.IsEcu, entry.IsTelemetry,
                                                       entry.IsAsyncExpander, entry.IsTransmitMessage});
}

std::vector<CommsDeviceTypeList::Entry> CommsDeviceTypeList::GetEntries() const
{
    std::vector<Entry> entries;
    for (const auto& [value, type] : m_map)
        entries.push_back({value, type.is_transmit_message, type.is_telemetry, type.is_async_expander, type.is_ecu,
                           type.name});
    return entries;
}

void CommsDeviceTypeList::LoadFromRegistry(const std::string& subkey)
{
    m_map.clear();
    TRegistry reg;
    OpenAppMachineKey(reg);
    if (!reg.OpenKey(AnsiToUnicode(subkey), false))
        throw Exception("Unable to open registry key " + subkey);
    const QStringList names = reg.GetValueNames();
    if (names.isEmpty())
        throw Exception(subkey + ": Unable to read device type list no values present.");
    for (const QString& name : names) {
        const std::vector<std::string> items = SplitCommaText(UnicodeToAnsi(reg.ReadString(name)));
        const std::string typeName = UnicodeToAnsi(name);
        // Its low 16 bits, signed.
        const auto value = static_cast<short>(static_cast<std::uint16_t>(IntegerOf(items, "enum_value") & 0xFFFF));
        if (value <= 0)
            throw Exception(subkey + ": Device entry " + typeName + " has no enum_value");
        if (m_map.count(value) != 0)
            throw Exception(subkey + ": Device entry " + typeName + " has duplicated enum_value");
        m_map.emplace(value, CommsDeviceType{typeName, IntegerOf(items, "is_ecu") != 0,
                                             IntegerOf(items, "is_telemetry") != 0,
                                             IntegerOf(items, "is_async_expander") != 0,
                                             IntegerOf(items, "is_transmit_message") != 0});
    }
    reg.CloseKey();
}

const CommsDeviceType* CommsDeviceTypeList::Find(short type) const
{
    const auto it = m_map.find(type);
    return it == m_map.end() ? nullptr : &it->second;
}

bool CommsDeviceTypeList::IsEcu(short type) const
{
    const CommsDeviceType* found = Find(type);
    return found != nullptr && found->is_ecu;
}

bool CommsDeviceTypeList::IsTelemetry(short type) const
{
    const CommsDeviceType* found = Find(type);
    return found != nullptr && found->is_telemetry;
}

bool CommsDeviceTypeList::IsAsyncExpander(short type) const
{
    const CommsDeviceType* found = Find(type);
    return found != nullptr && found->is_async_expander;
}

bool CommsDeviceTypeList::IsTransmitMessage(short type) const
{
    const CommsDeviceType* found = Find(type);
    return found != nullptr && found->is_transmit_message;
}

bool CommsDeviceTypeList::IsTelemetryEcu(short type) const
{
    const CommsDeviceType* found = Find(type);
    return found != nullptr && found->is_telemetry && found->is_ecu;
}

bool CommsDeviceTypeList::IsTelemetryNonEcu(short type) const
{
    const CommsDeviceType* found = Find(type);
    return found != nullptr && found->is_telemetry && !found->is_ecu;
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

void LoadCommsDeviceTypeLists()
{
    GetAsyncDeviceTypeList().LoadFromRegistry(kAsyncDeviceListKey);
    GetCanDeviceTypeList().LoadFromRegistry(kCanDeviceListKey);
}
