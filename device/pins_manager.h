#pragma once

#include "device/quarn_device.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IDevicePin;
class IInputPin;
class IOutputPin;

// The pins side of a device: owns the device's pins (inputs, speed inputs,
// outputs) in one list. Shares the device's IQuarnDevice part.
class IPinsManager : public virtual IQuarnDevice {
public:
    // Whether the device type has input (output) pins at all.
    virtual bool HasInputPins() const = 0;
    virtual bool HasOutputPins() const = 0;
    virtual bool HasConfiguredInputPins() const = 0;
    virtual bool HasConfiguredOutputPins() const = 0;
    // The pin list itself.
    virtual std::vector<IDevicePin*>& GetPins() = 0;
    // First input pin in list order with this hardware pin index, or null.
    virtual IInputPin* GetInputPinByIndex(std::uint16_t index) = 0;
    // First input pin in list order producing this channel, or null.
    virtual IInputPin* GetInputPinByChannel(std::int16_t channelId) = 0;
    // Destroys every pin, then CreatePins; its result.
    virtual bool RecreatePins() = 0;
    // Adds the default pins of the hardware type through the pins factory.
    virtual bool CreatePins() = 0;
    // Each fills the vector (emptied first) in list order; true when not empty.
    virtual bool GetInputPins(std::vector<IInputPin*>& pins) = 0;
    virtual bool GetOutputPins(std::vector<IOutputPin*>& pins) = 0;
    virtual bool GetConfiguredInputPins(std::vector<IInputPin*>& pins) = 0;
    virtual bool GetConfiguredOutputPins(std::vector<IOutputPin*>& pins) = 0;
    // Input pins by hardware pin name; a name seen twice keeps its first pin.
    virtual bool GetInputPinsByName(std::map<std::string, IInputPin*>& pins) = 0;
    // Pin count of the hardware record when the type has inputs, else 0.
    virtual std::int16_t GetInputPinCount() const = 0;
    // Appends the pin; the manager owns it from now on.
    virtual void AddPin(IDevicePin* pin) = 0;

protected:
    ~IPinsManager() override = default;
};
