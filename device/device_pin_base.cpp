#include "device/device_pin_base.h"

#include "device/hardware_types.h"
#include "device/quarn_device.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

namespace {

constexpr std::int16_t kRqv3Type = 3;

std::uint16_t RenumberVersion1Rqv3Index(std::uint16_t index)
{
    switch (index) {
    case 25:
        return 27;
    case 26:
        return 25;
    case 27:
        return 26;
    default:
        return index;
    }
}

} // namespace

CDevicePinBase::CDevicePinBase(const CDevicePinBase& other)
    : IDevicePin(), m_device(other.m_device), m_visible(other.m_visible), m_index(other.m_index)
{
}

void CDevicePinBase::CopyCommon(const CDevicePinBase& other)
{
    m_device = other.m_device;
    m_visible = other.m_visible;
    m_index = other.m_index;
}

bool CDevicePinBase::IsEqualCommon(const CDevicePinBase& other) const
{
    return m_visible == other.m_visible && m_index == other.m_index;
}

void CDevicePinBase::LoadCommon(std::istream& stream, int version)
{
    m_device = LoadReferencePointer<IQuarnDevice>(CurrentArchive);
    char visible = 0;
    ReadStreamByte(stream, visible);
    m_visible = visible != 0;
    std::uint16_t index = 0;
    ReadStreamUShort(stream, index);
    if (version == 1 && m_device && m_device->GetHardwareType() == kRqv3Type)
        index = RenumberVersion1Rqv3Index(index);
    m_index = index;
}

void CDevicePinBase::SaveCommon(std::ostream& stream, int)
{
    SavePointer<IQuarnDevice>(CurrentArchive, m_device);
    WriteStreamByte(stream, m_visible ? 1 : 0);
    WriteStreamUShort(stream, m_index);
}

const HardwareTypeInfo* CDevicePinBase::DeviceHardware() const
{
    return m_device ? m_device->GetHardwareInfo() : nullptr;
}
