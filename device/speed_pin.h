#pragma once

#include "device/input_pin.h"

// An input pin of a pulse (speed) input; the same settings as any input pin.
class CSpeedPin : public CInputPin {
public:
    CSpeedPin() = default;
    CSpeedPin(IQuarnDevice* device, std::uint16_t index) : CInputPin(device, index) {}
    CSpeedPin(const CSpeedPin& other) : IDevicePin(), CInputPin(other) {}

    std::string GetClassName() const override { return "CSpeedPin"; }
    IDevicePin* Clone(IQuarnDevice* device) const override;
    // Only against another speed pin.
    bool IsEqual(const IDevicePin* other) const override;
    bool IsSpeed() const override { return true; }
};
