#include "calibration/analog_table_calibrations.h"

#include "calibration/description_format.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/device_pin.h"

#include <optional>

namespace {

DisplayUnits ChannelUnits(const CHANNEL_LIST_ENTRY& entry)
{
    return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
}

std::int16_t RawOf(const DisplayUnits& units, std::int16_t value)
{
    return units.DisplayToRaw16(value, 0);
}

bool ChannelOf(const IInputPin* pin, CHANNEL_LIST_ENTRY& entry)
{
    return pin && pin->GetChannelEntry(&entry);
}

// The units of the pin's channel; none without a pin or a found channel.
std::optional<DisplayUnits> ChannelUnitsOf(const IInputPin* pin)
{
    CHANNEL_LIST_ENTRY entry {};
    if (!ChannelOf(pin, entry))
        return std::nullopt;
    return ChannelUnits(entry);
}

// The pin's measured quantity, shown with its measurement decimals.
DisplayUnits InputUnits(const IInputPin* pin, std::int32_t dataType, std::int32_t unit)
{
    std::int32_t decimals = 0;
    GetMeasurementDecimals(pin, decimals);
    return DisplayUnits(dataType, static_cast<std::int16_t>(unit), 0, decimals);
}

// The units of the pin's table inputs by its method.
DisplayUnits TableInputUnits(const IInputPin* pin)
{
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetCalTableFormat(pin, pin->GetMethod(), dataType, unit, exponent);
    return InputUnits(pin, dataType, unit);
}

std::string MeasuredText(const IInputPin* pin, const DisplayUnits& units, std::int32_t device)
{
    double value = 0.0;
    DeviceToEngineeringValue(pin, device, value);
    return units.ValueToText(value, true);
}

} // namespace

bool CAvAnglePercentCalibrationPart::IsValid() const
{
    const IInputPin* pin = GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || pin->GetMethod() == method::kOff || !ChannelOf(pin, entry) || GetRowCount() != 2)
        return false;
    const DisplayUnits units = ChannelUnits(entry);
    return GetChannelValue(0) == RawOf(units, 0) && GetChannelValue(1) == RawOf(units, 100)
        && pin->GetMethod() == method::kRatiometric;
}

std::string CAvAnglePercentCalibrationPart::GetDescription() const
{
    const IInputPin* pin = GetInputPin();
    const std::optional<DisplayUnits> channel = ChannelUnitsOf(pin);
    if (!channel)
        return {};
    const DisplayUnits input = TableInputUnits(pin);
    return FormatDescription("%s = %s, %s = %s", channel->Raw16ToText(RawOf(*channel, 0), true).c_str(),
                             MeasuredText(pin, input, GetClosedValue()).c_str(),
                             channel->Raw16ToText(RawOf(*channel, 100), true).c_str(),
                             MeasuredText(pin, input, GetOpenValue()).c_str());
}

std::int32_t CAvAnglePercentCalibrationPart::GetClosedValue() const
{
    return GetRowCount() >= 1 ? GetDeviceValue(0) : 0;
}

std::int32_t CAvAnglePercentCalibrationPart::GetOpenValue() const
{
    return GetRowCount() >= 2 ? GetDeviceValue(1) : 0;
}

void CAvAnglePercentCalibrationPart::SetClosedOpenValues(std::int32_t closedValue, std::int32_t openValue)
{
    IInputPin* pin = GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    if (!ChannelOf(pin, entry))
        return;
    const DisplayUnits units = ChannelUnits(entry);
    const std::int16_t closedRaw = RawOf(units, 0);
    const std::int16_t openRaw = RawOf(units, 100);
    Reset();
    SetCustom(false);
    SetRowCount(2);
    SetDeviceValue(0, closedValue);
    SetChannelValue(0, closedRaw);
    SetDeviceValue(1, openValue);
    SetChannelValue(1, openRaw);
    pin->SetMethod(method::kRatiometric);
    pin->SetRange(0);
}

bool CAvLinearAccCalibrationPart::IsValid() const
{
    const IInputPin* pin = GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || pin->GetMethod() == method::kOff || !ChannelOf(pin, entry) || GetRowCount() != 3)
        return false;
    const DisplayUnits units = ChannelUnits(entry);
    const std::int16_t m = pin->GetMethod();
    return GetChannelValue(0) == RawOf(units, -1) && GetChannelValue(1) == RawOf(units, 0)
        && GetChannelValue(2) == RawOf(units, 1) && (m == method::kAbsoluteVoltage || m == method::kRatiometric);
}

std::string CAvLinearAccCalibrationPart::GetDescription() const
{
    const IInputPin* pin = GetInputPin();
    const std::optional<DisplayUnits> channel = ChannelUnitsOf(pin);
    if (!channel)
        return {};
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    GetScaleFactorUnits(dataType, unit, exponent);
    return FormatDescription("%s / %s Zero Value = %s",
                             MeasuredText(pin, InputUnits(pin, dataType, unit), GetScaleFactor()).c_str(),
                             channel->GetAbbreviation().c_str(),
                             MeasuredText(pin, InputUnits(pin, dataType, unit), GetZeroValue()).c_str());
}

std::int32_t CAvLinearAccCalibrationPart::GetZeroValue() const
{
    return GetRowCount() >= 2 ? GetDeviceValue(1) : 0;
}

std::int32_t CAvLinearAccCalibrationPart::GetScaleFactor() const
{
    return GetRowCount() >= 3 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(GetDeviceValue(2))
                                                          - static_cast<std::uint32_t>(GetDeviceValue(1)))
                              : 0;
}

void CAvLinearAccCalibrationPart::GetScaleFactorUnits(std::int32_t& dataType, std::int32_t& unit,
                                                  std::int16_t& exponent) const
{
    dataType = caldata::kVoltage;
    unit = 0;
    exponent = -3;
}

void CAvLinearAccCalibrationPart::SetZeroAndScale(std::int16_t measurementMethod, std::int32_t zeroValue,
                                              std::int32_t scaleFactor)
{
    IInputPin* pin = GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    if (!ChannelOf(pin, entry))
        return;
    const DisplayUnits units = ChannelUnits(entry);
    const std::int16_t minusOne = RawOf(units, -1);
    const std::int16_t zero = RawOf(units, 0);
    const std::int16_t plusOne = RawOf(units, 1);
    Reset();
    SetCustom(false);
    pin->SetMethod(measurementMethod);
    pin->SetRange(0);
    // 32-bit sums as the device does them, wrapping rather than overflowing.
    const auto wrap = [](std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); };
    SetRowCount(3);
    SetDeviceValue(0, wrap(static_cast<std::int64_t>(zeroValue) - scaleFactor));
    SetDeviceValue(1, zeroValue);
    SetDeviceValue(2, wrap(static_cast<std::int64_t>(zeroValue) + scaleFactor));
    SetChannelValue(0, minusOne);
    SetChannelValue(1, zero);
    SetChannelValue(2, plusOne);
}
