#pragma once

#include "device/device_pin_base.h"

#include <cstdint>
#include <string>

struct HardwarePinInfo;
struct HardwareSourceInfo;

// An input pin: the measurement set-up of one hardware input, read from the
// device's hardware-type record by the pin's index. Owns its calibration.
class CInputPin : public CDevicePinBase, public IInputPin {
public:
    CInputPin();
    CInputPin(IQuarnDevice* device, std::uint16_t index);
    // Clones the calibration for the new pin.
    CInputPin(const CInputPin& other);
    CInputPin& operator=(const CInputPin&) = delete;
    ~CInputPin() override;

    // CPersistent
    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
    int GetVersion() override { return 3; }
    std::string GetClassName() const override { return "CInputPin"; }

    // IDevicePin
    void Destroy() override { delete this; }
    IDevicePin* Clone(IQuarnDevice* device) const override;
    // Against any input pin object, a speed pin included.
    bool IsEqual(const IDevicePin* other) const override;
    // From any input pin object; another kind of pin is ignored.
    void Assign(const IDevicePin* other) override;
    void Reset() override;
    std::string GetPinName() const override;
    bool IsConfigured() const override;
    bool IsValid() const override;
    bool Accept(CBaseGexnetVisitor& visitor) override;

    // IInputPin
    ICalibration* GetCalibration() const override { return m_calibration; }
    void SetCalibration(ICalibration* calibration) override;
    std::string GetConnectorPin() const override;
    int GetSourceChannel() const override;
    int GetInputType() const override;
    std::string GetSourceName() const override;
    void SetMethod(std::int16_t method) override { m_method = method; }
    std::int16_t GetMethod() const override { return m_method; }
    void SetFilterEnabled(bool enabled) override { m_filter = enabled ? 1 : 0; }
    bool GetFilterEnabled() const override { return m_filter != 0; }
    void SetChannelId(std::int16_t channelId) override;
    std::int16_t GetChannelId() const override { return m_channel; }
    void SetTimeout(std::int32_t timeout) override { m_timeout = timeout; }
    std::int32_t GetTimeout() const override { return m_timeout; }
    void SetVisible(bool visible) override;
    std::int16_t GetRange() const override { return m_range; }
    void SetRange(std::int16_t range) override { m_range = range; }
    void ResetCalibration() override;
    void SetChannelDefault(std::int16_t value) override { m_channelDefault = value; }
    std::int16_t GetChannelDefault() const override { return m_channelDefault; }
    void SetCompensationChannel(std::int16_t channelId) override { m_compensationChannel = channelId; }
    std::int16_t GetCompensationChannel() const override { return m_compensationChannel; }
    void SetPhaseReferencePin(std::int16_t pinIndex) override { m_phaseReferencePin = pinIndex; }
    std::int16_t GetPhaseReferencePin() const override { return m_phaseReferencePin; }
    void SetPullupResistance(double ohms) override { m_pullupResistance = ohms; }
    double GetPullupResistance() const override { return m_pullupResistance; }
    bool GetIgnitionTiming() const override { return m_ignitionTiming; }
    void SetIgnitionTiming(bool enabled) override { m_ignitionTiming = enabled; }
    bool GetChannelEntry(CHANNEL_LIST_ENTRY* entry) const override;
    int GetSampleRate() const override;
    bool IsAnalog() const override;
    bool IsDigital() const override;
    bool IsLambda() const override;
    bool IsAnalogTemp() const override;
    bool IsSwitch() const override;
    bool IsSpeed() const override { return false; }
    bool IsInternal() const override;
    bool IsVisibleAndExternal() const override;
    bool IsVisibleAndInternal() const override;
    bool IsCalibrated() const override;

protected:
    // Runs Reset, then copies the settings and a clone of the calibration.
    void CopySettings(const CInputPin& other);
    bool IsEqualSettings(const CInputPin& other) const;

private:
    void DestroyCalibration();
    // The pin's record, its source: null without a hardware record or when
    // the index lies outside the record's pins.
    const HardwarePinInfo* PinInfo() const;
    const HardwareSourceInfo* SourceInfo() const;

    ICalibration* m_calibration = nullptr; // owned
    std::int16_t m_method = 0;
    std::int16_t m_filter = 1;
    std::int16_t m_range = 0;
    std::int16_t m_channel = 0;
    std::int32_t m_timeout = 0;
    std::int16_t m_channelDefault = 0;
    std::int16_t m_compensationChannel = -1;
    std::int16_t m_phaseReferencePin = -1;
    double m_pullupResistance = 1000.0;
    bool m_ignitionTiming = false;
};
