/*
 * Reads and zeroes a sensor wired to an input pin by moving the pin's calibration table.
 * GetValueText picks the pin's raw reading out of the live table, keeps it in m_raw and shows it
 * calibrated; Zero then shifts the table so that the kept reading gives the wanted value. Both go
 * through FindPin, which looks the pin up by channel and caches it. Zero therefore does nothing
 * until a reading has been taken. A table that cannot be shifted as a whole is restored and the
 * user warned.
 */
#include "online/gexnet_zero_sensor.h"

#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "device/calibration_interfaces.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/input_pin_seeker.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "device/quarn_device.h"
#include "foundation/clamped_rounding.h"
#include "foundation/prompt.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Channels whose Output column an Input zeroing leaves alone.
bool KeepsOutputColumn(std::int16_t channelId)
{
    return channelId == 15 || channelId == 16 || channelId == 28;
}

// The range is symmetric: -2147483648 is refused although 32 bits could hold it, which matches the
// limits named in the warning.
constexpr std::int64_t kTableLimit = std::numeric_limits<std::int32_t>::max();

bool InTableRange(std::int64_t value)
{
    return value >= -kTableLimit && value <= kTableLimit;
}

void ShowCannotZeroWarning(const IInputPin& pin, double zeroValue)
{
    CHANNEL_LIST_ENTRY entry {};
    const bool listed = pin.GetChannelEntry(&entry);
    // The name may fill its array with no terminating zero, so the length is bounded by the array.
    const std::string name = listed ? std::string(entry.Name, strnlen(entry.Name, sizeof entry.Name))
                                    : std::string("(Channel Not Found)");
    const DisplayUnits output = ZeroSensorUnits(listed ? &entry : nullptr);
    std::int32_t dataType = 0;
    std::int32_t unit = 0;
    std::int16_t exponent = 0;
    // The Input column has its own data type, unit and exponent, so an entry is made up from them
    // to get texts in that column's units.
    GetCalTableFormat(&pin, pin.GetMethod(), dataType, unit, exponent);
    CHANNEL_LIST_ENTRY inputEntry {};
    inputEntry.DataType = static_cast<std::int16_t>(dataType);
    inputEntry.Units = static_cast<std::int16_t>(unit);
    inputEntry.DecimalExponent = exponent;
    const DisplayUnits input = ZeroSensorUnits(&inputEntry);

    const std::string in = input.GetAbbreviation();
    const std::string out = output.GetAbbreviation();
    const std::string inLimit = input.ValueToText(2147483647.0, false);
    const std::string outLimit = output.ValueToText(32767.0, false);
    const std::string inRange = "-" + inLimit + " " + in + " to +" + inLimit + " " + in;
    const std::string text =
        "The calibration for the channel '" + name +
        "' cannot be zeroed.\n\nCheck the calibration table and ensure that an Output value of " +
        output.ValueToText(zeroValue, false) + " " + out + "\ncorresponds to an Input value in the range " + inRange +
        ".\n\nCheck all values in the Input column of the table and ensure that zeroing the\ntable will not shift "
        "any of the values outside the range " +
        inRange +
        ".\n\nCheck all values in the Output column of the table and ensure that zeroing the\ntable will not shift "
        "any of the values outside the range -" +
        outLimit + " " + out + " to +" + outLimit + " " + out + ".";
    ShowMessageBox(QString::fromStdString(text), QStringLiteral("Zero Sensors"), MB_OK | MB_ICONWARNING);
}

} // namespace

bool ZeroCalibrationTable(IInputPin* pin, std::int32_t raw, double zeroValue, std::uint32_t method,
                          bool correctOutput)
{
    ICalibration* calibration = pin ? pin->GetCalibration() : nullptr;
    auto* table = calibration ? InterfaceOf<ICalTableStyleCalibration>(calibration) : nullptr;
    if (!table)
        return false;
    // Kept whole because the rows are changed in place: a failure at row 5 has already moved rows
    // 0 to 4.
    CalibrationTableValues inputs {};
    CalibrationTableValues outputs {};
    table->GetTable(inputs, outputs);
    const int rows = std::max<int>(0, table->GetRowCount());

    bool inputOk = true;
    bool outputOk = true;
    bool overflow = false;
    if (method == CZeroSensor::kInputMethod) {
        std::int32_t r = 0;
        // The raw value that gives zeroValue now. With raw 500 and r 480, d is 20: the row at 480
        // moves to 500, so a reading of 500 afterwards gives what 480 gave.
        inputOk = UncalibratePinValue(pin, zeroValue, r);
        const std::int64_t d = std::int64_t {raw} - r;
        for (int i = 0; inputOk && d != 0 && i < rows; ++i) {
            const std::int64_t v = table->GetDeviceValue(i) + d;
            if (!InTableRange(v)) {
                overflow = true;
                break;
            }
            table->SetDeviceValue(i, static_cast<std::int32_t>(v));
        }
    }
    if (correctOutput || method == CZeroSensor::kOutputMethod) {
        double c = 0.0;
        // After an Input shift this reads through the moved table, so only what rounding left over
        // remains to be corrected; for the Output method it is the whole error.
        outputOk = CalibratePinValue(pin, raw, c);
        if (inputOk && outputOk && !overflow) {
            const double shift = RoundToNearest(zeroValue - c);
            // Tested before the cast, since converting a NaN, an infinity or a too large double to
            // an integer is undefined. Two values within the table limit differ by no more than
            // twice that limit.
            if (!std::isfinite(shift) || std::fabs(shift) > 2.0 * kTableLimit) {
                overflow = true;
            } else {
                const auto s = static_cast<std::int64_t>(shift);
                for (int i = 0; s != 0 && i < rows; ++i) {
                    const std::int64_t v = table->GetChannelValue(i) + s;
                    if (!InTableRange(v)) {
                        overflow = true;
                        break;
                    }
                    table->SetChannelValue(i, static_cast<std::int32_t>(v));
                }
            }
        }
    }
    // Run whatever the method, so equal Inputs that stood in the table before zeroing also make it
    // fail.
    bool duplicate = false;
    for (int i = 0; i < rows && !duplicate; ++i) {
        for (int j = i + 1; j < rows && !duplicate; ++j)
            duplicate = table->GetDeviceValue(i) == table->GetDeviceValue(j);
    }
    if (duplicate || !inputOk || !outputOk || overflow) {
        table->SetTable(inputs, outputs);
        ShowCannotZeroWarning(*pin, zeroValue);
        return false;
    }
    return true;
}

