/*
 * Translates between pin objects and the fixed-layout input pin and speed input records of a
 * device block. The Fill functions leave 32-bit fields unswapped, FinishDeviceBlockRecords then
 * exchanges their words once per block, and the Read functions undo that on a private copy before
 * setting anything. The channel, method and point counts that steer the swap are 16-bit fields and
 * read the same before and after it. Filling a pin needs the image's normal logging list in place,
 * because the sample divider is worked out from it.
 */
#include "config/image/input_pin_record.h"

#include "config/document/config_image.h"
#include "config/document/config_tables.h"
#include "config/image/device_word_order.h"
#include "config/image/image_build_layout.h"
#include "config/image/phase_reference_check.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"

#include <algorithm>
#include <array>

namespace ib = image_build;
using image_build::Put16;
using image_build::Put32;

namespace {

constexpr std::int32_t kMinimumLoggingRate = 50;
constexpr std::int16_t kLevelsMethod = 9;
constexpr std::int16_t kTableMethod = 10;
constexpr std::int16_t kPhaseValueMethod = 13;

bool IsDigitalInputType(int type)
{
    switch (type) {
    case 5: case 6: case 12: case 13: case 14: case 15: case 25: case 26: case 29: case 30:
        return true;
    default:
        return false;
    }
}

// A count from a record or a calibration may be negative or too large for its table; with room for
// 4, counts of -1, 3 and 9 give 0, 3 and 4.
std::int32_t Bounded(std::int32_t count, std::int32_t room) { return std::clamp<std::int32_t>(count, 0, room); }

// Table method parameter: the low word of the last table input, 0 without
// points.
std::int32_t LastTableInput(const ICalibration* calibration)
{
    const auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration);
    if (!table)
        return 0;
    const std::int32_t points = Bounded(table->GetRowCount(), ib::kPinTableMaxPoints);
    if (points == 0)
        return 0;
    std::array<std::int32_t, kCalibrationTablePoints> inputs {};
    std::array<std::int32_t, kCalibrationTablePoints> outputs {};
    table->GetTable(inputs, outputs);
    // This is the last point in the calibration's own order, since CopyCalibrationTable sorts a
    // separate copy. An input of -1 gives 65535 and 70000 gives 4464.
    return inputs[points - 1] & 0xFFFF;
}

std::int32_t PulsesPerRev(const ICalibration* calibration)
{
    const auto* wheel = InterfaceOf<IRotWheelStyleCalibration>(calibration);
    return wheel ? wheel->GetPulsesPerRev() : 0;
}

// Chooses by method what the parameter word of a digital pin means. ReadInputPinRecord and
// ParameterIsPulsesPerRev decode the same cases, so a change here has to be made there as well.
// Types 12 and 30 stay out of the levels case: with method 9 they store pulses per revolution, or
// 0 without a wheel calibration.
void FillDigitalParameter(std::uint8_t* record, const IInputPin& pin, IDiagnosticSink* sink)
{
    const ICalibration* calibration = pin.GetCalibration();
    const std::int16_t method = pin.GetMethod();
    const int type = pin.GetInputType();
    std::int32_t parameter = 0;
    if (method == kTableMethod) {
        parameter = LastTableInput(calibration);
    } else if (method == kPhaseValueMethod) {
        // This method uses the reference word and leaves the parameter 0. CheckPhaseReference
        // reports a wrong pin to the sink and gives 0 for it, while types 12 and 30 store their
        // compensation channel without that check.
        const std::int16_t reference = type == 12 || type == 30 ? pin.GetCompensationChannel()
                                                                : CheckPhaseReference(pin, sink);
        Put16(record, ib::kPinReference, reference);
    } else if (method == kLevelsMethod && type != 12 && type != 30) {
        const auto* levels = InterfaceOf<ILevelsStyleCalibration>(calibration);
        parameter = levels && levels->GetInactiveLevel() > 0 ? 1 : 0;
    } else {
        parameter = PulsesPerRev(calibration);
    }
    Put16(record, ib::kPinSampleBytes, 4);
    Put16(record, ib::kPinParameter, parameter);
}

