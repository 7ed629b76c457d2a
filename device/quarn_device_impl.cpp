#include "device/quarn_device_impl.h"

#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"

#include <algorithm>

namespace {

constexpr std::int16_t kKvrLoggerType = 6;

bool ListsType(const std::vector<std::int16_t>& types, std::int16_t type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

CQuarnDeviceImpl::CQuarnDeviceImpl(CDeviceConfig* config, IQuarnDevice* parent)
    : m_parent(parent), m_config(config)
{
}

CQuarnDeviceImpl::CQuarnDeviceImpl(const CQuarnDeviceImpl& other)
    : IQuarnDevice(),
      m_parent(other.m_parent),
      m_config(other.m_config),
      m_serialNumber(other.m_serialNumber),
      m_baseAddress(other.m_baseAddress),
      m_canBus(other.m_canBus),
      m_diagnosticChannel(other.m_diagnosticChannel),
      m_name(other.m_name)
{
}

void CQuarnDeviceImpl::SetSerialNumber(std::uint16_t serialNumber) { m_serialNumber = serialNumber; }
std::uint16_t CQuarnDeviceImpl::GetSerialNumber() const { return m_serialNumber; }

std::int32_t CQuarnDeviceImpl::GetCanIdCount() const
{
    const HardwareTypeInfo* info = GetHardwareInfo();
    return info ? info->CanIdCount : 0;
}

std::string CQuarnDeviceImpl::GetHardwareName() const { return GetHardwareTypeName(GetHardwareType()); }

void CQuarnDeviceImpl::SetCanBus(std::uint16_t bus) { m_canBus = bus; }
std::uint16_t CQuarnDeviceImpl::GetCanBus() const { return m_canBus; }
void CQuarnDeviceImpl::SetBaseAddress(std::uint32_t address) { m_baseAddress = address; }
std::uint32_t CQuarnDeviceImpl::GetBaseAddress() const { return m_baseAddress; }
void CQuarnDeviceImpl::SetDiagnosticChannel(std::int16_t channelId) { m_diagnosticChannel = channelId; }
std::int16_t CQuarnDeviceImpl::GetDiagnosticChannel() const { return m_diagnosticChannel; }

std::string CQuarnDeviceImpl::GetDescription() const
{
    std::string text = m_name;
    if (!m_name.empty())
        text += ' ';
    text += '(';
    text += GetHardwareName();
    text += ' ';
    if (m_serialNumber != 0)
        text += std::to_string(m_serialNumber);
    text += ')';
    return text;
}

const std::string& CQuarnDeviceImpl::GetName() const { return m_name; }
void CQuarnDeviceImpl::SetName(const std::string& name) { m_name = name; }
CDeviceConfig* CQuarnDeviceImpl::GetConfig() { return m_config; }
const CDeviceConfig* CQuarnDeviceImpl::GetConfig() const { return m_config; }

void CQuarnDeviceImpl::SetConfig(CDeviceConfig* config)
{
    m_config = config;
    if (ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(static_cast<IQuarnDevice*>(this))) {
        for (IQuarnDevice* slave : slaves->GetSlaves()) {
            if (slave)
                slave->SetConfig(config);
        }
    }
}

std::int16_t CQuarnDeviceImpl::GetTreePosition() const
{
    if (!m_parent)
        return 0;
    int position = m_parent->GetTreePosition();
    if (const ISlaveDevicesMgr* siblings = InterfaceOf<ISlaveDevicesMgr>(m_parent)) {
        const std::int32_t index = siblings->IndexOfSlave(this);
        if (index >= 0) {
            position += index;
            if (m_parent->GetHardwareType() != kKvrLoggerType)
                position += 1;
        }
    }
    return static_cast<std::int16_t>(position);
}

std::uint16_t CQuarnDeviceImpl::GetOrdinalAmongTypes(const std::vector<std::int16_t>& types) const
{
    if (types.empty())
        return 0;
    const bool listed = ListsType(types, GetHardwareType());
    if (!m_parent)
        return listed ? 1 : 0;
    const std::uint16_t parentOrdinal = m_parent->GetOrdinalAmongTypes(types);
    if (!listed)
        return parentOrdinal;
    const ISlaveDevicesMgr* siblings = InterfaceOf<ISlaveDevicesMgr>(m_parent);
    if (!siblings)
        return parentOrdinal;
    int count = 0;
    for (const IQuarnDevice* sibling : siblings->GetSlaves()) {
        if (sibling && ListsType(types, sibling->GetHardwareType()))
            ++count;
        if (sibling == this)
            return static_cast<std::uint16_t>(parentOrdinal + count);
    }
    // Not (yet) in the parent's list.
    return parentOrdinal;
}

bool CQuarnDeviceImpl::IsDashLoggerType() const { return IsDashLoggerDeviceType(GetHardwareType()); }
bool CQuarnDeviceImpl::IsExpanderType() const { return IsExpanderDeviceType(GetHardwareType()); }
IQuarnDevice* CQuarnDeviceImpl::GetParent() const { return m_parent; }
void CQuarnDeviceImpl::SetParent(IQuarnDevice* parent) { m_parent = parent; }
const HardwareTypeInfo* CQuarnDeviceImpl::GetHardwareInfo() const { return ::GetHardwareInfo(GetHardwareType()); }

std::vector<std::int16_t> CQuarnDeviceImpl::GetDiagnosticChannelIds() const
{
    return {7674, 7675, 7676, 7677, 7678, 7679, 7680, 7681};
}

std::vector<std::int16_t> CQuarnDeviceImpl::GetInternalChannelIds(std::int32_t key) const
{
    return CollectInternalChannelIds(GetHardwareInfo(), key);
}

std::int32_t CQuarnDeviceImpl::CountDevices() const
{
    std::int32_t count = 1;
    if (const ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(static_cast<const IQuarnDevice*>(this))) {
        for (const IQuarnDevice* slave : slaves->GetSlaves()) {
            if (slave)
                count += slave->CountDevices();
        }
    }
    return count;
}

bool CQuarnDeviceImpl::IsEqual(const CQuarnDeviceImpl& other) const
{
    if (&other == this)
        return true;
    return m_serialNumber == other.m_serialNumber && m_canBus == other.m_canBus
        && m_diagnosticChannel == other.m_diagnosticChannel && m_name == other.m_name
        && m_baseAddress == other.m_baseAddress;
}

void CQuarnDeviceImpl::Assign(const CQuarnDeviceImpl& other)
{
    if (&other == this)
        return;
    m_serialNumber = other.m_serialNumber;
    m_canBus = other.m_canBus;
    m_diagnosticChannel = other.m_diagnosticChannel;
    m_name = other.m_name;
    m_baseAddress = other.m_baseAddress;
}
