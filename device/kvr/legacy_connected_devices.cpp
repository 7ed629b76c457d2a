/*
 * Rebuilds the connected devices of the older KVR format from little-endian blocks, each a chunk
 * header followed by a body whose size depends on the block kind and version.
 * ReadLegacyConnectedDevices takes the bus base ids and the device count from the leading block,
 * then calls ReadLegacyConnectedDevice for each device. That function has the factory make the
 * device, reads its pin blocks and then its speed blocks, and hands it to the root last. The pin
 * blocks must come first, because a speed block finds its pin through the calibration that the pin
 * carries by then.
 */
#include "device/kvr/legacy_connected_devices.h"

#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pin_calibration_check.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = TFileChunkHeader::kSize;
// Hardware type at 0, serial number at 2, CAN bus at 4, diagnostic channel at 6, the name from 8
// to 263, then the pin and speed block counts at 264 and 266.
constexpr std::size_t kDeviceBodySize = 268;
constexpr std::size_t kSpeedBodySize = 60;
constexpr std::size_t kNameSize = 256;
constexpr std::size_t kCalibrationTextSize = 256;
constexpr int kBusCount = 6;

using Bytes = std::span<const std::uint8_t>;

// Low byte first: the bytes 34 12 give 0x1234. The span does not check its index, so callers must
// pass a body long enough for the offset.
std::uint16_t U16(Bytes bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::int16_t I16(Bytes bytes, std::size_t offset)
{
    // Reinterprets the same 16 bits as signed, so FF FF reads as -1.
    return static_cast<std::int16_t>(U16(bytes, offset));
}

std::int32_t I32(Bytes bytes, std::size_t offset)
{
    // Starts with the highest byte, so the byte at offset ends up lowest. Building the value
    // unsigned keeps the shifts clear of the sign bit.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[offset + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(value);
}

double F64(Bytes bytes, std::size_t offset)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[offset + static_cast<std::size_t>(i)];
    // Copies the bit pattern instead of converting the integer; this relies on double being the
    // 8-byte IEEE format.
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Text up to its NUL, never beyond the field.
std::string FixedText(Bytes bytes, std::size_t offset, std::size_t size)
{
    // When the field holds no NUL, find returns its end and the text takes the full field size.
    const auto* first = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(first, std::find(first, first + size, '\0'));
}

// The first 7 bytes of the tag field against the expected tag and its NUL.
bool TagIs(const TFileChunkHeader& header, const char* expected)
{
    // Zero filling pads a short tag, so "GEXWFT" does not match a longer tag that merely begins
    // with it. An expected tag longer than the array is compared by its leading characters only.
    char wanted[TFileChunkHeader::kTagChars] = {};
    std::memcpy(wanted, expected, std::min(std::strlen(expected), sizeof wanted));
    return std::memcmp(header.Tag, wanted, sizeof wanted) == 0;
}

std::vector<std::uint8_t> ReadBody(std::istream& stream, std::size_t size)
{
    std::vector<std::uint8_t> body(size);
    ReadStreamBlock(stream, body.data(), body.size());
    return body;
}

// A count from the file must be one the rest of the stream can hold, each
// item taking at least itemSize bytes; streams that cannot tell their length
// fail at their end instead.
void CheckRoomFor(std::istream& stream, std::int64_t count, std::int64_t itemSize)
{
    // The pin and speed block counts are signed 16-bit values, so FF FF arrives here as -1. The
    // device count is unsigned and cannot be negative.
    if (count < 0)
        throw EFileFormat();
    if (count == 0)
        return;
    std::streambuf* buffer = stream.rdbuf();
    if (!buffer)
        return;
    const std::streampos here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1))
        return;
    const std::streampos end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    // Measuring the end moved the read position. It is put back before any result is judged, or
    // the next block would be read from the end of the stream.
    buffer->pubseekpos(here, std::ios_base::in);
    if (end == std::streampos(-1))
        return;
    // Counts have at most 16 bits, so the 64-bit product cannot overflow.
    if (count * itemSize > static_cast<std::int64_t>(end - here))
        throw EFileFormat();
}

