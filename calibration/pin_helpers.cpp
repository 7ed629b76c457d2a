/*
 * Supplies what the calibrations need to know about an input pin: its measurement method,
 * threshold counts, display texts and decimals, whether it is calibrated, and values mapped
 * through its table. Most functions here query the pin anew on each call, so a change of method or
 * channel shows in the next answer. SelectSwitchMeasurementMethod is the one that changes the pin.
 * The two value mappings share one column search and differ in its direction.
 */
#include "calibration/pin_helpers.h"

#include "calibration/measurement_methods.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "config/tree/calc_sections.h"
#include "device/calibration_interfaces.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/quarn_device.h"
#include "foundation/clamped_rounding.h"
#include "platform/conversion_errors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::int16_t kBeaconChannel = 110;
// The lap time and number block's second int16: 0 measures the beacon input
// as a beacon, any other value as logic.
constexpr std::size_t kBeaconModeOffset = 2;

bool IsBeaconInputType(int type)
{
    switch (type) {
    case 5:
    case 6:
    case 13:
    case 14:
    case 15:
    case 25:
    case 26:
    case 29:
        return true;
    default:
        return false;
    }
}

// Logic is the fallback whenever the device, its configuration image or the settings block cannot
// be had.
std::int16_t BeaconMethod(const IInputPin& pin)
{
    IQuarnDevice* device = pin.GetDevice();
    CDeviceConfig* config = device ? device->GetConfig() : nullptr;
    // The image must reach past the mode value, which ends 4 bytes into the block, before those
    // bytes are read.
    constexpr auto kImageNeeded =
        static_cast<std::int32_t>(calc_sections::kLapTimeNumberOffset + kBeaconModeOffset + sizeof(std::int16_t));
    const std::uint8_t* block = nullptr;
    if (!config || !config->GetConstImage() || config->GetImageSize() < kImageNeeded
        || !GetLapTimeNumberSettings(config->GetConstImage(), block) || !block)
        return method::kLogic;
    std::int16_t mode = 0;
    // Copied rather than read through a cast pointer, as the block is raw bytes with no promised
    // alignment.
    std::memcpy(&mode, block + kBeaconModeOffset, sizeof mode);
    return mode == 0 ? method::kBeacon : method::kLogic;
}

// The two state names of a two-state channel; false for any other channel.
bool ChannelStateNames(const IInputPin* pin, std::string& inactive, std::string& active)
{
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || !pin->GetChannelEntry(&entry) || entry.DataType != caldata::kOffOn)
        return false;
    const std::string name = DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1).GetUnitsName();
    const std::size_t slash = name.find('/');
    // "Off/On" splits into inactive Off and active On. A name without a slash, or starting with
    // one, serves whole for both states.
    if (slash == std::string::npos || slash == 0) {
        inactive = active = name;
    } else {
        inactive = name.substr(0, slash);
        active = name.substr(slash + 1);
    }
    return true;
}

} // namespace

// Several file codes share a method: 80 and 90 are both periods and differ in the time step that
// GetFileMethodUnits gives. An unsupported code throws and leaves deviceMethod unchanged, so the
// result is never false. Code 60 is reported by its name, an unknown one as "(invalid)".
bool TranslateMeasurementMethod(std::int16_t fileCode, std::int16_t& deviceMethod)
{
    switch (fileCode) {
    case 0:
        deviceMethod = method::kOff;
        return true;
    case 10:
    case 40:
        deviceMethod = method::kRatiometric;
        return true;
    case 20:
        deviceMethod = method::kAbsoluteVoltage;
        return true;
    case 30:
        deviceMethod = method::kLogic;
        return true;
    case 50:
        deviceMethod = method::kLambda;
        return true;
    case 70:
        deviceMethod = method::kFrequency;
        return true;
    case 80:
    case 90:
        deviceMethod = method::kPeriod;
        return true;
    case 100:
    case 110:
        deviceMethod = method::kPulseWidth;
        return true;
    case 120:
        deviceMethod = method::kCount;
        return true;
    case 130:
        deviceMethod = method::kBeacon;
        return true;
    case 140:
        deviceMethod = method::kVariableResistance;
        return true;
    case 150:
        deviceMethod = method::kPhaseReference;
        return true;
    case 160:
        deviceMethod = method::kPhaseValue;
        return true;
    default:
        break;
    }
    const char* name = GetSensorTypeTable(fileCode);
    throw EConvertError(std::string("Measurement method '") + (name ? name : "(invalid)")
                        + "' is not supported by the " + "KVR");
}

