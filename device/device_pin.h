#pragma once

#include "foundation/persistent.h"
#include "foundation/pointer_record.h"

#include <cstdint>
#include <string>

class CBaseGexnetVisitor;
class IQuarnDevice;
class ICalibration;
class IAuxiliaryMode;
struct CHANNEL_LIST_ENTRY;

// One input or output of a device. Every pin is exactly one of IInputPin
// and IOutputPin. The device's pins manager owns it; the
// device pointer is a back-pointer. Deleted only through Destroy.
//
// Load, Save and GetVersion (inherited) read and write the pin body.
class IDevicePin : public qrn::CPersistent<std::string> {
public:
    virtual void Destroy() = 0;
    // A copy of the same class with a new id, belonging to device.
    virtual IDevicePin* Clone(IQuarnDevice* device) const = 0;
    virtual bool IsEqual(const IDevicePin* other) const = 0;
    virtual void Assign(const IDevicePin* other) = 0;
    // Settings back to their defaults; an input pin's calibration, an output
    // pin's mode destroyed.
    virtual void Reset() = 0;
    virtual IQuarnDevice* GetDevice() const = 0;
    virtual void SetDevice(IQuarnDevice* device) = 0;
    // Stores the flag only (IInputPin::SetVisible also resets when hiding).
    virtual void SetIsVisible(bool visible) = 0;
    virtual bool GetIsVisible() const = 0;
    // Input pins: position of the pin's record in the hardware pin table;
    // output pins: the output number.
    virtual std::uint16_t GetIndex() const = 0;
    // Input pins: the hardware pin name; output pins: the connector text.
    // Empty when the device has no hardware record.
    virtual std::string GetPinName() const = 0;
    // Input pins: a channel and a calibration; output pins: a mode.
    virtual bool IsConfigured() const = 0;
    virtual bool IsValid() const = 0;
    // Enter, the calibration or mode when the enter returned true, leave.
    virtual bool Accept(CBaseGexnetVisitor& visitor) = 0;

protected:
    explicit IDevicePin(const std::string& id = qrn::NewObjectId()) : qrn::CPersistent<std::string>(id) {}
    ~IDevicePin() override = default;
};

// The measurement set-up of one hardware input: the channel it produces, the
// measurement method, the calibration (owned) and its parameters.
class IInputPin : public virtual IDevicePin {
public:
    virtual ICalibration* GetCalibration() const = 0;
    // Destroys the current calibration; the pin owns the new one.
    virtual void SetCalibration(ICalibration* calibration) = 0;
    virtual std::string GetConnectorPin() const = 0;
    // Channel number within the input source; -1 without a hardware record.
    virtual int GetSourceChannel() const = 0;
    // Pin group id of the pin's input source; 0 without a hardware record.
    virtual int GetInputType() const = 0;
    virtual std::string GetSourceName() const = 0;
    virtual void SetMethod(std::int16_t method) = 0;
    virtual std::int16_t GetMethod() const = 0;
    virtual void SetFilterEnabled(bool enabled) = 0;
    virtual bool GetFilterEnabled() const = 0;
    // A different channel resets the pin first; the same one changes nothing.
    virtual void SetChannelId(std::int16_t channelId) = 0;
    // 0 when no channel is assigned.
    virtual std::int16_t GetChannelId() const = 0;
    virtual void SetTimeout(std::int32_t timeout) = 0;
    virtual std::int32_t GetTimeout() const = 0;
    // Hiding resets the pin (settings cleared, calibration destroyed) before
    // the flag is stored; showing only stores it.
    virtual void SetVisible(bool visible) = 0;
    virtual std::int16_t GetRange() const = 0;
    virtual void SetRange(std::int16_t range) = 0;
    virtual void ResetCalibration() = 0;
    virtual void SetChannelDefault(std::int16_t value) = 0;
    virtual std::int16_t GetChannelDefault() const = 0;
    virtual void SetCompensationChannel(std::int16_t channelId) = 0;
    virtual std::int16_t GetCompensationChannel() const = 0;
    virtual void SetPhaseReferencePin(std::int16_t pinIndex) = 0;
    virtual std::int16_t GetPhaseReferencePin() const = 0;
    virtual void SetPullupResistance(double ohms) = 0;
    virtual double GetPullupResistance() const = 0;
    virtual bool GetIgnitionTiming() const = 0;
    virtual void SetIgnitionTiming(bool enabled) = 0;
    // Copies the pin's channel entry from the configuration's channel list
    // when entry is not null; false without configuration or channel.
    virtual bool GetChannelEntry(CHANNEL_LIST_ENTRY* entry) const = 0;
    // Samples per second; 0 without a hardware record.
    virtual int GetSampleRate() const = 0;
    virtual bool IsAnalog() const = 0;
    virtual bool IsDigital() const = 0;
    virtual bool IsLambda() const = 0;
    virtual bool IsAnalogTemp() const = 0;
    virtual bool IsSwitch() const = 0;
    virtual bool IsSpeed() const = 0;
    virtual bool IsInternal() const = 0;
    virtual bool IsVisibleAndExternal() const = 0;
    virtual bool IsVisibleAndInternal() const = 0;
    // A measurement method, known units and a usable calibration.
    virtual bool IsCalibrated() const = 0;

protected:
    ~IInputPin() override = default;
};

// One output of a device with its auxiliary output mode (owned).
class IOutputPin : public virtual IDevicePin {
public:
    virtual IAuxiliaryMode* GetAuxiliaryMode() const = 0;
    // Destroys the current mode; the pin owns the new one.
    virtual void SetAuxiliaryMode(IAuxiliaryMode* mode) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetEnabledText() const = 0;
    virtual std::string GetModeDescription() const = 0;

protected:
    ~IOutputPin() override = default;
};

// Pins in archives are created by class name through the pins factory.
template <>
struct qrn::CPersistenceTraits<IDevicePin> {
    using Product = IDevicePin;
    static std::string InterfaceName() { return "IDevicePin"; }
    static Product* CreateByName(const std::string& className, const std::string& id);
    static void Destroy(Product* object) { object->Destroy(); }
};

template <>
struct qrn::CPersistenceTraits<IInputPin> {
    using Product = IDevicePin;
    static std::string InterfaceName() { return "IInputPin"; }
    static Product* CreateByName(const std::string& className, const std::string& id)
    {
        return qrn::CPersistenceTraits<IDevicePin>::CreateByName(className, id);
    }
    static void Destroy(Product* object) { object->Destroy(); }
};

template <>
struct qrn::CPersistenceTraits<IOutputPin> {
    using Product = IDevicePin;
    static std::string InterfaceName() { return "IOutputPin"; }
    static Product* CreateByName(const std::string& className, const std::string& id)
    {
        return qrn::CPersistenceTraits<IDevicePin>::CreateByName(className, id);
    }
    static void Destroy(Product* object) { object->Destroy(); }
};
