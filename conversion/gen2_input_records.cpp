/*
 * Fills the input pins from second-generation records of five kinds. ImportInputRecords finds the
 * pin of each record, resets it, gives it a channel and a default calibration and calls the
 * importer of its kind. The importers set the method first and then pass the calibration table to
 * ImportCalibrationTable, which rescales it into device values. Phase references that a record
 * leaves open are collected in two lists and settled by ApplyPendingReferencePins, which must run
 * once after all records of a device.
 */
#include "conversion/gen2_importer.h"

#include "calibration/calibration_factory.h"
#include "calibration/gen2_rotation_table.h"
#include "calibration/measurement_methods.h"
#include "calibration/pin_helpers.h"
#include "calibration/sensor_interfaces.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"
#include "config/checks/pullup_conversion.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "foundation/clamped_rounding.h"
#include "platform/conversion_errors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// In tables of this method code the device column is a resistance and is passed through
// ThroughPullup.
constexpr std::int16_t kMethodResistanceCode = 140;
// The fixed trigger level of a Hall-effect speed sensor, in volts.
constexpr double kFixedTriggerVolts = 1.498;
// Fixes the layout of a speed record's trigger table: 16 two-byte voltages from byte 172, 16
// speeds from byte 204, then the point count at byte 236.
constexpr std::int32_t kGen2TriggerPoints = 16;

// The name of the hardware type's pin list entry; empty outside the list.
std::string HardwarePinName(std::int16_t type, std::int32_t entry)
{
    // The entry is checked against the array size as well as the type's own pin count. An empty
    // result makes ImportInputRecords skip the record.
    const HardwareTypeInfo* info = GetHardwareInfo(type);
    if (info == nullptr || entry < 0 || entry >= kMaxHardwarePins || entry >= info->PinCount)
        return {};
    const char* name = info->Pins[static_cast<std::size_t>(entry)].Name;
    return name ? std::string(name) : std::string();
}

// Accepts null, so the importers can ask for an interface without testing the calibration first.
// Null also means that the calibration does not offer the interface, and the setting is then left
// out.
template <class T>
T* As(ICalibration* calibration)
{
    return calibration ? InterfaceOf<T>(calibration) : nullptr;
}

// The gen-2 method code as the pin's method; a code the device does not
// measure leaves the pin's method, and the validation reports the pin.
void SetGen2Method(IInputPin& pin, std::int16_t code)
{
    std::int16_t method = 0;
    // A false return and an EConvertError have the same effect, so one unknown code does not end
    // the whole import.
    try {
        if (TranslateMeasurementMethod(code, method))
            pin.SetMethod(method);
    } catch (const EConvertError&) {
    }
}

bool EngineeringToDevice(const IInputPin& pin, double value, std::int32_t& device)
{
    // The clamped flag is dropped: callers learn whether the conversion worked, not whether the
    // value was limited.
    bool clamped = false;
    return EngineeringToDeviceValue(&pin, value, device, clamped);
}

// Polarity 1 gives active 1 and inactive 0; polarity 0 gives the reverse. Other values set both
// levels to 0.
void SetLevelsFromPolarity(ICalibration* calibration, std::int16_t polarity)
{
    if (auto* levels = As<ILevelsStyleCalibration>(calibration)) {
        levels->SetActiveLevel(polarity == 1 ? 1 : 0);
        levels->SetInactiveLevel(polarity == 0 ? 1 : 0);
    }
}

bool HasSpeedTimer(int inputType)
{
    PinGroupTimerParameters parameters;
    return GetPinGroupTimerParameters(inputType, parameters);
}

