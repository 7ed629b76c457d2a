/*
 * Looks up a pin's phase reference as an input pin index on the same device and accepts it when
 * the pin found there has method 12. A good reference comes back unchanged; a bad one is reported
 * to the sink and replaced by 0.
 */
#include "config/image/phase_reference_check.h"

#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "foundation/diagnostic_sink.h"

namespace {

constexpr std::int16_t kPhaseReferenceMethod = 12;
constexpr int kErrorKind = 1;

std::string DescribeDevice(const IQuarnDevice* device)
{
    if (!device)
        return "()";
    return device->GetName() + "(" + device->GetHardwareName() + ")";
}

} // namespace

std::string DescribeBuildPin(const IDevicePin& pin) { return pin.GetPinName() + " of " + DescribeDevice(pin.GetDevice()); }

std::int16_t CheckPhaseReference(const IInputPin& pin, IDiagnosticSink* sink)
{
    const std::int16_t reference = pin.GetPhaseReferencePin();
    std::string text = DescribeBuildPin(pin);
    const std::string invalid = " has an invalid phase reference pin.\n ";
    bool valid = false;
    if (reference < 0) {
        text += invalid;
    } else {
        IPinsManager* pins = InterfaceOf<IPinsManager>(pin.GetDevice());
        // Without a pins manager there is nothing to compare with, so the reference is passed on
        // and no fault is reported.
        if (!pins)
            return reference;
        // An index past the last input pin gives null and so ends in the invalid message.
        IInputPin* referencePin = reference < pins->GetInputPinCount()
            ? pins->GetInputPinByIndex(static_cast<std::uint16_t>(reference))
            : nullptr;
        if (referencePin && referencePin->GetMethod() == kPhaseReferenceMethod)
            valid = true;
        else if (referencePin && (referencePin->IsDigital() || referencePin->IsSpeed()))
            text += " has " + DescribeBuildPin(*referencePin) +
                    " set as it's reference pin, which must specified with a Phase Reference as it's method.\n";
        else
            text += invalid;
    }
    if (valid)
        return reference;
    if (sink)
        sink->AddFeed(kErrorKind, text);
    // 0 can also be a valid index, so callers cannot tell a fault from the value alone.
    return 0;
}