std::int32_t RoundClamped(double value)
{
    // NaN fails every ordered comparison, so it would slip past both limits below and must be
    // caught first.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    // Only values inside the 32-bit range get here, which keeps the cast defined. Halves round
    // away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<std::int32_t>(std::lround(value));
}

// Devices are released through their own Destroy. With this deleter every early return while a
// device is being read gives it back.
struct DestroyDevice {
    void operator()(IQuarnDevice* device) const { device->Destroy(); }
};
using OwnedDevice = std::unique_ptr<IQuarnDevice, DestroyDevice>;

// An input-pin record brought to the newest layout (version 108).
struct PinRecord {
    std::uint16_t PinIndex = 0;
    std::uint16_t Method = 0;
    std::uint16_t Flag = 0;
    std::uint16_t SettingA = 0;
    std::int16_t ChannelId = 0;
    std::uint16_t FirstRotationSetting = 0;
    std::int32_t FirstLevel = 0;
    std::int32_t SecondLevel = 0;
    std::int32_t SettingB = 0;
    std::array<std::int32_t, kCalibrationTablePoints> Inputs {};
    std::array<std::int32_t, kCalibrationTablePoints> Outputs {};
    // Taken from the file unchecked, so it can exceed the table size; both users of it apply the
    // limit themselves.
    std::uint16_t PointCount = 0;
    std::uint16_t ChannelDefault = 0;
    std::uint16_t SettingD = 0;
    std::string CalibrationText;
    std::uint8_t CalibrationFlag = 0;
    double SettingE = 0.0;
    std::uint16_t SecondRotationSetting = 0;
    std::uint16_t FirstWheelSetting = 0;
    std::uint16_t SecondWheelSetting = 0;
    // Records before version 108 do not store this field. The default becomes -1 when it is
    // applied to the pin as a signed 16-bit value.
    std::uint16_t SettingF = 0xFFFF;
    std::uint8_t SettingG = 0;
};

// Expects a version from 104 to 108, which ReadPinBlock has checked. Versions 105, 106 and 107
// share 472 bytes, and 104 is the smallest, so it serves as the lower bound when room for pin
// blocks is checked.
std::size_t PinBodySize(std::int32_t version)
{
    if (version == 104)
        return 464;
    if (version == 108)
        return 480;
    return 472;
}

// Lets ReadPinBlock skip an unused record without parsing it. The offset must stay in step with
// ParsePinRecord.
std::int16_t StoredChannelId(Bytes body, std::int32_t version)
{
    return I16(body, version == 104 ? 6 : 8);
}

