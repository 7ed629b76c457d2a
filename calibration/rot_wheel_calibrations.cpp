/*
 * Builds two-row tables that turn a pulse input's frequency into shaft or wheel speed, and stores,
 * compares and describes them. SetTeethAndPulses and SetWheel put row 0 at (0, 0) and row 1 near
 * the top of the 16-bit range, so the table is one straight line whose slope comes from the sensor
 * parameters. Validity is judged afterwards from the pin's method, its channel and the row count,
 * so changing the pin can invalidate a finished table. Load, save, reset and comparison each run
 * the base class step before handling the derived fields.
 */
#include "calibration/rot_wheel_calibrations.h"

#include "calibration/description_format.h"
#include "calibration/measurement_methods.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/device_pin.h"
#include "foundation/stream_io.h"
#include "foundation/support_routines.h"

namespace {

// The largest signed 16-bit value. It bounds both the channel value of row 1 and its frequency
// counted in tenths of a hertz.
constexpr std::int32_t kFullScale = 32767;

// The device value of a frequency on the pin; 0 when it does not convert.
std::int32_t FrequencyDeviceValue(const IInputPin* pin, double hertz)
{
    std::int32_t device = 0;
    bool clamped = false;
    EngineeringToDeviceValue(pin, hertz, device, clamped);
    return device;
}

// Stays at zero when ComputeWheelPoint refuses, because both fields are written only after its
// last check.
struct WheelPoint {
    double Hertz = 0.0;
    std::int16_t ChannelValue = 0;
};

// Row 1 of a wheel's table; false when the values cannot give one.
bool ComputeWheelPoint(std::int16_t pulsesPerRev, std::int16_t circumference, std::int16_t circumferenceExponent,
                       WheelPoint& point)
{
    if (pulsesPerRev < 1)
        return false;
    // The exponent of the speed units is taken off the circumference's exponent, so the length is
    // expressed in steps of the speed channel.
    const DisplayUnits speed(caldata::kSpeed, 1, 0, -1);
    const std::int16_t s = speed.GetUnitsExponent();
    const DisplayUnits length(caldata::kLength, 2, static_cast<std::int16_t>(circumferenceExponent - s), -1);
    std::int16_t mantissa = 0;
    std::int16_t exponent = 0;
    length.Raw16ToDisplay(circumference, mantissa, exponent);
    // Multiplying before dividing keeps digits that integer division would drop: with mantissa 7,
    // divisor 5 and multiplier 2 this gives 35 / 2 = 17, while dividing first would give 15.
    const std::int32_t l = static_cast<std::int32_t>(speed.GetDivisor()) * mantissa
                         / static_cast<std::int32_t>(speed.GetMultiplier());
    // The power of ten left in the length moves to the pulses, so l / p is a ratio of two
    // integers: the channel steps gained per 0.1 Hz. With exponent -2, 4 pulses become p = 400.
    std::int32_t p = 0;
    if (ScaleByPowerOfTen(p, pulsesPerRev, -exponent) != 0)
        return false;
    // A circumference of under a step of the speed units gives no table.
    if (l <= 0 || p <= 0)
        return false;
    // The larger of the two axes is brought close to full scale and the other follows from l / p.
    // Here frequency is the larger: l = 200 and p = 400 give m = 16383, and 16383 * 400 / 200 =
    // 32766 tenths, so row 1 is 3276.6 Hz at channel value 16383. The 64-bit products are needed
    // because l * 32767 can exceed 32 bits.
    if (l < p) {
        const std::int64_t m = static_cast<std::int64_t>(l) * kFullScale / p;
        const auto m16 = static_cast<std::int16_t>(m);
        if (m16 == 0)
            return false;
        point.Hertz = static_cast<double>(static_cast<std::int64_t>(m16) * p / l) * 0.1;
        point.ChannelValue = m16;
    } else {
        // Here the channel value is the larger, or both are equal: l = 500 and p = 200 give m =
        // 13106, so row 1 is 1310.6 Hz at channel value 13106 * 500 / 200 = 32765. Since m is
        // rounded down, that value cannot exceed 32767.
        const std::int64_t m = static_cast<std::int64_t>(p) * kFullScale / l;
        const auto m16 = static_cast<std::int16_t>(m);
        // With l more than 32767 times p, m truncates to 0 and row 1 would coincide with row 0,
        // leaving no slope.
        if (m16 == 0)
            return false;
        point.Hertz = m16 * 0.1;
        point.ChannelValue = static_cast<std::int16_t>(static_cast<std::int64_t>(m16) * l / p);
    }
    return true;
}

} // namespace

