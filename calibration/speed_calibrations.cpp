/*
 * Keeps the trigger setting of a speed input: a threshold in converter counts, the magnetic flag
 * and a bounded list of speed and threshold levels. Defaults come from the pin and its device, so
 * the pin must be attached before SetPinDefaults runs, as the constructor of CSpeedImplCalibration
 * does. That template joins this part to a conversion calibration and streams this part first.
 */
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

CSpeedStyleCalibrationBase::CSpeedStyleCalibrationBase(const CSpeedStyleCalibrationBase& other)
    : ICalibration(), CCalibrationBase(other), ISpeedCalibration(), m_hallThreshold(other.GetHallThreshold()),
      m_magnetic(other.GetIsMagnetic()), m_levels(other.m_levels.Capped())
{
}

bool CSpeedStyleCalibrationBase::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    const auto* speed = dynamic_cast<const CSpeedStyleCalibrationBase*>(other);
    return speed && CCalibrationBase::IsEqual(other) && GetHallThreshold() == speed->GetHallThreshold()
        && GetIsMagnetic() == speed->GetIsMagnetic() && m_levels == speed->m_levels;
}

void CSpeedStyleCalibrationBase::Reset()
{
    CCalibrationBase::Reset();
    m_magnetic = false;
    // The count is set to 0 separately from SetPinDefaults, which deals with the threshold and the
    // level values.
    m_levels.SetCount(0);
    SetPinDefaults();
}

std::int16_t CSpeedStyleCalibrationBase::GetSpeedInputIndex() const
{
    IInputPin* pin = GetInputPin();
    IQuarnDevice* device = pin ? pin->GetDevice() : nullptr;
    auto* pins = InterfaceOf<IPinsManager>(device);
    if (!pins)
        return 0;
    std::int16_t index = 0;
    // Counts speed inputs only, from 0, in the order of the pins manager: for an analog pin, speed
    // A, a digital pin and speed B, the index of B is 1. A pin that is not met gives the number of
    // speed inputs.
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

int CSpeedStyleCalibrationBase::GetSupportedSensorTypes() const
{
    const IInputPin* pin = GetInputPin();
    // Zeroed first, so the DataType test reads a defined value even without a pin.
    CHANNEL_LIST_ENTRY entry {};
    if (pin)
        pin->GetChannelEntry(&entry);
    return entry.DataType == caldata::kOffOn ? 0 : 2;
}

void CSpeedStyleCalibrationBase::SetPinDefaults()
{
    const IInputPin* pin = GetInputPin();
    const IQuarnDevice* device = pin ? pin->GetDevice() : nullptr;
    // Without a device this stays 0.0 and is still converted when there is a pin; an input type
    // without a converter leaves counts at 0.
    double volts = 0.0;
    if (device)
        GetDefaultSpeedThreshold(device->GetHardwareType(), volts);
    std::int32_t counts = 0;
    if (pin)
        VoltsToThresholdCounts(pin->GetInputType(), volts, counts);
    m_hallThreshold = static_cast<std::int16_t>(counts);
    m_levels.ClearValues();
}

void CSpeedStyleCalibrationBase::LoadSpeedPart(std::istream& stream)
{
    LoadCommon(stream);
    ReadStreamShort(stream, m_hallThreshold);
    char magnetic = 0;
    ReadStreamByte(stream, magnetic);
    // Any nonzero byte loads as true, while SaveSpeedPart writes just 1 or 0.
    m_magnetic = magnetic != 0;
    m_levels.Load(stream);
}

void CSpeedStyleCalibrationBase::SaveSpeedPart(std::ostream& stream)
{
    SaveCommon(stream);
    WriteStreamShort(stream, m_hallThreshold);
    WriteStreamByte(stream, m_magnetic ? 1 : 0);
    m_levels.Save(stream);
}
