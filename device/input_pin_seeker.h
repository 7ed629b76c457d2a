#pragma once

#include "device/base_seeker.h"
#include "device/gexnet_visitor.h"

#include <cstdint>

// Finds the first input pin, depth first with a device's own pins before its
// slaves, whose channel is the one looked for; run it with the root device's
// Accept. Pins are compared by channel alone.
class CInputPinByChanIdSeeker : public CBaseGexnetVisitor, public CBaseSeeker {
public:
    explicit CInputPinByChanIdSeeker(std::int16_t channelId) : m_channel(channelId) {}

    bool Found() const override { return m_pin != nullptr; }
    // The pin found (not owned), or null.
    IInputPin* GetPin() const { return m_pin; }

    // No further device is entered once a pin is found.
    bool EnterDevice(IQuarnDevice& device) override;
    bool EnterInputPin(IInputPin& pin) override;

private:
    IInputPin* m_pin = nullptr;
    std::int16_t m_channel;
};
