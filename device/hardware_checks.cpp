#include "device/hardware_checks.h"

#include "device/hardware_types.h"
#include "foundation/pin_method_checks.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kLevelError = 1;
constexpr int kLevelProgress = 2;
constexpr int kNoMethod = 14;

const char* Text(const char* text)
{
    return text ? text : "";
}

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::int16_t ReadI16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(ReadU16(bytes, offset));
}

std::int32_t ReadI32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8)
        | (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    return static_cast<std::int32_t>(value);
}

// Index of the first entry that is not above the one before it (the first
// compared with the smallest int32), scanning count entries of at most max;
// -1 when they rise throughout.
int FirstNonRising(std::span<const std::uint8_t> bytes, std::size_t offset, int count, int max)
{
    std::int32_t previous = std::numeric_limits<std::int32_t>::min();
    const int scanned = std::min(count, max);
    for (int i = 0; i < scanned; ++i) {
        const std::int32_t value = ReadI32(bytes, offset + 4 * static_cast<std::size_t>(i));
        if (value <= previous)
            return i;
        previous = value;
    }
    return -1;
}

int PinGroupOf(const HardwareTypeInfo& info, int pin)
{
    const int source = info.Pins[pin].Source;
    if (source < 0 || source >= kMaxHardwareSources)
        return -1;
    return info.Sources[source].PinGroupId;
}

} // namespace

std::int32_t CheckHardwareDescription(const HardwareTypeInfo& record, IDiagnosticSink* sink)
{
    const char* name = Text(record.Name);
    LogDiagnostic(sink, kLevelProgress, "checking device %s", name);
    if (record.SourceCount > kMaxHardwareSources) {
        LogDiagnostic(sink, kLevelError, "Error: bad number of sources %d specified for %s .", record.SourceCount, name);
        return -1;
    }
    if (record.PinCount > kMaxHardwarePins) {
        LogDiagnostic(sink, kLevelError, "Error: bad number of pins %d specified for %s .", record.PinCount, name);
        return -1;
    }
    if (record.CanIdCount != 2 && record.CanIdCount != 4) {
        LogDiagnostic(sink, kLevelError, "Error: bad number of can ids %d specified for %s .", record.CanIdCount, name);
        return -1;
    }
    if (record.TickRate % 50 != 0) {
        LogDiagnostic(sink, kLevelError, "Error: bad tick rate %d specified for %s .", record.TickRate, name);
        return -1;
    }
    const int ticks = record.TickRate / 50;
    int pin = 0;
    int mux = 0;
    for (int k = 0; k < kMaxHardwareSources; ++k) {
        const HardwareSourceInfo& source = record.Sources[k];
        if (k >= record.SourceCount) {
            if (source.Count != 0) {
                LogDiagnostic(sink, kLevelError, "Error: src %d > num_src but is initialised!", k);
                return -1;
            }
            continue;
        }
        LogDiagnostic(sink, kLevelProgress, "checking source %s", Text(source.Name));
        int sourceTicks = ticks;
        if (source.TickDivider != 0) {
            if (ticks % source.TickDivider != 0) {
                LogDiagnostic(sink, kLevelError, "Error: src %d: bad ticks", k);
                return -1;
            }
            sourceTicks = ticks / source.TickDivider;
        }
        if (source.Multiplexed) {
            if (source.Start != mux) {
                LogDiagnostic(sink, kLevelError, "Error: src %d: mux_x %d != src_start %d", k, mux, source.Start);
                return -1;
            }
            for (int j = 0; j < source.Count; ++j) {
                if (mux >= kMaxHardwareMultiplexers) {
                    LogDiagnostic(sink, kLevelError, "Error:  src %d: bad num_mux %d", k, source.Count);
                    return -1;
                }
                const HardwareMuxInfo& multiplexer = record.Multiplexers[mux];
                LogDiagnostic(sink, kLevelProgress, "checking mux %s", Text(multiplexer.Name));
                // A multiplexer over no pins cannot share the source's rate out.
                if (multiplexer.PinCount == 0 || sourceTicks % multiplexer.PinCount != 0) {
                    LogDiagnostic(sink, kLevelError, "Error:  mux %d: bad ticks", mux);
                    return -1;
                }
                if (multiplexer.Source != k) {
                    LogDiagnostic(sink, kLevelError, "Error:  mux %d: bad src %d", mux, multiplexer.Source);
                    return -1;
                }
                if (multiplexer.FirstPin != pin) {
                    LogDiagnostic(sink, kLevelError, "Error:  mux %d: bad start %d", mux, multiplexer.FirstPin);
                    return -1;
                }
                for (int n = 0; n < multiplexer.PinCount; ++n) {
                    if (pin >= kMaxHardwarePins) {
                        LogDiagnostic(sink, kLevelError, "Error:  mux %d: bad num_pin %d", mux, multiplexer.PinCount);
                        return -1;
                    }
                    if (record.Pins[pin].Source != k) {
                        LogDiagnostic(sink, kLevelError, "Error:  pin %d: bad src %d", pin, multiplexer.Source);
                        return -1;
                    }
                    ++pin;
                }
                ++mux;
            }
        } else {
            if (source.Start != pin) {
                LogDiagnostic(sink, kLevelError, "Error:  src %d: bad start %d", k, source.Start);
                return -1;
            }
            for (int n = 0; n < source.Count; ++n) {
                if (pin > kMaxHardwarePins - 1) {
                    LogDiagnostic(sink, kLevelError, "Error:  src %d: bad num_pin", k);
                    return -1;
                }
                if (record.Pins[pin].Source != k) {
                    LogDiagnostic(sink, kLevelError, "Error: pin %d: bad src", pin);
                    return -1;
                }
                ++pin;
            }
        }
    }
    for (int unused = mux; unused < kMaxHardwareMultiplexers; ++unused) {
        if (record.Multiplexers[unused].PinCount != 0) {
            LogDiagnostic(sink, kLevelError, "Error: mux %d unused but is initialised!", unused);
            return -1;
        }
    }
    if (pin != record.PinCount) {
        LogDiagnostic(sink, kLevelError, "Error: number of pins should be %d for %s .", pin, name);
        return -1;
    }
    return 0;
}

