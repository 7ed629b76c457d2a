#pragma once

#include <cstdint>
#include <string>

class IDevicePin;
class IDiagnosticSink;
class IInputPin;

// "<pin> of <device>(<hardware>)", the way build messages name a pin.
std::string DescribeBuildPin(const IDevicePin& pin);

// The phase reference word of a phase value input's record: the reference
// pin's index when it is a phase reference input of the same device (or the
// pin's device cannot tell), else 0 after one error to the sink.
std::int16_t CheckPhaseReference(const IInputPin& pin, IDiagnosticSink* sink);