// The device value of a gen-2 trigger speed: found in the pin's table, then
// turned into the measure of its method. Kinds without a speed timer keep
// the caller's value.
bool SpeedToDeviceValue(const IInputPin& pin, std::int16_t speed, std::int32_t& value)
{
    if (!HasSpeedTimer(pin.GetInputType()))
        return true;
    auto* table = As<ICalTableStyleCalibration>(pin.GetCalibration());
    if (table == nullptr)
        return false;
    const std::int16_t count = table->GetRowCount();
    // One row makes no interval, so at least two are needed to interpolate.
    if (count < 2)
        return false;
    const std::int32_t* channels = table->GetChannelValues();
    const std::int32_t* devices = table->GetDeviceValues();
    std::int16_t hint = 0;
    // The search runs over the channel column, as the speed is a channel value; the device value
    // is then interpolated between rows i and i + 1.
    const std::int16_t i = FindTableInterval(speed, channels, count, &hint);
    if (i < 0 || i + 1 >= count)
        return false;
    double interpolated = 0.0;
    if (!InterpolateLinear(devices[i], devices[i + 1], channels[i], channels[i + 1], speed, interpolated))
        return false;
    std::int32_t device = 0;
    DoubleToInt32Clamped(interpolated, device);
    switch (pin.GetMethod()) {
    case method::kFrequency:
        // A frequency is turned into its reciprocal measure: a device value of 5000 gives
        // 100000000 / 5000 = 20000. Zero would divide by zero and takes the fixed value 0x7FFFFF
        // instead.
        if (device == 0)
            value = 0x7FFFFF;
        else
            DoubleToInt32Clamped(100000000.0 / device, value);
        return true;
    case method::kPeriod:
    case method::kPulseWidth: value = device; return true;
    // Other methods have no such measure; the false return makes ImportSpeedInput store speed 0.
    default: return false;
    }
}

// A resistance point of a gen-2 table through the pin's pull-up and back,
// as the device will measure it.
std::int16_t ThroughPullup(std::int16_t ohms, const IInputPin& pin)
{
    // The helpers take a 16-bit pull-up, so the value is rounded and limited before the cast:
    // 100000 ohms becomes 32767.
    double pullup = std::round(pin.GetPullupResistance());
    pullup = std::clamp(pullup, -32768.0, 32767.0);
    std::int16_t voltage = 0;
    std::int16_t back = 0;
    // A failed conversion throws, and since the import methods do not catch it, it leaves the
    // importer altogether.
    if (!ResistanceToPullupVoltage(ohms, static_cast<std::int16_t>(pullup), pin.IsAnalogTemp(), voltage) ||
        !PullupVoltageToResistance(voltage, static_cast<std::int16_t>(pullup), pin.IsAnalogTemp(), back))
        throw EIntOverflow("Integer overflow");
    return back;
}

} // namespace

// Pairs records with pins. The four steps on the pin must keep their order: Reset would wipe the
// later settings, and the importers fetch the calibration that the factory has just created.
void CGen2toGen3Importer::ImportInputRecords(const gen2::Bytes& records, std::int32_t recordBytes,
                                             std::int32_t firstEntry, std::int32_t count, std::int16_t hardwareType,
                                             PinMap& pins, RecordImporter importer,
                                             const std::vector<std::string>& lookupNames)
{
    if (importer == nullptr || recordBytes <= 0)
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        const gen2::Bytes record = records.Sub(i * recordBytes, recordBytes);
        // Channel 0 marks an unused record, whose pin is left as it was, without even a reset.
        if (record.size() < static_cast<std::size_t>(recordBytes) || record.Int16(0) == 0)
            continue;
        std::string name;
        if (!lookupNames.empty())
            name = static_cast<std::size_t>(i) < lookupNames.size() ? lookupNames[static_cast<std::size_t>(i)] : "";
        else
            name = HardwarePinName(hardwareType, firstEntry + i);
        const auto found = pins.find(name);
        // An empty name comes from an entry outside the pin list or a record beyond the lookup
        // names.
        if (name.empty() || found == pins.end() || found->second == nullptr)
            continue;
        IInputPin& pin = *found->second;
        pin.Reset();
        pin.SetChannelId(record.Int16(0));
        CCalibrationFactory::Instance()->CreateDefaultForPin(&pin);
        (this->*importer)(record, pin);
    }
}