// The three values are the lowest volts, the highest volts and the count at the highest volts;
// count 0 stands for the lowest.
bool GetThresholdConverter(int inputType, ThresholdConverter& converter)
{
    switch (inputType) {
    case 12:
        converter = {0.0, 6.825, 1000};
        return true;
    case 13:
    case 15:
        converter = {0.0, 8.179, 8179};
        return true;
    case 26:
        converter = {-1.33, 4.68, 255};
        return true;
    case 30:
        converter = {0.0, 6.742, 255};
        return true;
    default:
        return false;
    }
}

bool VoltsToThresholdCounts(int inputType, double volts, std::int32_t& counts)
{
    ThresholdConverter converter;
    if (!GetThresholdConverter(inputType, converter))
        return false;
    const double low = converter.LowestVolts;
    const double high = converter.HighestVolts;
    // NaN has to be replaced before the clamp, which would let it through to an undefined integer
    // cast.
    if (std::isnan(volts))
        volts = low;
    volts = std::clamp(volts, low, high);
    // Adding 0.5 before floor rounds to the nearest count. On type 12, 5 V is 732.6 and becomes
    // 733, which ThresholdCountsToVolts turns back into about 5.003 V.
    counts = static_cast<std::int32_t>(std::floor(converter.HighestCount / (high - low) * (volts - low) + 0.5));
    return true;
}

bool ThresholdCountsToVolts(int inputType, std::int32_t counts, double& volts)
{
    ThresholdConverter converter;
    if (!GetThresholdConverter(inputType, converter))
        return false;
    counts = std::clamp(counts, 0, converter.HighestCount);
    volts = converter.LowestVolts
        + (converter.HighestVolts - converter.LowestVolts) / converter.HighestCount * counts;
    return true;
}

// A pin that meets neither condition keeps its method.
void SelectSwitchMeasurementMethod(IDevicePin* devicePin)
{
    IInputPin* pin = InterfaceOf<IInputPin>(devicePin);
    if (!pin)
        return;
    CHANNEL_LIST_ENTRY entry {};
    const bool twoState = pin->GetChannelEntry(&entry) && entry.DataType == caldata::kOffOn;
    if (((pin->IsAnalog() || pin->IsDigital()) && twoState) || pin->IsSwitch())
        pin->SetMethod(method::kLogic);
    // Has to follow the general rule, since a beacon input may just have been set to logic and
    // this choice overrides it.
    if (pin->GetChannelId() == kBeaconChannel && IsBeaconInputType(pin->GetInputType()))
        pin->SetMethod(BeaconMethod(*pin));
}

std::string GetPinChannelText(const IInputPin* pin)
{
    CHANNEL_LIST_ENTRY entry {};
    if (!pin || !pin->GetChannelEntry(&entry))
        return "** Channel does not exist **";
    // The length is bounded because the name may fill its array without a terminating zero.
    return std::string(entry.Name, strnlen(entry.Name, sizeof entry.Name));
}

bool GetMeasurementDecimals(const IInputPin* pin, std::int32_t& decimals)
{
    if (!pin)
        return false;
    const std::int16_t m = pin->GetMethod();
    if (pin->IsAnalog()) {
        // Answered before the range lookup, so resistance needs no known input type.
        if (m == method::kVariableResistance) {
            decimals = 0;
            return true;
        }
        if (m == method::kRatiometric || m == method::kAbsoluteVoltage || m == method::kLogic
            || m == method::kThermocouple) {
            CGexnetAVPinParameters parameters;
            if (!GetInputPinRange(pin, parameters))
                return false;
            decimals = parameters.Decimals;
            return true;
        }
        return false;
    }
    if (pin->IsDigital()) {
        switch (m) {
        case method::kFrequency:
        case method::kPhaseReference:
            decimals = 2;
            return true;
        case method::kPeriod:
        case method::kPulseWidth:
            decimals = 6;
            return true;
        case method::kCount:
            decimals = 0;
            return true;
        case method::kPhaseValue:
            decimals = 1;
            return true;
        default:
            return false;
        }
    }
    // Neither analog nor digital: the caller's preset stands.
    return true;
}