// Initialisers of virtual bases run only in the constructor of the complete object, so a class
// derived from this one has to copy CCalibrationBase itself, as CSpeedImplCalibration does.
CRotWheelStyleCalibrationBase::CRotWheelStyleCalibrationBase(const CRotWheelStyleCalibrationBase& other)
    : ICalibration(), CCalibrationBase(other), ICalTableStyleCalibration(), IRotWheelStyleCalibration(),
      CCalTableStyleCalibrationBase(other), m_sampleTeeth(other.m_sampleTeeth), m_pulsesPerRev(other.m_pulsesPerRev)
{
}

bool CRotWheelStyleCalibrationBase::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    // The cast gives null for a null pointer and for a calibration without a rotation or wheel
    // part, so both compare unequal.
    const auto* wheel = dynamic_cast<const CRotWheelStyleCalibrationBase*>(other);
    return wheel && CCalTableStyleCalibrationBase::IsEqual(other) && GetSampleTeeth() == wheel->GetSampleTeeth()
        && GetPulsesPerRev() == wheel->GetPulsesPerRev();
}

void CRotWheelStyleCalibrationBase::Reset()
{
    CCalTableStyleCalibrationBase::Reset();
    m_sampleTeeth = 1;
    m_pulsesPerRev = 0;
}

bool CRotWheelStyleCalibrationBase::Edit(QWidget* owner)
{
    return OpenWindow(CalibrationWindow::Wheel, owner);
}

void CRotWheelStyleCalibrationBase::LoadBody(std::istream& stream)
{
    // The stream holds no field names, so the order and widths here must match SaveBody exactly.
    CCalTableStyleCalibrationBase::LoadBody(stream);
    ReadStreamUShort(stream, m_sampleTeeth);
    ReadStreamShort(stream, m_pulsesPerRev);
}

void CRotWheelStyleCalibrationBase::SaveBody(std::ostream& stream)
{
    CCalTableStyleCalibrationBase::SaveBody(stream);
    WriteStreamUShort(stream, m_sampleTeeth);
    WriteStreamShort(stream, m_pulsesPerRev);
}

bool CRotWheelStyleCalibrationBase::IsValidTwoRowFrequency() const
{
    const IInputPin* pin = GetInputPin();
    // Filled only to learn whether the pin's channel is found; its contents are not read.
    CHANNEL_LIST_ENTRY entry {};
    return pin && pin->GetMethod() != method::kOff && pin->GetChannelEntry(&entry) && GetRowCount() == 2
        && pin->GetMethod() == method::kFrequency;
}

bool CDigRotSpeedCalibrationPart::IsValid() const
{
    // Row 0 must still be the origin that SetTeethAndPulses wrote; row 1 is not examined.
    return IsValidTwoRowFrequency() && GetChannelValue(0) == 0 && GetDeviceValue(0) == 0;
}

std::string CDigRotSpeedCalibrationPart::GetDescription() const
{
    return FormatDescription("%d pulses/rev", GetPulsesPerRev());
}

void CDigRotSpeedCalibrationPart::SetTeethAndPulses(std::uint16_t sampleTeeth, std::int16_t pulsesPerRev)
{
    if (pulsesPerRev < 1)
        return;
    // Must come before the setters, because it puts teeth back to 1 and pulses to 0. The call is
    // virtual, so in a CSpeedImplCalibration it resets the trigger setting too.
    Reset();
    SetCustom(false);
    SetSampleTeeth(sampleTeeth);
    SetPulsesPerRev(pulsesPerRev);
    // Rounding down keeps pulsesPerRev * top within 32767. For 60 pulses, top is 546 and row 1
    // lies at 60 * 546 * 0.1 = 3276 Hz, which is 54.6 revolutions per second stored as 546.
    const std::int32_t top = kFullScale / pulsesPerRev;
    IInputPin* pin = GetInputPin();
    if (pin)
        pin->SetMethod(method::kFrequency);
    SetRowCount(2);
    SetDeviceValue(0, 0);
    SetChannelValue(0, 0);
    const double hertz = static_cast<double>(pulsesPerRev * top) * 0.1;
    SetDeviceValue(1, FrequencyDeviceValue(pin, hertz));
    SetChannelValue(1, top);
}