void CGen2toGen3Importer::ImportAnalogInput(const gen2::Bytes& record, IInputPin& pin)
{
    // On a pin of another type the record's channel and the default calibration remain, but
    // nothing else is taken over. The other type tests work the same way.
    if (!pin.IsAnalog() && !pin.IsAnalogTemp())
        return;
    // Must precede the table import, because ThroughPullup reads the pull-up back from the pin.
    // Values below 100 ohms, such as 0, are raised to 100.
    pin.SetPullupResistance(std::max<double>(record.Int16(166), 100.0));
    const std::int16_t code = record.Int16(4);
    SetGen2Method(pin, code);
    ICalibration* calibration = pin.GetCalibration();
    if (calibration == nullptr)
        return;
    calibration->SetCustom(record.Int16(164) != 0);
    ImportCalibrationTable(code, record.Sub(6, gen2::kCalTableBytes), *calibration);
    if (auto* levels = As<ILevelsStyleCalibration>(calibration)) {
        // The switching levels are stored in thousandths: 2500 stands for 2.5 in the pin's
        // engineering unit. If a conversion fails, the calibration keeps the level it has.
        std::int32_t high = 0;
        std::int32_t low = 0;
        if (EngineeringToDevice(pin, record.Int16(160) * 0.001, high))
            levels->SetActiveLevel(high);
        if (EngineeringToDevice(pin, record.Int16(162) * 0.001, low))
            levels->SetInactiveLevel(low);
    }
    // Calibrations built from parameters are rebuilt from their values.
    if (auto* percent = As<IAvAnglePercentCalibration>(calibration))
        percent->SetClosedOpenValues(percent->GetClosedValue(), percent->GetOpenValue());
    if (auto* linear = As<IAvLinearAccCalibration>(calibration))
        linear->SetZeroAndScale(pin.GetMethod(), linear->GetZeroValue(), linear->GetScaleFactor());
    if (auto* onOff = As<IAvBoolCalibration>(calibration))
        onOff->SetLevels(onOff->GetInactiveLevel(), onOff->GetActiveLevel());
}

void CGen2toGen3Importer::ImportLambdaInput(const gen2::Bytes& record, IInputPin& pin)
{
    if (!pin.IsLambda())
        return;
    // Lambda records hold the method code at byte 8 and the table at byte 10, not at 4 and 6 as in
    // the analog, digital and speed records.
    const std::int16_t code = record.Int16(8);
    SetGen2Method(pin, code);
    if (ICalibration* calibration = pin.GetCalibration())
        ImportCalibrationTable(code, record.Sub(10, gen2::kCalTableBytes), *calibration);
}

void CGen2toGen3Importer::ImportSwitchInput(const gen2::Bytes& record, IInputPin& pin)
{
    if (pin.IsSwitch())
        ImportSwitchInputOnAnyPin(record, pin);
}

void CGen2toGen3Importer::ImportSwitchInputOnAnyPin(const gen2::Bytes& record, IInputPin& pin)
{
    pin.SetMethod(method::kLogic);
    ICalibration* calibration = pin.GetCalibration();
    if (auto* levels = As<ILevelsStyleCalibration>(calibration)) {
        // Any non-zero value means active high, giving active 1 and inactive 0; zero gives the
        // reverse.
        const bool activeHigh = record.Int16(6) != 0;
        levels->SetActiveLevel(activeHigh ? 1 : 0);
        levels->SetInactiveLevel(activeHigh ? 0 : 1);
    }
    if (auto* polarity = As<IDigBoolCalibration>(calibration))
        polarity->SetActiveHigh(polarity->IsActiveHigh());
}

void CGen2toGen3Importer::ImportDigitalInput(const gen2::Bytes& record, IInputPin& pin)
{
    if (!pin.IsDigital())
        return;
    // Integer division drops the remainder: a stored 25 gives a timeout of 2.
    pin.SetTimeout(record.Int16(170) / 10);
    const std::int16_t code = record.Int16(4);
    SetGen2Method(pin, code);
    ICalibration* calibration = pin.GetCalibration();
    if (calibration) {
        ImportCalibrationTable(code, record.Sub(6, gen2::kCalTableBytes), *calibration);
        calibration->SetCustom(record.Int16(164) != 0);
    }
    if (auto* rotation = As<IRotWheelStyleCalibration>(calibration)) {
        rotation->SetPulsesPerRev(record.Int16(160));
        // The tooth count is taken from byte 166 or, if that is zero, from byte 6, the first word
        // of the table block. With both zero the calibration keeps its own count. Word reads it as
        // unsigned, so counts above 32767 stay positive.
        if (record.Int16(166) != 0)
            rotation->SetSampleTeeth(record.Word(166));
        else if (record.Int16(6) != 0)
            rotation->SetSampleTeeth(record.Word(6));
    }
    SetLevelsFromPolarity(calibration, record.Int16(162));
    if (auto* wheel = As<IDigWheelCalibration>(calibration))
        wheel->SetCircumference(record.Int16(168));
    // A table that is not custom starts at the point 0/0 whatever the record held. The test relies
    // on the custom flag having been set above.
    if (auto* table = As<ICalTableStyleCalibration>(calibration); table && !table->IsCustom()) {
        table->SetDeviceValue(0, 0);
        table->SetChannelValue(0, 0);
    }
    // A digital record brings no ignition timing setting; only speed records do, at byte 242.
    pin.SetIgnitionTiming(false);
    // Comes after SetGen2Method, because the pin's method decides what the reference code means.
    ImportReferencePin(pin, record.Int16(172));
}