// The fields of a record of any version, at the place its version keeps them.
PinRecord ParsePinRecord(Bytes body, std::int32_t version)
{
    PinRecord record;
    record.PinIndex = U16(body, 0);
    record.Method = U16(body, 2);
    record.Flag = U16(body, 4);
    record.FirstLevel = I32(body, 12);
    record.SecondLevel = I32(body, 16);
    record.SettingB = I32(body, 20);
    // Inputs start at 24 and outputs at 108, 84 bytes apart, which is room for 21 values of 4
    // bytes. The fields from 12 to 195 have the same place in every version.
    for (int i = 0; i < kCalibrationTablePoints; ++i) {
        record.Inputs[static_cast<std::size_t>(i)] = I32(body, 24 + 4 * static_cast<std::size_t>(i));
        record.Outputs[static_cast<std::size_t>(i)] = I32(body, 108 + 4 * static_cast<std::size_t>(i));
    }
    record.PointCount = U16(body, 192);
    record.ChannelDefault = U16(body, 194);
    // Version 104 has no SettingA, so the channel id and the first rotation setting lie two bytes
    // earlier than in later versions. SettingE is a 16-bit integer here and is widened to double.
    // Fields this version lacks keep their defaults.
    if (version == 104) {
        record.ChannelId = I16(body, 6);
        record.FirstRotationSetting = U16(body, 8);
        record.CalibrationText = FixedText(body, 196, kCalibrationTextSize);
        record.CalibrationFlag = body[452];
        record.SettingE = I16(body, 454);
        record.SecondRotationSetting = U16(body, 456);
        record.FirstWheelSetting = U16(body, 458);
        record.SecondWheelSetting = U16(body, 460);
        return record;
    }
    record.SettingA = U16(body, 6);
    record.ChannelId = I16(body, 8);
    record.FirstRotationSetting = U16(body, 10);
    // From version 107 on, SettingD takes the two bytes at 196 and pushes the text to 198 and the
    // flag to 454. SettingE stays at 456 in both layouts.
    if (version <= 106) {
        record.CalibrationText = FixedText(body, 196, kCalibrationTextSize);
        record.CalibrationFlag = body[452];
    } else {
        record.SettingD = U16(body, 196);
        record.CalibrationText = FixedText(body, 198, kCalibrationTextSize);
        record.CalibrationFlag = body[454];
    }
    record.SettingE = F64(body, 456);
    record.SecondRotationSetting = U16(body, 464);
    record.FirstWheelSetting = U16(body, 466);
    record.SecondWheelSetting = U16(body, 468);
    if (version >= 108) {
        record.SettingF = U16(body, 470);
        record.SettingG = body[472];
    }
    return record;
}

// Timer clock of the pin group behind a hardware pin of the device; 0 when
// the pin or its group has none.
std::uint32_t TimerClockOfGroup(int pinGroupId)
{
    PinGroupTimerParameters parameters;
    return GetPinGroupTimerParameters(pinGroupId, parameters) ? parameters.TimerClock : 0;
}

int PinGroupOfHardwarePin(const IQuarnDevice& device, int pinIndex)
{
    const HardwareTypeInfo* info = device.GetHardwareInfo();
    // Follows the pin to its source and the source to its pin group. The index comes from the
    // file, so it is held to both the type's own pin count and kMaxHardwarePins; -1 means that no
    // group was found.
    if (!info || pinIndex < 0 || pinIndex >= std::min(info->PinCount, kMaxHardwarePins))
        return -1;
    const int source = info->Pins[static_cast<std::size_t>(pinIndex)].Source;
    if (source < 0 || source >= kMaxHardwareSources)
        return -1;
    return info->Sources[static_cast<std::size_t>(source)].PinGroupId;
}

// Records before version 106 held frequency and period table inputs in other
// units: scaled here by the timer clock of the pin's group.
void ConvertTimedInputs(PinRecord& record, const IQuarnDevice& device)
{
    constexpr std::uint16_t kFrequency = 4;
    constexpr std::uint16_t kPeriod = 5;
    // Other methods keep their inputs as stored, and so do their rows past the point count.
    if (record.Method != kFrequency && record.Method != kPeriod)
        return;
    PinGroupTimerParameters parameters;
    if (!GetPinGroupTimerParameters(PinGroupOfHardwarePin(device, record.PinIndex), parameters))
        return; // no clock to scale by: the stored values are the best there is
    const double clock = parameters.TimerClock;
    // The point count may be larger than the table. Rows behind the used ones are cleared, not
    // scaled.
    const std::size_t used = std::min<std::size_t>(record.PointCount, record.Inputs.size());
    for (std::size_t i = 0; i < record.Inputs.size(); ++i) {
        if (i >= used) {
            record.Inputs[i] = 0;
            continue;
        }
        const double input = record.Inputs[i];
        // A period is multiplied by the clock: 500 at a clock of 2000000 gives 500 * 0.000001 *
        // 2000000 = 1000. A frequency of 30 with reference 1000 and clock 500 gives 1000 / 500 *
        // 30 * 0.1 = 6. The cast to double prevents an integer division from dropping the
        // fraction.
        const double converted = record.Method == kFrequency
            ? static_cast<double>(parameters.Reference) / clock * input * 0.1
            : input * 0.000001 * clock;
        record.Inputs[i] = RoundClamped(converted);
    }
}