std::int32_t CheckHardwareDescription(const HardwareTypeInfo& record)
{
    return CheckHardwareDescription(record, nullptr);
}

std::int32_t CheckPinConfiguration(std::span<const std::uint8_t> block, IDiagnosticSink* sink)
{
    if (block.size() < kDeviceBlockCheckedSize)
        throw std::invalid_argument("device block too short for its pin check");
    const std::uint16_t type = ReadU16(block, 4);
    const HardwareTypeInfo* info = GetHardwareInfo(static_cast<std::int16_t>(type));
    if (type >= kHardwareTypeCount || !info) {
        LogDiagnostic(sink, kLevelError, "Error:  bad hardware type %d", type);
        return -1;
    }
    if (CheckHardwareDescription(*info) != 0) {
        LogDiagnostic(sink, kLevelError, "Error:  problem with hardware type %d", type);
        return -1;
    }
    const int serial = ReadU16(block, 6);
    const int canId = ReadU16(block, 10);
    const int packetLength = ReadU16(block, 12);
    const int bus = ReadU16(block, 14);
    const char* hardwareName = GetHardwareTypeName(static_cast<std::int16_t>(type));
    const bool hasCanIdentity = serial != 0 || IsExpanderDeviceType(static_cast<std::int16_t>(type));
    if (hasCanIdentity)
        LogDiagnostic(sink, kLevelProgress, "%s #%d, can%d: 0x%.3x", hardwareName, serial, bus, canId);

    const int pinCount = std::clamp(info->PinCount, 0, kMaxHardwarePins);
    bool failed = false;
    int length = 0;
    int samples = 0;
    auto pinRecord = [&](int i) {
        return block.subspan(kDeviceBlockPinRecords + kDeviceBlockPinRecordSize * static_cast<std::size_t>(i),
                             kDeviceBlockPinRecordSize);
    };
    for (int i = 0; i < kMaxHardwarePins; ++i) {
        const std::span<const std::uint8_t> record = pinRecord(i);
        const int ticks = ReadU16(record, 0);
        const int sampleLength = ReadU16(record, 2);
        const int method = ReadU16(record, 4);
        const int phaseReference = ReadU16(record, 10);
        const int points = ReadI16(record, 180);
        const int channelId = ReadI16(record, 184);
        const int channelIndex = ReadU16(record, 186);
        const std::int32_t calibrationKind = ReadI32(record, 188);
        const std::int32_t level1 = ReadI32(record, 200);
        const std::int32_t level2 = ReadI32(record, 204);
        const int referenceChannel = ReadI16(record, 216);
        const int referenceIndex = ReadU16(record, 218);

        if (ticks == 0) {
            if (channelIndex != 0) {
                LogDiagnostic(sink, kLevelError, "Error: (pin%d) id %d assigned to unused pin", i, channelId);
                failed = true;
            }
            continue;
        }
        if (i >= pinCount) {
            LogDiagnostic(sink, kLevelError, "Error: (pin%d): is configured but only %d pins on device", i, pinCount);
            failed = true;
            continue;
        }
        const int rate = GetPinSampleRate(*info, i);
        const int perTick = rate / 50;
        const char* pinName = Text(info->Pins[i].Name);

        if ((method == 7 || method == 9) && ticks != perTick) {
            LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d : bad ticks %d.", pinName, hardwareName, serial, ticks);
            failed = true;
        }
        if (perTick % ticks != 0) {
            LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: bad ticks %d", pinName, hardwareName, serial, ticks);
            failed = true;
        }
        if (sampleLength == 2 || sampleLength == 4) {
            samples += perTick / ticks;
            length += (perTick / ticks) * sampleLength;
        } else {
            LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: bad length %d", pinName, hardwareName, serial,
                          sampleLength);
            failed = true;
        }
        if (channelId == 0) {
            LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: no channel assigned", pinName, hardwareName, serial);
            failed = true;
        }
        if (channelIndex == 0 && packetLength != 0) {
            LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: no channel index assigned", pinName, hardwareName,
                          serial);
            failed = true;
        }
        if (method == 8) {
            if (referenceChannel == 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: no ref channel index assigned", pinName,
                              hardwareName, serial);
                failed = true;
            }
            if (referenceIndex == 0 && packetLength != 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: no ref channel index assigned", pinName,
                              hardwareName, serial);
                failed = true;
            }
            if (calibrationKind != 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: thermocouple input must have table calibration",
                              pinName, hardwareName, serial);
                failed = true;
            }
        }
        if (method == 13) {
            if (phaseReference == 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: phase value input must have a phase reference pin",
                              pinName, hardwareName, serial);
                failed = true;
            } else if (phaseReference >= pinCount) {
                LogDiagnostic(sink, kLevelError,
                              "Error: %s of %s #%d: phase value input must be have a local phase reference pin only",
                              pinName, hardwareName, serial);
                failed = true;
            } else if (ReadU16(pinRecord(phaseReference), 4) != 12) {
                LogDiagnostic(sink, kLevelError,
                              "Error: %s of %s #%d: phase value input's phase reference pin must be configured with "
                              "Phase Reference method.",
                              pinName, hardwareName, serial);
                failed = true;
            }
        }
        const int group = PinGroupOf(*info, i);
        if (PinMethodCheck check = SelectPinMethodCheck(group)) {
            if (check(ReadPinInputSetup(record), sink) < 0) {
                LogDiagnostic(sink, kLevelError, "Error:  of %s #%d: see previous error", hardwareName, serial);
                failed = true;
            }
        } else {
            LogDiagnostic(sink, kLevelError, "unsupported pin type %d", group);
            failed = true;
        }
        if (method == 7) {
            if (points != 0 || calibrationKind != 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: unused cal has some data!", pinName, hardwareName,
                              serial);
                failed = true;
            }
        } else if (calibrationKind != 0) {
            if (points != 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: unused cal table has points!", pinName,
                              hardwareName, serial);
                failed = true;
            }
        } else if (method == 3 || method == 9) {
            if (level1 == level2) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: bad levels", pinName, hardwareName, serial);
                failed = true;
            }
        } else if (points < 2 || points > 172) {
            LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: table has bad num_points %d", pinName, hardwareName,
                          serial, points);
            failed = true;
        } else {
            constexpr int kRecordPoints = 21;
            const int input = FirstNonRising(record, 12, points, kRecordPoints);
            if (input >= 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s of %s #%d: calibration table inputs has a duplicate at index %d",
                              pinName, hardwareName, serial, input);
                failed = true;
            }
            if (method == 8) {
                const int output = FirstNonRising(record, 96, points, kRecordPoints);
                if (output >= 0) {
                    LogDiagnostic(sink, kLevelError,
                                  "Error: %s of %s #%d: calibration table output has a duplicate at index %d", pinName,
                                  hardwareName, serial, output);
                    failed = true;
                }
            }
        }
        LogDiagnostic(sink, kLevelProgress, "\tpin%d: \"%s\" len %d @ %d Hz", i, pinName, sampleLength, rate / ticks);
    }
    if (packetLength != 0 && packetLength != length) {
        LogDiagnostic(sink, kLevelError, "Error:  bad packet_len %d, expected %d", packetLength, length);
        return -1;
    }
    LogDiagnostic(sink, kLevelProgress, "packet_len %d", length);
    LogDiagnostic(sink, kLevelProgress, "packet_samples %d", samples);
    for (int i = 0; i < static_cast<int>(kDeviceBlockSpeedInputs); ++i) {
        const std::span<const std::uint8_t> record =
            block.subspan(kDeviceBlockSpeedRecords + kDeviceBlockSpeedRecordSize * static_cast<std::size_t>(i),
                          kDeviceBlockSpeedRecordSize);
        const int namedPin = info->PinCount - info->SpeedInputCount + i;
        const char* name = namedPin >= 0 && namedPin < pinCount ? Text(info->Pins[namedPin].Name) : "";
        const int points = ReadI16(record, 48);
        if (points == 0) {
            LogDiagnostic(sink, kLevelProgress, "spd(%d) fixed threshold %d", i, ReadI16(record, 32));
        } else if (points < 2 || points > 8) {
            LogDiagnostic(sink, kLevelError, "Error: %s(spd%d): speed table has incorrect number of points %d", name, i,
                          points);
            failed = true;
        } else {
            const int duplicate = FirstNonRising(record, 0, points, 8);
            if (duplicate >= 0) {
                LogDiagnostic(sink, kLevelError, "Error: %s(spd%d): speeed table input has duplicate value at index %d",
                              name, i, duplicate);
                failed = true;
            }
        }
    }
    if (failed)
        return -1;
    if (!hasCanIdentity && length != 0)
        return -1;
    return packetLength != 0 ? samples : length;
}

