/*
 * Keeps the two device levels of an on/off input and derives validity, descriptions and pin
 * settings from them. The levels are stored as raw device values; the analog part converts them to
 * engineering values for its description, while the switch part reads polarity from which level is
 * larger. Both setters reset the calibration first, then write the levels, then set the pin's
 * measurement method.
 */
#include "calibration/levels_calibrations.h"

#include "calibration/description_format.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/device_pin.h"
#include "foundation/stream_io.h"

// CCalibrationBase is a virtual base, so the most derived class constructs it and its initialiser
// here is ignored when this is a base subobject. A derived copy constructor has to hand on the
// common part itself.
CLevelsStyleCalibrationBase::CLevelsStyleCalibrationBase(const CLevelsStyleCalibrationBase& other)
    : ICalibration(), CCalibrationBase(other), ILevelsStyleCalibration(), m_activeLevel(other.m_activeLevel),
      m_inactiveLevel(other.m_inactiveLevel)
{
}

bool CLevelsStyleCalibrationBase::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    // The cast gives null for a null pointer or an unrelated calibration, which then compares
    // unequal.
    const auto* levels = dynamic_cast<const CLevelsStyleCalibrationBase*>(other);
    return levels && CCalibrationBase::IsEqual(other) && GetActiveLevel() == levels->GetActiveLevel()
        && GetInactiveLevel() == levels->GetInactiveLevel();
}

void CLevelsStyleCalibrationBase::Reset()
{
    CCalibrationBase::Reset();
    m_activeLevel = 0;
    m_inactiveLevel = 1;
}

void CLevelsStyleCalibrationBase::LoadBody(std::istream& stream)
{
    LoadCommon(stream);
    ReadStreamInt(stream, m_activeLevel);
    ReadStreamInt(stream, m_inactiveLevel);
}

// LoadBody reads in this same order, so the two must change together. Active comes before inactive
// here, the reverse of the SetLevels arguments.
void CLevelsStyleCalibrationBase::SaveBody(std::ostream& stream)
{
    SaveCommon(stream);
    WriteStreamInt(stream, m_activeLevel);
    WriteStreamInt(stream, m_inactiveLevel);
}

bool CLevelsStyleCalibrationBase::HasMethodAndChannel() const
{
    const IInputPin* pin = GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    return pin && pin->GetMethod() != method::kOff && pin->GetChannelEntry(&entry);
}

bool CAvBoolCalibrationPart::IsValid() const
{
    // HasMethodAndChannel has to come first, as it rules out a null pin before the dereference.
    return HasMethodAndChannel() && GetInputPin()->GetMethod() == method::kLogic;
}

std::string CAvBoolCalibrationPart::GetDescription() const
{
    const IInputPin* pin = GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || !pin->GetChannelEntry(&entry))
        return {};
    double inactive = 0.0;
    double active = 0.0;
    // A conversion that writes nothing leaves the preset 0.0. On input type 27, device levels 5000
    // and 1000 become 5.0 and 1.0 volts.
    DeviceToEngineeringValue(pin, GetInactiveLevel(), inactive);
    DeviceToEngineeringValue(pin, GetActiveLevel(), active);
    std::int32_t dataType = caldata::kUnitless;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetLevelUnits(dataType, unit, exponent);
    std::int32_t decimals = 0;
    GetMeasurementDecimals(pin, decimals);
    const DisplayUnits units(dataType, static_cast<std::int16_t>(unit), 0, decimals);
    return FormatDescription("%s = %s, %s = %s", FormatCalibrationInactiveLevel(pin).c_str(),
                             units.ValueToText(inactive, true).c_str(), FormatCalibrationLevel(pin).c_str(),
                             units.ValueToText(active, true).c_str());
}

void CAvBoolCalibrationPart::GetLevelUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const
{
    GetCalTableFormat(GetInputPin(), method::kLogic, dataType, unit, exponent);
}

void CAvBoolCalibrationPart::SetLevels(std::int32_t inactive, std::int32_t active)
{
    // Reset puts the default levels back, so it has to run before the new ones are stored.
    Reset();
    SetCustom(false);
    SetInactiveLevel(inactive);
    SetActiveLevel(active);
    if (IInputPin* pin = GetInputPin()) {
        pin->SetMethod(method::kLogic);
        // Range 0 selects the first gain on input types 8 to 10, and with it the scale on which
        // the levels are converted.
        pin->SetRange(0);
    }
}

bool CDigBoolCalibrationPart::IsValid() const
{
    if (!HasMethodAndChannel())
        return false;
    const std::int16_t m = GetInputPin()->GetMethod();
    // Beacon counts as valid because SelectSwitchMeasurementMethod can choose it for a switch pin.
    return m == method::kLogic || m == method::kBeacon;
}

std::string CDigBoolCalibrationPart::GetPolarityTextFor(bool activeHigh) const
{
    const IInputPin* pin = GetInputPin();
    // The active state's name comes first in both formats. With states Off and On, active high
    // reads "High volts = On (Low volts = Off)" and active low "Low volts = On (High volts =
    // Off)".
    return FormatDescription(activeHigh ? "High volts = %s (Low volts = %s)" : "Low volts = %s (High volts = %s)",
                             FormatCalibrationLevel(pin).c_str(), FormatCalibrationInactiveLevel(pin).c_str());
}

std::string CDigBoolCalibrationPart::GetActiveLevelTextFor(bool activeHigh) const
{
    return FormatDescription(activeHigh ? "High volts = %s" : "Low volts = %s",
                             FormatCalibrationLevel(GetInputPin()).c_str());
}

void CDigBoolCalibrationPart::SetActiveHigh(bool activeHigh)
{
    Reset();
    SetCustom(false);
    SetActiveLevel(activeHigh ? 1 : 0);
    SetInactiveLevel(activeHigh ? 0 : 1);
    SelectSwitchMeasurementMethod(GetInputPin());
}