bool ApplyPinRecord(const PinRecord& record, IPinsManager& pins)
{
    // A used record for a pin the device lacks fails its block, and with it the whole device
    // group.
    IInputPin* pin = pins.GetInputPinByIndex(record.PinIndex);
    if (!pin)
        return false;
    pin->SetChannelId(record.ChannelId);
    pin->SetMethod(static_cast<std::int16_t>(record.Method));
    pin->SetFilterEnabled(record.Flag != 0);
    pin->SetRange(static_cast<std::int16_t>(record.SettingA));
    pin->SetTimeout(record.SettingB);
    pin->SetChannelDefault(static_cast<std::int16_t>(record.ChannelDefault));
    pin->SetCompensationChannel(static_cast<std::int16_t>(record.SettingD));
    pin->SetPullupResistance(record.SettingE);
    pin->SetPhaseReferencePin(static_cast<std::int16_t>(record.SettingF));
    pin->SetIgnitionTiming(record.SettingG != 0);
    // A missing calibration is created before the lookup below, so that the record's values
    // overwrite the defaults and not the other way round.
    if (!IsPinCalibrated(pin))
        CreateDefaultCalibrationForPin(*pin);
    ICalibration* calibration = pin->GetCalibration();
    // Without a calibration the pin settings made above stay, and the record still counts as read.
    if (!calibration)
        return true;
    calibration->SetName(record.CalibrationText);
    calibration->SetCustom(record.CalibrationFlag != 0);
    // Each style is asked for separately, as one calibration may offer several of them or none.
    // Record values for a style it does not offer are dropped.
    if (auto* wheel = InterfaceOf<IRotWheelStyleCalibration>(calibration)) {
        wheel->SetSampleTeeth(record.FirstRotationSetting);
        wheel->SetPulsesPerRev(static_cast<std::int16_t>(record.SecondRotationSetting));
    }
    if (auto* levels = InterfaceOf<ILevelsStyleCalibration>(calibration)) {
        levels->SetActiveLevel(record.FirstLevel);
        levels->SetInactiveLevel(record.SecondLevel);
    }
    if (auto* table = InterfaceOf<ICalTableStyleCalibration>(calibration)) {
        table->SetTable(record.Inputs, record.Outputs);
        // The limit is applied before narrowing: a stored 65535 becomes the table size, where a
        // plain cast would give -1.
        table->SetRowCount(static_cast<std::int16_t>(std::min<int>(record.PointCount, kCalibrationTablePoints)));
    }
    if (auto* wheel = InterfaceOf<IDigWheelCalibration>(calibration)) {
        wheel->SetCircumference(static_cast<std::int16_t>(record.FirstWheelSetting));
        wheel->SetCircumferenceUnit(static_cast<std::int16_t>(record.SecondWheelSetting));
    }
    return true;
}

// One "GEXDPIN" block; false for a wrong tag or version or a pin the device
// does not have.
bool ReadPinBlock(std::istream& stream, IQuarnDevice& device, IPinsManager* pins)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    if (!TagIs(header, "GEXDPIN") || header.Version < 104 || header.Version > 108)
        return false;
    // The body is read before the channel test, so the stream stands at the next header even when
    // the record is skipped.
    const std::vector<std::uint8_t> body = ReadBody(stream, PinBodySize(header.Version));
    // A channel id of 0 or less marks an unused pin. The block succeeds and the pin stays as the
    // factory made it, even if the device has no pins manager.
    if (StoredChannelId(body, header.Version) <= 0)
        return true;
    PinRecord record = ParsePinRecord(body, header.Version);
    // Concerns versions 104 and 105. The conversion needs the device, since the clock depends on
    // its hardware pins.
    if (header.Version < 106)
        ConvertTimedInputs(record, device);
    return pins && ApplyPinRecord(record, *pins);
}