// Reads the same leading fields as a digital record, but the custom flag lies at 170 and the
// timeout, reference code and timing flag follow the trigger table at 238, 240 and 242.
void CGen2toGen3Importer::ImportSpeedInput(const gen2::Bytes& record, IInputPin& pin)
{
    if (!pin.IsSpeed())
        return;
    pin.SetTimeout(record.Int16(238) / 10);
    const std::int16_t code = record.Int16(4);
    SetGen2Method(pin, code);
    ICalibration* calibration = pin.GetCalibration();
    if (calibration) {
        ImportCalibrationTable(code, record.Sub(6, gen2::kCalTableBytes), *calibration);
        calibration->SetCustom(record.Int16(170) != 0);
    }
    if (auto* rotation = As<IRotWheelStyleCalibration>(calibration)) {
        rotation->SetPulsesPerRev(record.Int16(160));
        rotation->SetSampleTeeth(record.Word(166));
    }
    SetLevelsFromPolarity(calibration, record.Int16(162));
    if (auto* wheel = As<IDigWheelCalibration>(calibration))
        wheel->SetCircumference(record.Int16(168));
    if (auto* trigger = As<ISpeedCalibration>(calibration)) {
        // A non-zero flag selects the fixed Hall threshold and makes the sensor non-magnetic; with
        // zero, the trigger table is read instead.
        const bool fixedLevel = record.Int16(164) != 0;
        trigger->SetIsMagnetic(!fixedLevel);
        const int kind = pin.GetInputType();
        if (fixedLevel) {
            std::int32_t counts = 0;
            VoltsToThresholdCounts(kind, kFixedTriggerVolts, counts);
            trigger->SetHallThreshold(static_cast<std::int16_t>(counts));
        } else {
            // The gen-2 table holds up to 16 points; this generation keeps 8.
            const std::int32_t points = std::min<std::int32_t>(
                std::clamp<std::int32_t>(record.Int16(236), 0, kGen2TriggerPoints), kSpeedTriggerLevels);
            for (std::int32_t i = 0; i < points; ++i) {
                std::int32_t counts = 0;
                // Voltages are stored in thousandths. For i = 3 the voltage is at byte 178 and its
                // speed at byte 210.
                VoltsToThresholdCounts(kind, record.Int16(172 + 2 * i) * 0.001, counts);
                std::int32_t speed = 0;
                // Looks the speed up in the pin's own table, so the table import above must
                // already have run. A speed that cannot be converted becomes 0.
                if (!SpeedToDeviceValue(pin, record.Int16(204 + 2 * i), speed))
                    speed = 0;
                trigger->SetTriggerLevelThreshold(i, static_cast<std::int16_t>(counts));
                trigger->SetTriggerLevelSpeed(i, speed);
            }
            trigger->SetTriggerLevelCount(static_cast<std::int16_t>(points));
        }
    }
    pin.SetIgnitionTiming(record.Int16(242) != 0);
    ImportReferencePin(pin, record.Int16(240));
}

// Acts on two methods only. A pin measuring a phase value needs a reference: code 0 puts it on the
// waiting list, another code is mapped at once. A pin that is itself a phase reference adds its
// number to the candidates.
void CGen2toGen3Importer::ImportReferencePin(IInputPin& pin, std::int16_t code)
{
    const std::int16_t measured = pin.GetMethod();
    if (measured == method::kPhaseValue) {
        if (code == 0)
            m_pendingPins.push_back(&pin);
        else
            pin.SetPhaseReferencePin(m_importingExpander && m_traits.ExpanderReferencesZero ? 0
                                                                                          : MapGen2ReferencePin(code));
    } else if (measured == method::kPhaseReference) {
        m_pendingNumbers.push_back(pin.GetIndex());
    }
}

