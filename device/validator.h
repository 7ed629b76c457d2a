#pragma once

#include "device/gexnet_visitor.h"

#include <memory>
#include <string>
#include <vector>

class CFeedbackCollector;
class IDevicePin;
class IInputPin;
class IQuarnDevice;

// "Oil Press of Logger(KVR)", as the validator names a pin.
std::string DescribeDevicePin(const IDevicePin& pin);
// The input pins of the tree that make a channel without a usable
// calibration, in the validator's order: inactive until calibrated, so the
// configuration does not generate their channels.
std::vector<IInputPin*> FindInactiveInputs(IQuarnDevice& root);

// Checks the input pins of a device tree for two faults: a pin that makes a
// channel without a usable calibration (a warning), and a phase value input
// whose phase reference pin is missing or not set up as a phase reference
// (an error). Run it with Accept over the root device, then read the
// collector's messages and the list of the pins it reported. It changes
// nothing in the tree; running it over a second tree adds to both results.
class CValidator : public CBaseGexnetVisitor {
public:
    CValidator();
    ~CValidator() override;
    CValidator(const CValidator&) = delete;
    CValidator& operator=(const CValidator&) = delete;

    // Always true: the walk goes on into the pin's calibration and onwards.
    bool EnterInputPin(IInputPin& pin) override;

    // Still owned by the validator.
    CFeedbackCollector* GetFeedbackCollector() const { return m_collector.get(); }
    // One entry per reported pin, each its description followed by ".\n".
    const std::vector<std::string>& GetFeedback() const { return m_feedback; }

    // Appends the pin's description to the message text and lists the whole
    // text so far as a reported pin.
    void DescribePin(const IDevicePin& pin, std::string& text);
    void ReportInvalidReference(const IDevicePin& pin, std::string& text, bool& reported);

private:
    std::unique_ptr<CFeedbackCollector> m_collector;
    std::vector<std::string> m_feedback;
};