// Both pointers are set or both are null, and neither is owned. The pin is kept because converting
// a version-101 block needs its input type.
struct SpeedInput {
    IInputPin* Pin = nullptr;
    ISpeedCalibration* Calibration = nullptr;
};

SpeedInput FindSpeedInput(IPinsManager* pins, int speedIndex)
{
    if (!pins)
        return {};
    std::vector<IInputPin*> inputs;
    pins->GetInputPins(inputs);
    for (IInputPin* pin : inputs) {
        auto* speed = InterfaceOf<ISpeedCalibration>(pin->GetCalibration());
        if (speed && speed->GetSpeedInputIndex() == speedIndex)
            return {pin, speed};
    }
    return {};
}

// One "GEXSPDIN" block; false for a wrong tag or version. A speed index that
// no pin reports changes nothing.
bool ReadSpeedBlock(std::istream& stream, IPinsManager* pins)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    if (!TagIs(header, "GEXSPDIN") || (header.Version != 101 && header.Version != 102))
        return false;
    const std::vector<std::uint8_t> body = ReadBody(stream, kSpeedBodySize);
    const SpeedInput found = FindSpeedInput(pins, U16(body, 0));
    // The body has been consumed by now, so an unmatched index does not disturb the blocks that
    // follow.
    if (!found.Calibration)
        return true;
    TriggerLevelSpeeds speeds {};
    for (std::size_t i = 0; i < speeds.size(); ++i)
        speeds[i] = I32(body, 8 + 4 * i);
    if (header.Version == 101) {
        // Microseconds then; timer ticks now.
        if (const std::uint32_t clock = TimerClockOfGroup(found.Pin->GetInputType())) {
            // With a clock of 4000000 a stored 250 becomes 250 * 0.000001 * 4000000 = 1000. A
            // clock of 0 skips this loop and leaves the values as read.
            for (std::int32_t& value : speeds)
                value = RoundClamped(value * 0.000001 * clock);
        }
    }
    TriggerLevelThresholds thresholds {};
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<std::int16_t>(U16(body, 40 + 2 * i));
    found.Calibration->SetHallThreshold(static_cast<std::int16_t>(U16(body, 2)));
    found.Calibration->SetIsMagnetic(I32(body, 4) != 0);
    found.Calibration->SetTriggerLevels(speeds, thresholds);
    found.Calibration->SetTriggerLevelCount(static_cast<std::int16_t>(U16(body, 56)));
    return true;
}

} // namespace

ISpeedCalibration* FindSpeedCalibrationByIndex(IPinsManager* pins, int speedIndex)
{
    return FindSpeedInput(pins, speedIndex).Calibration;
}

