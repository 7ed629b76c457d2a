#include "foundation/pin_method_checks.h"

#include <stdexcept>

namespace {

bool IsLogicLevel(std::int32_t level)
{
    return level == 0 || level == 1;
}

bool HasLogicLevels(const PinInputSetup& setup)
{
    return IsLogicLevel(setup.Level1) && IsLogicLevel(setup.Level2);
}

int RefuseMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    LogDiagnostic(sink, 1, "BUG: bad method %d", setup.Method);
    return -1;
}

int NeedTimedLength(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.SampleLength == 4)
        return 0;
    LogDiagnostic(sink, 1, "Error: bad length %d, must be 4", setup.SampleLength);
    return -1;
}

std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::int32_t ReadI32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[offset])
        | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8)
        | (static_cast<std::uint32_t>(bytes[offset + 2]) << 16)
        | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

} // namespace

PinInputSetup ReadPinInputSetup(std::span<const std::uint8_t> pinRecord)
{
    if (pinRecord.size() < 208)
        throw std::out_of_range("pin record too short for its input setup");
    PinInputSetup setup;
    setup.SampleLength = ReadU16(pinRecord, 2);
    setup.Method = ReadU16(pinRecord, 4);
    setup.Level1 = ReadI32(pinRecord, 200);
    setup.Level2 = ReadI32(pinRecord, 204);
    return setup;
}

int CheckAnalogMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.Method <= 3 || setup.Method == 6)
        return 0;
    return RefuseMethod(setup, sink);
}

int CheckLambdaMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.Method <= 2 || setup.Method == 7)
        return 0;
    return RefuseMethod(setup, sink);
}

int CheckAccelerationMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.Method <= 1)
        return 0;
    return RefuseMethod(setup, sink);
}

int CheckExpanderDigitalMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.Method == 0 || setup.Method == 4)
        return 0;
    return RefuseMethod(setup, sink);
}

int CheckThermocoupleMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.Method == 8)
        return 0;
    return CheckAnalogMethod(setup, sink);
}

int CheckTimedMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    switch (setup.Method) {
    case 0: case 4: case 5: case 10: case 11: case 12: case 13:
        return NeedTimedLength(setup, sink);
    case 3:
        return HasLogicLevels(setup) ? NeedTimedLength(setup, sink) : -1;
    default:
        LogDiagnostic(sink, 1, "Error: bad method %d", setup.Method);
        return -1;
    }
}

int CheckDigitalMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.Method == 9)
        return HasLogicLevels(setup) ? 0 : -1;
    return CheckTimedMethod(setup, sink);
}

int CheckSwitchMethod(const PinInputSetup& setup, IDiagnosticSink* sink)
{
    if (setup.Method != 3) {
        LogDiagnostic(sink, 1, "BUG: unsupported method %d", setup.Method);
        return -1;
    }
    if (!HasLogicLevels(setup))
        return -1;
    if (setup.SampleLength == 2)
        return 0;
    LogDiagnostic(sink, 1, "BUG: bad length %d, must be 2", setup.SampleLength);
    return -1;
}

PinMethodCheck SelectPinMethodCheck(int pinType)
{
    switch (pinType) {
    case 3: return CheckLambdaMethod;
    case 16: return CheckAccelerationMethod;
    case 29: return CheckExpanderDigitalMethod;
    case 8: return CheckThermocoupleMethod;
    case 12: case 30: return CheckTimedMethod;
    case 5: case 6: case 13: case 14: case 15: case 25: case 26: return CheckDigitalMethod;
    case 4: case 24: return CheckSwitchMethod;
    default:
        return pinType >= 0 && pinType <= 34 ? CheckAnalogMethod : nullptr;
    }
}
