#include "calibration/speed_calibrations.h"

#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list_entry.h"
#include "device/device_pin.h"
#include "device/hardware_checks.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "foundation/stream_io.h"

#include <algorithm>

namespace {

bool InLevels(int index)
{
    return index >= 0 && index < kSpeedTriggerLevels;
}

} // namespace

CSpeedStyleCalibrationBase::CSpeedStyleCalibrationBase(const CSpeedStyleCalibrationBase& other)
    : ICalibration(), CCalibrationBase(other), ISpeedCalibration(), m_hallThreshold(other.GetHallThreshold()),
      m_magnetic(other.GetIsMagnetic()), m_levelCount(other.GetTriggerLevelCount())
{
    other.GetTriggerLevels(m_levelSpeeds, m_levelThresholds);
}

bool CSpeedStyleCalibrationBase::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    const auto* speed = dynamic_cast<const CSpeedStyleCalibrationBase*>(other);
    return speed && CCalibrationBase::IsEqual(other) && GetHallThreshold() == speed->GetHallThreshold()
        && GetIsMagnetic() == speed->GetIsMagnetic() && m_levelSpeeds == speed->m_levelSpeeds
        && m_levelThresholds == speed->m_levelThresholds && m_levelCount == speed->m_levelCount;
}

void CSpeedStyleCalibrationBase::Reset()
{
    CCalibrationBase::Reset();
    m_magnetic = false;
    m_levelCount = 0;
    SetPinDefaults();
}

void* CSpeedStyleCalibrationBase::QueryInterface(const Guid& iid)
{
    if (SameInterfaceId(iid, ICalibration::IID))
        return static_cast<ICalibration*>(this);
    if (SameInterfaceId(iid, ISpeedCalibration::IID))
        return static_cast<ISpeedCalibration*>(this);
    return nullptr;
}

std::int16_t CSpeedStyleCalibrationBase::GetSpeedInputIndex() const
{
    IInputPin* pin = GetInputPin();
    IQuarnDevice* device = pin ? pin->GetDevice() : nullptr;
    auto* pins = InterfaceOf<IPinsManager>(device);
    if (!pins)
        return 0;
    std::int16_t index = 0;
    for (IDevicePin* devicePin : pins->GetPins()) {
        IInputPin* input = InterfaceOf<IInputPin>(devicePin);
        if (!input || !input->IsSpeed())
            continue;
        if (input == pin)
            return index;
        ++index;
    }
    return index;
}

std::int16_t CSpeedStyleCalibrationBase::GetTriggerLevelCount() const
{
    return std::min(m_levelCount, GetMaxTriggerLevels());
}

void CSpeedStyleCalibrationBase::SetTriggerLevelCount(std::int16_t count)
{
    m_levelCount = std::min(count, GetMaxTriggerLevels());
}

std::int32_t CSpeedStyleCalibrationBase::GetTriggerLevelSpeed(int index) const
{
    return InLevels(index) ? m_levelSpeeds[static_cast<std::size_t>(index)] : 0;
}

std::int16_t CSpeedStyleCalibrationBase::GetTriggerLevelThreshold(int index) const
{
    return InLevels(index) ? m_levelThresholds[static_cast<std::size_t>(index)] : 0;
}

void CSpeedStyleCalibrationBase::SetTriggerLevelSpeed(int index, std::int32_t speed)
{
    if (InLevels(index))
        m_levelSpeeds[static_cast<std::size_t>(index)] = speed;
}

void CSpeedStyleCalibrationBase::SetTriggerLevelThreshold(int index, std::int16_t threshold)
{
    if (InLevels(index))
        m_levelThresholds[static_cast<std::size_t>(index)] = threshold;
}

void CSpeedStyleCalibrationBase::SetTriggerLevels(const TriggerLevelSpeeds& speeds,
                                                  const TriggerLevelThresholds& thresholds)
{
    m_levelSpeeds = speeds;
    m_levelThresholds = thresholds;
}

void CSpeedStyleCalibrationBase::GetTriggerLevels(TriggerLevelSpeeds& speeds, TriggerLevelThresholds& thresholds) const
{
    speeds = m_levelSpeeds;
    thresholds = m_levelThresholds;
}

int CSpeedStyleCalibrationBase::GetSupportedSensorTypes() const
{
    const IInputPin* pin = GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    if (pin)
        pin->GetChannelEntry(&entry);
    return entry.DataType == caldata::kOffOn ? 0 : 2;
}

void CSpeedStyleCalibrationBase::SetPinDefaults()
{
    const IInputPin* pin = GetInputPin();
    const IQuarnDevice* device = pin ? pin->GetDevice() : nullptr;
    double volts = 0.0;
    if (device)
        GetDefaultSpeedThreshold(device->GetHardwareType(), volts);
    std::int32_t counts = 0;
    if (pin)
        VoltsToThresholdCounts(pin->GetInputType(), volts, counts);
    m_hallThreshold = static_cast<std::int16_t>(counts);
    m_levelSpeeds.fill(0);
    m_levelThresholds.fill(0);
}

void CSpeedStyleCalibrationBase::LoadSpeedPart(std::istream& stream)
{
    LoadCommon(stream);
    ReadStreamShort(stream, m_hallThreshold);
    char magnetic = 0;
    ReadStreamByte(stream, magnetic);
    m_magnetic = magnetic != 0;
    for (std::int32_t& speed : m_levelSpeeds)
        ReadStreamInt(stream, speed);
    for (std::int16_t& threshold : m_levelThresholds)
        ReadStreamShort(stream, threshold);
    ReadStreamShort(stream, m_levelCount);
}

void CSpeedStyleCalibrationBase::SaveSpeedPart(std::ostream& stream)
{
    SaveCommon(stream);
    WriteStreamShort(stream, m_hallThreshold);
    WriteStreamByte(stream, m_magnetic ? 1 : 0);
    for (std::int32_t speed : m_levelSpeeds)
        WriteStreamInt(stream, speed);
    for (std::int16_t threshold : m_levelThresholds)
        WriteStreamShort(stream, threshold);
    WriteStreamShort(stream, m_levelCount);
}