int PinTypeMeasurementKind(int pinGroupId, int index)
{
    static constexpr std::array<int, 3> kAnalog {1, 2, 6};
    static constexpr std::array<int, 4> kThermocouple {1, 2, 6, 8};
    static constexpr std::array<int, 2> kLambda {1, 2};
    static constexpr std::array<int, 1> kSwitch {3};
    static constexpr std::array<int, 1> kAcceleration {1};
    static constexpr std::array<int, 1> kExpanderDigital {4};
    static constexpr std::array<int, 6> kTimed {4, 5, 10, 11, 12, 13};
    std::span<const int> methods;
    switch (pinGroupId) {
    case 8: methods = kThermocouple; break;
    case 3: methods = kLambda; break;
    case 4: case 24: methods = kSwitch; break;
    case 16: methods = kAcceleration; break;
    case 29: methods = kExpanderDigital; break;
    case 5: case 6: case 12: case 13: case 14: case 15: case 25: case 26: case 30: methods = kTimed; break;
    default:
        if (pinGroupId >= 0 && pinGroupId <= 34)
            methods = kAnalog;
        break;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= methods.size())
        return kNoMethod;
    return methods[static_cast<std::size_t>(index)];
}

int CheckPinTypeGroup(int pinGroupId)
{
    switch (pinGroupId) {
    case 5: case 6: case 13: case 14: case 15: case 25: case 26: case 29:
        return 0;
    default:
        return -1;
    }
}

int PinTypeTimerScale(int pinGroupId)
{
    return pinGroupId == 29 ? 625 : 16;
}

int GetDefaultSpeedThreshold(std::int16_t hardwareType, double& value)
{
    switch (hardwareType) {
    case 0: case 1: case 2: case 7:
        value = 3.0;
        return 0;
    case 3: case 8: case 10:
        value = 1.5;
        return 0;
    default:
        value = 0.0;
        return -1;
    }
}