void CopyCalibrationTable(std::uint8_t* record, const ICalTableStyleCalibration& table)
{
    std::array<std::int32_t, kCalibrationTablePoints> inputs {};
    std::array<std::int32_t, kCalibrationTablePoints> outputs {};
    table.GetTable(inputs, outputs);
    const std::int32_t points = Bounded(table.GetRowCount(), ib::kPinTableMaxPoints);
    // Only the used points are sorted; taking in the unused slots would mix their contents with
    // real inputs. Inputs 30, 10, 20 with a count of 3 are stored as 10, 20, 30, each output
    // moving along.
    SortTableByInput(inputs.data(), outputs.data(), points);
    for (std::int32_t i = 0; i < ib::kPinTableMaxPoints; ++i) {
        Put32(record, ib::kPinTableInputs + 4 * i, inputs[i]);
        Put32(record, ib::kPinTableOutputs + 4 * i, outputs[i]);
    }
    Put16(record, ib::kPinTablePoints, points);
}

} // namespace

std::int32_t GetChannelLoggingRate(const std::uint8_t* image, std::int16_t channelId)
{
    const std::int32_t count = Bounded(ReadImageInt16(image, ib::kNormalLogCount), ib::kNormalLogMaxEntries);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t entry = ib::kNormalLogEntries + i * ib::kNormalLogEntryBytes;
        if (ReadImageInt16(image, entry) != channelId)
            continue;
        const std::int32_t hz = GetLogRateHz(ReadImageInt16(image, entry + ib::kNormalLogRate));
        return hz > 0 ? hz : kMinimumLoggingRate;
    }
    return kMinimumLoggingRate;
}

bool IsBuildablePin(const IInputPin& pin) { return pin.GetChannelId() > 0 && pin.GetMethod() != 0; }

void FillInputPinRecord(std::uint8_t* record, const IInputPin& pin, const std::uint8_t* image,
                        IDiagnosticSink* sink)
{
    if (!IsBuildablePin(pin))
        return;
    const ICalibration* calibration = pin.GetCalibration();
    // A listed rate below 50 Hz is raised to 50, which also keeps the divisor in the next step
    // above zero.
    const std::int32_t rate = std::max(GetChannelLoggingRate(image, pin.GetChannelId()), kMinimumLoggingRate);
    const std::int32_t sampleRate = pin.GetSampleRate();
    // Integer division drops the remainder: 1000 samples logged at 50 give 20, and at 300 give 3.
    // A channel logged as fast as it is sampled, or faster, gets 1.
    Put16(record, ib::kPinDivider, rate < sampleRate ? sampleRate / rate : 1);

    if (IsDigitalInputType(pin.GetInputType())) {
        FillDigitalParameter(record, pin, sink);
    } else {
        Put16(record, ib::kPinSampleBytes, 2);
        Put16(record, ib::kPinParameter, pin.GetFilterEnabled() ? 1 : 0);
    }
    Put16(record, ib::kPinMethod, pin.GetMethod());
    Put16(record, ib::kPinRange, pin.GetRange());
    Put16(record, ib::kPinChannelId, pin.GetChannelId());
    if (const auto* levels = InterfaceOf<ILevelsStyleCalibration>(calibration)) {
        Put32(record, ib::kPinFirstLevel, levels->GetActiveLevel());
        Put32(record, ib::kPinSecondLevel, levels->GetInactiveLevel());
    }
    const std::int32_t timeout = pin.GetTimeout();
    // A timeout of 0 is replaced here, so ReadInputPinRecord later hands back the default and not
    // 0.
    Put32(record, ib::kPinTimeout, timeout == 0 ? ib::kDefaultTimeout : timeout);
    if (const auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration))
        CopyCalibrationTable(record, *table);
    Put32(record, ib::kPinChannelDefault, pin.GetChannelDefault());
    Put16(record, ib::kPinCompensation, pin.GetCompensationChannel());
}

