/*
 * Walks a device tree through visitor callbacks and turns faulty input pins into feedback. Each
 * pin gets at most one message, since the calibration warning is tested first and ends that pin's
 * check. A message is built in steps: the pin's description is appended and recorded in the
 * feedback list, the explanation follows, and the finished text goes to the collector. A separate
 * seeker gathers the pins themselves through the same calibration test, so the two results agree.
 */
#include "device/validator.h"

#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "foundation/feedback_collector.h"

#include <utility>

namespace {

constexpr std::int16_t kMethodPhaseReference = 12;
constexpr std::int16_t kMethodPhaseValue = 13;

constexpr int kWarning = 3;
constexpr int kError = 1;

// A channel without a usable calibration: the input stays inactive.
bool IsInactiveInput(const IInputPin& pin)
{
    // Channel id 0 counts as no channel, so such a pin gets no warning even when uncalibrated.
    return pin.GetChannelId() != 0 && !pin.IsCalibrated();
}

bool IsPulseInput(const IInputPin& pin)
{
    return pin.IsDigital() || pin.IsSpeed();
}

// The input pin that `index` names on the pin's own device; null when the
// device, its pins or that pin are missing, or the index is out of range.
IInputPin* ReferencePinOf(const IInputPin& pin, std::int16_t index)
{
    // Must come before the cast below, where -1 would become 65535.
    if (index < 0)
        return nullptr;
    IQuarnDevice* device = pin.GetDevice();
    auto* pins = device ? InterfaceOf<IPinsManager>(device) : nullptr;
    if (!pins || index >= pins->GetInputPinCount())
        return nullptr;
    return pins->GetInputPinByIndex(static_cast<std::uint16_t>(index));
}

} // namespace

// A pin without a device still gets a text.
std::string DescribeDevicePin(const IDevicePin& pin)
{
    const IQuarnDevice* device = pin.GetDevice();
    std::string text = pin.GetPinName() + " of ";
    if (device)
        text += device->GetName() + "(" + device->GetHardwareName() + ")";
    else
        text += "()";
    return text;
}

CValidator::CValidator() : m_collector(std::make_unique<CFeedbackCollectorImpl>()) {}

CValidator::~CValidator() = default;

void CValidator::DescribePin(const IDevicePin& pin, std::string& text)
{
    text += DescribeDevicePin(pin);
    // The entry is a copy taken now, so explanations appended to the text later stay out of the
    // list.
    m_feedback.push_back(text + ".\n");
}

void CValidator::ReportInvalidReference(const IDevicePin& pin, std::string& text, bool& reported)
{
    DescribePin(pin, text);
    reported = true;
    text += " has an invalid phase reference pin. ";
}

bool CValidator::EnterInputPin(IInputPin& pin)
{
    if (IsInactiveInput(pin)) {
        std::string text;
        DescribePin(pin, text);
        text += " has no calibration or an invalid calibration. This input will be inactive until a valid "
                "calibration is assigned.";
        m_collector->AddFeed(kWarning, text);
        return true;
    }
    // Only a digital or speed pin using method 13 depends on a second pin.
    if (!IsPulseInput(pin) || pin.GetMethod() != kMethodPhaseValue)
        return true;

    std::string text;
    bool reported = false;
    IInputPin* reference = ReferencePinOf(pin, pin.GetPhaseReferencePin());
    if (!reference) {
        ReportInvalidReference(pin, text, reported);
    } else if (reference->GetMethod() != kMethodPhaseReference) {
        // A pulse input with the wrong method is named in the message; any other kind of pin
        // counts as an invalid reference.
        if (IsPulseInput(*reference)) {
            reported = true;
            DescribePin(pin, text);
            text += " has " + DescribeDevicePin(*reference)
                + " set as it's reference pin, which must specified with a Phase Reference as it's method.";
        } else {
            ReportInvalidReference(pin, text, reported);
        }
    }
    if (reported)
        m_collector->AddFeed(kError, text);
    return true;
}

namespace {

// The pins the validator warns about: a channel without a usable calibration.
class InactiveInputsSeeker : public CBaseGexnetVisitor {
public:
    bool EnterInputPin(IInputPin& pin) override
    {
        if (IsInactiveInput(pin))
            pins.push_back(&pin);
        return true;
    }
    std::vector<IInputPin*> pins;
};

} // namespace

std::vector<IInputPin*> FindInactiveInputs(IQuarnDevice& root)
{
    InactiveInputsSeeker seeker;
    root.Accept(seeker);
    // A member of a local object is not moved implicitly; without the move the vector would be
    // copied.
    return std::move(seeker.pins);
}