bool ReadLegacyConnectedDevice(ILegacyDeviceTarget& configuration, std::istream& stream)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    if (!TagIs(header, "GEXCONN") || header.Version != 101)
        return false;
    const std::vector<std::uint8_t> body = ReadBody(stream, kDeviceBodySize);
    IQuarnDevice* root = configuration.GetRootDevice();
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(root);
    // Tested before the device is created, since without a slave list nothing could take it over.
    if (!slaves)
        return false;
    OwnedDevice device(CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(I16(body, 0), root));
    if (!device)
        return false;
    // The serial number must be set before the name, because an empty stored name is replaced by
    // the hardware name and this number, as in "<hardware name> - 1234".
    device->SetSerialNumber(U16(body, 2));
    device->SetDiagnosticChannel(I16(body, 6));
    device->SetCanBus(U16(body, 4));
    std::string name = FixedText(body, 8, kNameSize);
    if (name.empty())
        name = device->GetHardwareName() + " - " + std::to_string(device->GetSerialNumber());
    device->SetName(name);
    // May be null. Then a used pin record fails the group, while unused records and speed blocks
    // pass without effect.
    IPinsManager* pins = InterfaceOf<IPinsManager>(device.get());

    const std::int16_t pinBlocks = I16(body, 264);
    const std::int16_t speedBlocks = I16(body, 266);
    // Each block states its own version only in its header, so the check assumes the smallest
    // body. It rejects impossible counts early but does not promise that larger blocks will fit.
    CheckRoomFor(stream, pinBlocks, static_cast<std::int64_t>(kHeaderSize + PinBodySize(104)));
    for (int i = 0; i < pinBlocks; ++i) {
        if (!ReadPinBlock(stream, *device, pins))
            return false;
    }
    // Done after the pin blocks are consumed, so that only the bytes really left for speed blocks
    // are counted.
    CheckRoomFor(stream, speedBlocks, static_cast<std::int64_t>(kHeaderSize + kSpeedBodySize));
    for (int i = 0; i < speedBlocks; ++i) {
        if (!ReadSpeedBlock(stream, pins))
            return false;
    }
    // Adding comes last, so a group that fails midway leaves no half-read device under the root.
    // Release follows the call, so the device still has an owner if AddSlave throws.
    slaves->AddSlave(device.get());
    device.release();
    return true;
}

bool ReadLegacyConnectedDevices(ILegacyDeviceTarget& configuration, std::istream& stream)
{
    TFileChunkHeader header;
    ReadChunkHeader(header, stream);
    if (!TagIs(header, "GEXWFT") || header.Version < 100 || header.Version > 103)
        return false;
    // Version 100 stores one id and the count, 101 and 102 store two ids and the count, and 103
    // stores six ids and the count, at 2 bytes each.
    const std::size_t size = header.Version == 100 ? 4 : header.Version == 103 ? 14 : 6;
    const std::vector<std::uint8_t> body = ReadBody(stream, size);
    std::array<std::uint16_t, kBusCount> busBaseIds {};
    std::uint16_t deviceCount = 0;
    if (header.Version == 100) {
        // The single id serves the first two buses with its low 5 bits cleared: 0x0655 becomes
        // 0x0640.
        busBaseIds[0] = busBaseIds[1] = static_cast<std::uint16_t>(U16(body, 0) & 0xFFE0);
        deviceCount = U16(body, 2);
    } else if (header.Version == 103) {
        for (std::size_t bus = 0; bus < busBaseIds.size(); ++bus)
            busBaseIds[bus] = U16(body, 2 * bus);
        deviceCount = U16(body, 12);
    } else {
        busBaseIds[0] = U16(body, 0);
        busBaseIds[1] = U16(body, 2);
        deviceCount = U16(body, 4);
    }
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(configuration.GetRootDevice());
    if (!slaves)
        return false;
    // Every bus is written, so those the version does not store get 0. An id with low bits set is
    // dropped, not rounded down: from version 101 on, 0x0655 gives 0 here.
    for (std::size_t bus = 0; bus < busBaseIds.size(); ++bus) {
        // A base id must leave the 5 bits of the ids above it free.
        const std::uint16_t id = (busBaseIds[bus] & 0x1F) != 0 ? 0 : busBaseIds[bus];
        slaves->SetBusBaseId(static_cast<std::uint16_t>(bus), static_cast<std::int16_t>(id));
    }
    // Counts only the device blocks themselves; their pin and speed blocks need room on top.
    CheckRoomFor(stream, deviceCount, static_cast<std::int64_t>(kHeaderSize + kDeviceBodySize));
    bool result = true;
    for (int i = 0; i < deviceCount && result; ++i)
        result = ReadLegacyConnectedDevice(configuration, stream);
    // Runs after the last device has joined the tree, and not at all when one of them failed.
    if (result && header.Version == 101)
        configuration.UpdateInputPinsFromImage();
    return result;
}