void FillSpeedInputRecord(std::uint8_t* record, const ISpeedCalibration& calibration)
{
    // The threshold takes the first slot of the values table. No point count is written, so a
    // zeroed record keeps 0 points and SwapSpeedRecordWords has nothing to swap in it.
    if (!calibration.GetIsMagnetic()) {
        Put16(record, ib::kSpeedFixedFlag, ib::kSpeedFixedFlagValue);
        Put16(record, ib::kSpeedValues, calibration.GetHallThreshold());
        return;
    }
    TriggerLevelSpeeds inputs {};
    TriggerLevelThresholds values {};
    calibration.GetTriggerLevels(inputs, values);
    const std::int32_t points = Bounded(calibration.GetTriggerLevelCount(), ib::kSpeedMaxPoints);
    SortTableByInput(inputs.data(), values.data(), points);
    for (std::int32_t i = 0; i < ib::kSpeedMaxPoints; ++i) {
        Put32(record, ib::kSpeedInputs + 4 * i, inputs[i]);
        Put16(record, ib::kSpeedValues + 2 * i, values[i]);
    }
    Put16(record, ib::kSpeedPoints, points);
    Put16(record, ib::kSpeedFixedFlag, 0);
}

namespace {

// Exchanging the halves twice gives the value back, so one routine puts a
// record into the device's word order and takes it out again.
void SwapInputRecordWords(std::uint8_t* record)
{
    // Table words are swapped only up to the stored count, so slots past it stay unswapped in both
    // directions. The count must not change between the two swaps, or some points would come back
    // with their halves exchanged.
    if (ReadImageInt16(record, ib::kPinChannelId) > 0 && ReadImageInt16(record, ib::kPinMethod) != 0) {
        const std::int32_t points = Bounded(ReadImageInt16(record, ib::kPinTablePoints), ib::kPinTableMaxPoints);
        SwapDeviceWords(record + ib::kPinTableInputs, points);
        SwapDeviceWords(record + ib::kPinTableOutputs, points);
    }
    SwapDeviceWords(record + ib::kPinDeviceWords, ib::kPinDeviceWordCount);
}

void SwapSpeedRecordWords(std::uint8_t* record)
{
    SwapDeviceWords(record + ib::kSpeedInputs, Bounded(ReadImageInt16(record, ib::kSpeedPoints), ib::kSpeedMaxPoints));
}

std::int32_t Get32(const std::uint8_t* bytes, std::int32_t offset)
{
    return static_cast<std::int32_t>(ReadImageUInt32(bytes, offset));
}

// Where the digital parameter word holds the pulses per revolution.
bool ParameterIsPulsesPerRev(int type, std::int16_t method)
{
    // Mirrors the branches of FillDigitalParameter: method 9 gives true for type 12 and false for
    // type 5, and methods 10 and 13 give false for both.
    if (method == kTableMethod || method == kPhaseValueMethod)
        return false;
    return method != kLevelsMethod || type == 12 || type == 30;
}

// Hands over every slot, including those past the count, and then the bounded count. The points
// come back ascending by input, not in the order the calibration had before filling.
void ReadCalibrationTable(const std::uint8_t* record, ICalTableStyleCalibration& table)
{
    CalibrationTableValues inputs {};
    CalibrationTableValues outputs {};
    for (std::int32_t i = 0; i < ib::kPinTableMaxPoints; ++i) {
        inputs[static_cast<std::size_t>(i)] = Get32(record, ib::kPinTableInputs + 4 * i);
        outputs[static_cast<std::size_t>(i)] = Get32(record, ib::kPinTableOutputs + 4 * i);
    }
    table.SetTable(inputs, outputs);
    table.SetRowCount(static_cast<std::int16_t>(Bounded(ReadImageInt16(record, ib::kPinTablePoints), ib::kPinTableMaxPoints)));
}

} // namespace

