/*
 * Recognises, describes and writes two fixed table shapes: two rows for travel from closed to
 * open, and three rows around a zero point. SetSensorRows writes a shape and HoldsSensorRows
 * recognises it by the same channel values, so the row lists in a setter and its IsValid must
 * change together. Both turn displayed numbers into the channel's raw ones through RawOf. The
 * sensor's own settings live nowhere but in the device values of the rows, from which the getters
 * read them back.
 */
#include "calibration/analog_table_calibrations.h"

#include "calibration/description_format.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/device_pin.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

DisplayUnits ChannelUnits(const CHANNEL_LIST_ENTRY& entry)
{
    return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
}

// Writing and checking rows both use this conversion, so HoldsSensorRows can compare raw values
// for exact equality.
std::int16_t RawOf(const DisplayUnits& units, std::int16_t value)
{
    return units.DisplayToRaw16(value, 0);
}

// A null pin counts as having no channel, so callers need just this one test. The entry is
// meaningful only after true.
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
    // The pin is dereferenced here without a test, so callers first make sure of a channel, which
    // implies a pin.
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

// The table's rows, in order: each the channel value (in the channel's display
// units) the sensor's device value stands for.
struct SensorRow {
    std::int32_t deviceValue;
    std::int16_t channelValue;
};

// Whether the table holds exactly rows, the pin's channel values of rows, for
// a pin measuring by one of methods into a found channel.
bool HoldsSensorRows(const CCalTableStyleCalibrationBase& table, std::initializer_list<std::int16_t> rows,
                     std::initializer_list<std::int16_t> methods)
{
    const IInputPin* pin = table.GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    // The row count must match exactly, so a longer table that merely begins with the expected
    // rows is not recognised.
    if (!pin || pin->GetMethod() == method::kOff || !ChannelOf(pin, entry)
        || table.GetRowCount() != static_cast<std::int16_t>(rows.size()))
        return false;
    const DisplayUnits units = ChannelUnits(entry);
    int index = 0;
    for (std::int16_t row : rows) {
        // Only channel values are compared. Device values are the sensor's settings and may be
        // anything: rows 0 and 100 pass with device values 500 and 4500 as well as with 4500 and
        // 500.
        if (table.GetChannelValue(index++) != RawOf(units, row))
            return false;
    }
    return std::find(methods.begin(), methods.end(), pin->GetMethod()) != methods.end();
}

// The table becomes rows, not custom, and the pin measures by method at the
// first gain; nothing changes without a pin or a found channel.
void SetSensorRows(CCalTableStyleCalibrationBase& table, std::int16_t measurementMethod,
                   std::initializer_list<SensorRow> rows)
{
    IInputPin* pin = table.GetInputPin();
    CHANNEL_LIST_ENTRY entry {};
    // This test has to come before Reset, or a pin without a channel would lose its old table and
    // get no new one.
    if (!ChannelOf(pin, entry))
        return;
    const DisplayUnits units = ChannelUnits(entry);
    table.Reset();
    table.SetCustom(false);
    table.SetRowCount(static_cast<std::int16_t>(rows.size()));
    int index = 0;
    for (const SensorRow& row : rows) {
        table.SetDeviceValue(index, row.deviceValue);
        table.SetChannelValue(index++, RawOf(units, row.channelValue));
    }
    // The table is recognised later only if this method is among those its IsValid lists.
    pin->SetMethod(measurementMethod);
    pin->SetRange(0);
}

} // namespace

bool CAvAnglePercentCalibrationPart::IsValid() const
{
    return HoldsSensorRows(*this, {0, 100}, {method::kRatiometric});
}

std::string CAvAnglePercentCalibrationPart::GetDescription() const
{
    const IInputPin* pin = GetInputPin();
    const std::optional<DisplayUnits> channel = ChannelUnitsOf(pin);
    if (!channel)
        return {};
    const DisplayUnits input = TableInputUnits(pin);
    // The left sides come from the constants 0 and 100, not from the stored channel values, so the
    // text describes a table that IsValid accepts.
    return FormatDescription("%s = %s, %s = %s", channel->Raw16ToText(RawOf(*channel, 0), true).c_str(),
                             MeasuredText(pin, input, GetClosedValue()).c_str(),
                             channel->Raw16ToText(RawOf(*channel, 100), true).c_str(),
                             MeasuredText(pin, input, GetOpenValue()).c_str());
}

void CAvAnglePercentCalibrationPart::SetClosedOpenValues(std::int32_t closedValue, std::int32_t openValue)
{
    // The closed value must go first, since GetClosedValue reads row 0 and GetOpenValue row 1. The
    // rows are not sorted, so a sensor whose value falls as it opens keeps its direction.
    SetSensorRows(*this, method::kRatiometric, {{closedValue, 0}, {openValue, 100}});
}

bool CAvLinearAccCalibrationPart::IsValid() const
{
    // Two methods are accepted because SetZeroAndScale takes the method from its caller.
    return HoldsSensorRows(*this, {-1, 0, 1}, {method::kAbsoluteVoltage, method::kRatiometric});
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
    // Both numbers use the fixed voltage units of GetScaleFactorUnits under either method, whereas
    // the angle description takes its units from the pin's method.
    return FormatDescription("%s / %s Zero Value = %s",
                             MeasuredText(pin, InputUnits(pin, dataType, unit), GetScaleFactor()).c_str(),
                             channel->GetAbbreviation().c_str(),
                             MeasuredText(pin, InputUnits(pin, dataType, unit), GetZeroValue()).c_str());
}

std::int32_t CAvLinearAccCalibrationPart::GetScaleFactor() const
{
    // The scale is the step from the zero row to the +1 row: device values 1500, 2500 and 3500
    // give 1000. Subtracting as unsigned undoes a wrap made by SetZeroAndScale: zero 2147483000
    // with scale 1000 stores -2147483296 in the last row, and the difference is 1000 again. Fewer
    // than three rows give 0.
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
    // 32-bit sums as the device does them, wrapping rather than overflowing.
    const auto wrap = [](std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); };
    // Zero 2500 and scale 1000 become 1500, 2500 and 3500 for -1, 0 and +1. A negative scale makes
    // the device values fall from row to row and reads back negative. The sums are formed in 64
    // bits because a signed 32-bit overflow would be undefined.
    SetSensorRows(*this, measurementMethod,
                  {{wrap(static_cast<std::int64_t>(zeroValue) - scaleFactor), -1}, {zeroValue, 0},
                   {wrap(static_cast<std::int64_t>(zeroValue) + scaleFactor), 1}});
}