std::int16_t CGen2toGen3Importer::MapGen2ReferencePin(std::int16_t code) const
{
    // Codes outside 16 to 23 give 0; the test also keeps the array index within 0 to 7. With the
    // RQV3 traits, code 18 gives index 2 and pin 55.
    if (code < 16 || code > 23)
        return 0;
    return m_traits.ReferencePins[static_cast<std::size_t>(code - 16)];
}

void CGen2toGen3Importer::ApplyPendingReferencePins()
{
    // With no candidate or several the choice would be unclear, so the waiting pins keep the
    // reference they have.
    if (m_pendingNumbers.size() == 1) {
        for (IInputPin* pin : m_pendingPins)
            pin->SetPhaseReferencePin(static_cast<std::int16_t>(m_pendingNumbers.front()));
    }
    // Emptied in either case; otherwise pins of this device would be mixed with those of the next
    // one.
    m_pendingNumbers.clear();
    m_pendingPins.clear();
}

// Turns a second-generation point table into rows of device and channel values. The points pass
// through local lists first, and the calibration is written only after the conversion has
// succeeded, so a failure leaves its rows and name as they were.
void CGen2toGen3Importer::ImportCalibrationTable(std::int16_t methodCode, const gen2::Bytes& table,
                                                 ICalibration& calibration)
{
    auto* rows = InterfaceOf<ICalTableStyleCalibration>(&calibration);
    IInputPin* pin = calibration.GetInputPin();
    if (rows == nullptr || pin == nullptr)
        return;
    CHANNEL_LIST_ENTRY entry;
    const bool hasEntry = pin->GetChannelEntry(&entry);
    const std::int16_t channelExponent = hasEntry ? entry.DecimalExponent : 0;
    const DisplayUnits deviceUnits = GetFileMethodUnits(methodCode);

    // Works on a copy because the normalising step changes the table and the record must stay as
    // it is. The copy starts zeroed, so a shorter table reads as zero at its end.
    std::array<std::uint8_t, kGen2CalTableBytes> copy {};
    std::memcpy(copy.data(), table.data(), std::min(table.size(), copy.size()));
    NormaliseProportionalRotationTable(pin, copy);
    const gen2::Bytes block(copy);

    // Limits a damaged count to the points the block can hold; a negative count becomes 0 and
    // gives an empty table.
    const std::int32_t count = std::clamp<std::int32_t>(block.Int16(gen2::kCalPointCount), 0, gen2::kCalTablePoints);
    std::vector<CalPoint16> raw;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int16_t x = block.Int16(gen2::kCalDeviceValues + 2 * i);
        // Only the device column is changed, and before any scaling, as the helper works on whole
        // ohms.
        if (methodCode == kMethodResistanceCode)
            x = ThroughPullup(x, *pin);
        raw.emplace_back(x, block.Int16(gen2::kCalChannelValues + 2 * i));
    }
    std::vector<CalPoint> scaled;
    // The first call scales both columns. The second passes the negated channel exponent and 0 for
    // the device column, so the channel values return to their stored scale while the device
    // values stay in engineering units.
    ScaleIntCalPoints(raw, deviceUnits.GetDecimalExponent(), channelExponent, scaled);
    std::vector<CalPoint> points;
    ScaleRealCalPoints(scaled, 0, -channelExponent, points);
    // Limits the channel values to the 16-bit range and makes them whole numbers.
    for (CalPoint& point : points) {
        std::int16_t clamped = 0;
        DoubleToInt16Clamped(point.second, clamped);
        point.second = clamped;
    }
    if (ConvertCalPointsToDevice(points, pin).Failed)
        return;
    std::vector<std::int32_t> used;
    for (std::size_t j = 0; j < points.size(); ++j) {
        std::int32_t device = 0;
        EngineeringToDevice(*pin, points[j].first, device);
        // Device values must differ from row to row, but rounding can make neighbours equal. A
        // taken value is raised until it is free: 100, 100, 100 becomes 100, 101, 102.
        while (std::find(used.begin(), used.end(), device) != used.end())
            ++device;
        used.push_back(device);
        rows->SetDeviceValue(static_cast<int>(j), device);
        rows->SetChannelValue(static_cast<int>(j), static_cast<std::int32_t>(RoundToNearest(points[j].second)));
    }
    rows->SetRowCount(static_cast<std::int16_t>(count));
    // Reached only after a successful conversion, so the stored name always goes with the stored
    // points.
    calibration.SetName(block.Text(gen2::kCalName, gen2::kCalNameBytes));
}