bool ReadInputPinRecord(const std::uint8_t* stored, IInputPin& pin)
{
    std::array<std::uint8_t, ib::kInputRecordBytes> record {};
    std::copy_n(stored, record.size(), record.begin());
    const std::int16_t channel = ReadImageInt16(record.data(), ib::kPinChannelId);
    const std::int16_t method = ReadImageInt16(record.data(), ib::kPinMethod);
    if (channel <= 0 || method == 0)
        return false;
    SwapInputRecordWords(record.data());
    const std::uint8_t* r = record.data();

    pin.SetChannelId(channel);
    pin.SetMethod(method);
    pin.SetRange(ReadImageInt16(r, ib::kPinRange));
    pin.SetTimeout(Get32(r, ib::kPinTimeout));
    pin.SetChannelDefault(static_cast<std::int16_t>(Get32(r, ib::kPinChannelDefault)));
    pin.SetCompensationChannel(ReadImageInt16(r, ib::kPinCompensation));
    // The record does not hold the input type. It comes from the pin, which must already have the
    // right type for the parameter and reference words to be understood.
    const int type = pin.GetInputType();
    const bool digital = IsDigitalInputType(type);
    // For types 12 and 30 the reference word repeats the compensation channel, already set from
    // its own field, so only the other types take a phase reference pin from it.
    if (!digital)
        pin.SetFilterEnabled(ReadImageInt16(r, ib::kPinParameter) != 0);
    else if (method == kPhaseValueMethod && type != 12 && type != 30)
        pin.SetPhaseReferencePin(ReadImageInt16(r, ib::kPinReference));

    // Comes after SetMethod, because the calibration has to fit the new method, and before the
    // calibration is fetched, so that the table, levels and wheel values go into the one the pin
    // keeps.
    if (!IsPinCalibrated(&pin))
        CreateDefaultCalibrationForPin(pin);
    ICalibration* calibration = pin.GetCalibration();
    if (auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration))
        ReadCalibrationTable(r, *table);
    if (auto* levels = InterfaceOf<ILevelsStyleCalibration>(calibration)) {
        levels->SetActiveLevel(Get32(r, ib::kPinFirstLevel));
        levels->SetInactiveLevel(Get32(r, ib::kPinSecondLevel));
    }
    if (auto* wheel = InterfaceOf<IRotWheelStyleCalibration>(calibration); wheel && digital && ParameterIsPulsesPerRev(type, method))
        wheel->SetPulsesPerRev(ReadImageInt16(r, ib::kPinParameter));
    return true;
}

void ReadSpeedInputRecord(const std::uint8_t* stored, ISpeedCalibration& calibration)
{
    std::array<std::uint8_t, ib::kSpeedRecordBytes> record {};
    std::copy_n(stored, record.size(), record.begin());
    SwapSpeedRecordWords(record.data());
    const std::uint8_t* r = record.data();
    if (ReadImageInt16(r, ib::kSpeedFixedFlag) == ib::kSpeedFixedFlagValue) {
        calibration.SetIsMagnetic(false);
        calibration.SetHallThreshold(ReadImageInt16(r, ib::kSpeedValues));
        return;
    }
    TriggerLevelSpeeds inputs {};
    TriggerLevelThresholds values {};
    for (std::int32_t i = 0; i < ib::kSpeedMaxPoints; ++i) {
        inputs[static_cast<std::size_t>(i)] = Get32(r, ib::kSpeedInputs + 4 * i);
        values[static_cast<std::size_t>(i)] = ReadImageInt16(r, ib::kSpeedValues + 2 * i);
    }
    calibration.SetIsMagnetic(true);
    calibration.SetTriggerLevels(inputs, values);
    calibration.SetTriggerLevelCount(static_cast<std::int16_t>(Bounded(ReadImageInt16(r, ib::kSpeedPoints), ib::kSpeedMaxPoints)));
}

// Must run once per block, after the last record is filled: a second pass would undo the first.
// Unused records are visited too, and exchanging the halves of zeros changes nothing.
void FinishDeviceBlockRecords(std::uint8_t* block)
{
    for (std::int32_t i = 0; i < ib::kInputRecords; ++i)
        SwapInputRecordWords(block + ib::kInputRecordsOffset + i * ib::kInputRecordBytes);
    for (std::int32_t i = 0; i < ib::kSpeedRecords; ++i)
        SwapSpeedRecordWords(block + ib::kSpeedRecordsOffset + i * ib::kSpeedRecordBytes);
}