void CDigWheelCalibrationPart::LoadBody(std::istream& stream)
{
    CRotWheelStyleCalibrationBase::LoadBody(stream);
    ReadStreamShort(stream, m_circumference);
    ReadStreamShort(stream, m_circumferenceUnit);
}

void CDigWheelCalibrationPart::SaveBody(std::ostream& stream)
{
    CRotWheelStyleCalibrationBase::SaveBody(stream);
    WriteStreamShort(stream, m_circumference);
    WriteStreamShort(stream, m_circumferenceUnit);
}

bool CDigWheelCalibrationPart::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    const auto* wheel = dynamic_cast<const CDigWheelCalibration*>(other);
    return wheel && CRotWheelStyleCalibrationBase::IsEqual(other) && GetCircumference() == wheel->GetCircumference()
        && GetCircumferenceUnit() == wheel->GetCircumferenceUnit();
}

void CDigWheelCalibrationPart::Reset()
{
    CRotWheelStyleCalibrationBase::Reset();
    m_circumference = 0;
}

bool CDigWheelCalibrationPart::IsValid() const
{
    return IsValidTwoRowFrequency();
}

std::string CDigWheelCalibrationPart::GetDescription() const
{
    std::int32_t dataType = caldata::kUnitless;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCircumferenceFormat(dataType, unit, exponent);
    const DisplayUnits units(dataType, static_cast<std::int16_t>(unit), exponent, -1);
    // The temporary string from ValueToText lives until the end of this full expression, so its
    // pointer stays usable during the call.
    return FormatDescription("%d pulses/rev, circ. = %s", GetPulsesPerRev(),
                             units.ValueToText(static_cast<double>(GetCircumference()), true).c_str());
}

void CDigWheelCalibrationPart::GetCircumferenceFormat(std::int32_t& dataType, std::int32_t& unit,
                                                  std::int16_t& exponent) const
{
    dataType = caldata::kLength;
    unit = GetCircumferenceUnit();
    // SetWheel and GetDescription both take the exponent from here, so the table and the text
    // scale the circumference alike.
    exponent = -4;
}

bool CDigWheelCalibrationPart::SetWheel(std::int16_t sampleTeeth, std::int16_t pulsesPerRev, std::int16_t circumference,
                                    std::int16_t timeout, bool reset)
{
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCircumferenceFormat(dataType, unit, exponent);
    // Worked out before anything changes, so a refusal leaves the
    // calibration and its pin as they were.
    WheelPoint point;
    if (!ComputeWheelPoint(pulsesPerRev, circumference, exponent, point))
        return false;
    IInputPin* pin = GetInputPin();
    // Without reset, the custom flag and the pin's method stay as they are, and only the wheel
    // parameters, the rows and the timeout are replaced.
    if (reset) {
        Reset();
        SetCustom(false);
        if (pin)
            pin->SetMethod(method::kFrequency);
    }
    SetSampleTeeth(static_cast<std::uint16_t>(sampleTeeth));
    SetPulsesPerRev(pulsesPerRev);
    SetCircumference(circumference);
    // IsValid requires exactly two rows, so the table counts as invalid until the final
    // SetRowCount(2), after both rows are written.
    SetRowCount(0);
    SetDeviceValue(0, 0);
    SetChannelValue(0, 0);
    SetDeviceValue(1, FrequencyDeviceValue(pin, point.Hertz));
    SetChannelValue(1, point.ChannelValue);
    if (pin)
        pin->SetTimeout(timeout);
    SetRowCount(2);
    return true;
}
