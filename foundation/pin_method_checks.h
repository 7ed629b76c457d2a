#pragma once

#include "foundation/diagnostic_sink.h"

#include <cstdint>
#include <span>

// The fields of a pin record (220 bytes in the configuration image) that
// decide whether its measurement method suits the pin.
struct PinInputSetup {
    std::uint16_t SampleLength = 0; // bytes
    std::uint16_t Method = 0;
    std::int32_t Level1 = 0;
    std::int32_t Level2 = 0;
};

constexpr std::size_t kPinRecordSize = 220;

// Raises std::out_of_range for a record too short to hold the fields.
PinInputSetup ReadPinInputSetup(std::span<const std::uint8_t> pinRecord);

// Each answers 0 when the method fits the pin type, -1 otherwise, logging the
// reason at level 1 unless the refusal is a silent one.
int CheckAnalogMethod(const PinInputSetup& setup, IDiagnosticSink* sink);
int CheckLambdaMethod(const PinInputSetup& setup, IDiagnosticSink* sink);
int CheckAccelerationMethod(const PinInputSetup& setup, IDiagnosticSink* sink);
int CheckExpanderDigitalMethod(const PinInputSetup& setup, IDiagnosticSink* sink);
int CheckThermocoupleMethod(const PinInputSetup& setup, IDiagnosticSink* sink);
int CheckTimedMethod(const PinInputSetup& setup, IDiagnosticSink* sink);
int CheckDigitalMethod(const PinInputSetup& setup, IDiagnosticSink* sink);
int CheckSwitchMethod(const PinInputSetup& setup, IDiagnosticSink* sink);

using PinMethodCheck = int (*)(const PinInputSetup& setup, IDiagnosticSink* sink);
// The check for a pin type number (0 to 34); null for any other number.
PinMethodCheck SelectPinMethodCheck(int pinType);