// The state name from the channel's units, or the plain digit when the channel is missing or not
// two-state.
std::string FormatCalibrationLevel(const IInputPin* pin)
{
    std::string inactive;
    std::string active;
    return ChannelStateNames(pin, inactive, active) ? active : "1";
}

std::string FormatCalibrationInactiveLevel(const IInputPin* pin)
{
    std::string inactive;
    std::string active;
    return ChannelStateNames(pin, inactive, active) ? inactive : "0";
}

bool CheckPinCalibrated(const IInputPin* pin)
{
    if (!pin || pin->GetMethod() == method::kOff)
        return false;
    CHANNEL_LIST_ENTRY entry {};
    if (!pin->GetChannelEntry(&entry))
        return false;
    ICalibration* calibration = pin->GetCalibration();
    if (!calibration)
        return false;
    const auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration);
    // A custom table counts as calibrated once it has a row, without asking IsValid. A custom
    // calibration that is not a table still goes through IsValid below.
    if (calibration->IsCustom() && table)
        return table->GetRowCount() > 0;
    return calibration->IsValid();
}

namespace {

const ICalTableStyleCalibration* PinTable(const IInputPin* pin)
{
    ICalibration* calibration = pin ? pin->GetCalibration() : nullptr;
    return calibration ? InterfaceOf<ICalTableStyleCalibration>(calibration) : nullptr;
}

// y in column to for x in column from, over the first interval of from that
// holds search (rising or falling); an interval of zero width gives its first
// row.
bool MapThroughColumns(const ICalTableStyleCalibration& table, bool inputToOutput, double search, double x,
                       double& y)
{
    // search chooses the interval and x is what gets interpolated, so the two may differ. A value
    // on a breakpoint shared by two intervals uses the earlier one. An empty table, or a search
    // value outside every interval, returns false and leaves y unchanged.
    const int rows = table.GetRowCount();
    auto from = [&](int row) { return double(inputToOutput ? table.GetDeviceValue(row) : table.GetChannelValue(row)); };
    auto to = [&](int row) { return double(inputToOutput ? table.GetChannelValue(row) : table.GetDeviceValue(row)); };
    // A single row forms no interval, so it answers for an exact match alone.
    if (rows == 1 && search == from(0)) {
        y = to(0);
        return true;
    }
    for (int i = 0; i + 1 < rows; ++i) {
        const double x0 = from(i);
        const double x1 = from(i + 1);
        if (search < std::min(x0, x1) || search > std::max(x0, x1))
            continue;
        if (!InterpolateLinear(to(i), to(i + 1), x0, x1, x, y))
            y = to(i);
        return true;
    }
    return false;
}

} // namespace

// Values beyond the table are not extrapolated. With rows 0 to 0 and 1000 to 50, raw 500 gives 25
// and raw 1001 fails.
bool CalibratePinValue(const IInputPin* pin, std::int32_t raw, double& value)
{
    const ICalTableStyleCalibration* table = PinTable(pin);
    return table && MapThroughColumns(*table, true, raw, raw, value);
}

bool UncalibratePinValue(const IInputPin* pin, double value, std::int32_t& raw)
{
    const ICalTableStyleCalibration* table = PinTable(pin);
    double device = 0.0;
    // The interval is sought with the whole part but interpolated with the full value. With device
    // 0..1000 for channel 0..50, 25.5 gives 510, and 50.7 still finds the interval through 50 and
    // gives 1014. The finite check is needed because NaN fails both range comparisons and would be
    // accepted by the first interval.
    if (!table || !std::isfinite(value) || !MapThroughColumns(*table, false, std::trunc(value), value, device))
        return false;
    DoubleToInt32Clamped(device, raw);
    return true;
}