IInputPin* CGexnetZeroSensor::FindPin() const
{
    if (m_pin)
        return m_pin;
    CDeviceConfig* config = GetConfig();
    IQuarnDevice* root = config ? config->GetRootDevice() : nullptr;
    if (!root)
        return nullptr;
    CInputPinByChanIdSeeker seeker(GetInfo().GetChannelId());
    root->Accept(seeker);
    m_pin = seeker.GetPin();
    return m_pin;
}

std::unique_ptr<CZeroSensor> CGexnetZeroSensor::Clone(CZeroSensorGroup* group) const
{
    std::unique_ptr<CGexnetZeroSensor> copy(new CGexnetZeroSensor(*this));
    // The cached pin and index belong to the configuration of the old group; the copy looks them
    // up again in its own. The raw reading is kept.
    copy->m_valueIndex = -1;
    copy->m_pin = nullptr;
    copy->SetGroup(group);
    return copy;
}

DisplayUnits CGexnetZeroSensor::GetUnits() const
{
    CHANNEL_LIST_ENTRY entry {};
    return ZeroSensorUnits(GetChannelEntry(entry) ? &entry : nullptr);
}

std::int32_t CGexnetZeroSensor::GetValueIndex() const
{
    if (m_valueIndex >= 0)
        return m_valueIndex;
    IInputPin* pin = FindPin();
    if (!pin)
        return -1;
    const IQuarnDevice* device = pin->GetDevice();
    // Position 2 and pin 5 give 2 x 57 + 5 = 119. A pin without a device counts as position 0.
    const std::int32_t deviceIndex = device ? device->GetTreePosition() : 0;
    m_valueIndex = deviceIndex * kReadingsPerDevice + pin->GetIndex();
    return m_valueIndex;
}

bool CGexnetZeroSensor::HasCalibration() const
{
    const IInputPin* pin = FindPin();
    return pin && IsPinCalibrated(pin);
}

bool CGexnetZeroSensor::GetChannelEntry(CHANNEL_LIST_ENTRY& entry) const
{
    const IInputPin* pin = FindPin();
    return pin && pin->GetChannelEntry(&entry);
}

bool CGexnetZeroSensor::Zero()
{
    if (!IsCalibrated() || !HasReading())
        return false;
    return ZeroCalibrationTable(FindPin(), m_raw, GetInfo().GetZeroValue(), GetInfo().GetMethod(), CanZeroOutput());
}

bool CGexnetZeroSensor::GetValueText(const LiveValueTables& tables, std::string& text)
{
    const LiveValueTable* table = FindLiveValueTable(tables, LiveValueTable::RawReadings);
    if (!table || !table->Values || !HasCalibration() || table->Count == 0)
        return false;
    const std::int32_t index = GetValueIndex();
    // A pin can lie beyond the readings delivered: with Count 114, index 119 is refused and m_raw
    // keeps its last value.
    if (index < 0 || static_cast<std::uint32_t>(index) >= table->Count)
        return false;
    m_raw = static_cast<const std::int32_t*>(table->Values)[index];
    SetHasReading();
    double value = 0.0;
    const bool ok = CalibratePinValue(FindPin(), m_raw, value);
    text = GetUnits().ValueToText(value, true);
    return ok;
}

bool CGexnetZeroSensor::CanZeroOutput() const
{
    const IInputPin* pin = FindPin();
    // Zero passes this on, so channels 15, 16 and 28 get no rounding correction after an Input
    // shift. Zeroing by the Output method is not held back by it.
    return pin && !KeepsOutputColumn(pin->GetChannelId());
}

bool CGexnetZeroSensor::IsEqual(const CZeroSensor& other) const
{
    if (this == &other)
        return true;
    const auto* same = dynamic_cast<const CGexnetZeroSensor*>(&other);
    // The cached pin and index are left out: they may be filled in one of two equal sensors and
    // not yet in the other.
    return same && same->GetInfo() == GetInfo() && same->HasReading() == HasReading() && same->m_raw == m_raw;
}
