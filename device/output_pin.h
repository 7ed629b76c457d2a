#pragma once

#include "device/device_pin_base.h"

#include <cstdint>
#include <string>

// An output of a device with its auxiliary output mode (owned) and whether
// the output is in use.
class COutputPin : public CDevicePinBase, public IOutputPin {
public:
    COutputPin() = default;
    COutputPin(IQuarnDevice* device, std::uint16_t index) : CDevicePinBase(device, index) {}
    // Clones the mode for the new pin.
    COutputPin(const COutputPin& other);
    COutputPin& operator=(const COutputPin&) = delete;
    ~COutputPin() override;

    // CPersistent
    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
    int GetVersion() override { return 3; }
    std::string GetClassName() const override { return "COutputPin"; }

    // IDevicePin
    void Destroy() override { delete this; }
    IDevicePin* Clone(IQuarnDevice* device) const override;
    bool IsEqual(const IDevicePin* other) const override;
    // From another output pin; any other pin is ignored.
    void Assign(const IDevicePin* other) override;
    void Reset() override;
    // The connector pin text of the output on the device's hardware.
    std::string GetPinName() const override;
    bool IsConfigured() const override { return m_mode != nullptr; }
    bool IsValid() const override { return !(m_enabled && !m_mode); }
    bool Accept(CBaseGexnetVisitor& visitor) override;

    // IOutputPin
    IAuxiliaryMode* GetAuxiliaryMode() const override { return m_mode; }
    void SetAuxiliaryMode(IAuxiliaryMode* mode) override;
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    // "Aux" and the output number from 1; on an expander prefixed by "Ex"
    // and the expander's ordinal: Ex2Aux3.
    std::string GetName() const override;
    std::string GetEnabledText() const override;
    std::string GetModeDescription() const override;

private:
    void DestroyMode();
    void CopySettings(const COutputPin& other);

    IAuxiliaryMode* m_mode = nullptr; // owned
    bool m_enabled = false;
};

// Outputs a device of the hardware type has: 4 for HQV3 (8) and NQV3 (10),
// 8 for every other type.
int GetOutputPinCount(std::int16_t type);
