#pragma once

#include "device/device_pin.h"
#include "device/gexnet_visitor.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/pins_factory.h"
#include "device/pins_manager.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// The pins part of a device: owns the pins in one list. HwType is the
// hardware type whose table record gives the default pins and the pin count;
// HasInputs and HasOutputs say whether the type has input and output pins.
template <int HwType, int HasInputs, int HasOutputs>
class CPinsManagerImpl : public virtual IPinsManager {
public:
    static std::string ClassName()
    {
        return "CPinsManagerImpl<" + std::to_string(HwType) + "," + std::to_string(HasInputs) + ","
            + std::to_string(HasOutputs) + ">";
    }

    bool HasInputPins() const override { return HasInputs != 0; }
    bool HasOutputPins() const override { return HasOutputs != 0; }

    bool HasConfiguredInputPins() const override
    {
        std::vector<IInputPin*> pins;
        return const_cast<CPinsManagerImpl*>(this)->GetConfiguredInputPins(pins);
    }

    bool HasConfiguredOutputPins() const override
    {
        std::vector<IOutputPin*> pins;
        return const_cast<CPinsManagerImpl*>(this)->GetConfiguredOutputPins(pins);
    }

    std::vector<IDevicePin*>& GetPins() override { return m_pins; }

    IInputPin* GetInputPinByIndex(std::uint16_t index) override
    {
        for (IDevicePin* pin : m_pins) {
            IInputPin* input = InterfaceOf<IInputPin>(pin);
            if (input && input->GetIndex() == index)
                return input;
        }
        return nullptr;
    }

    IInputPin* GetInputPinByChannel(std::int16_t channelId) override
    {
        for (IDevicePin* pin : m_pins) {
            IInputPin* input = InterfaceOf<IInputPin>(pin);
            if (input && input->GetChannelId() == channelId)
                return input;
        }
        return nullptr;
    }

    bool RecreatePins() override
    {
        ClearPins();
        return CreatePins();
    }

    bool CreatePins() override
    {
        return CSingleton<CPinsFactory>::Instance()->CreatePins(this, static_cast<std::int16_t>(HwType));
    }

    bool GetInputPins(std::vector<IInputPin*>& pins) override { return Collect(pins, false); }
    bool GetOutputPins(std::vector<IOutputPin*>& pins) override { return Collect(pins, false); }
    bool GetConfiguredInputPins(std::vector<IInputPin*>& pins) override { return Collect(pins, true); }
    bool GetConfiguredOutputPins(std::vector<IOutputPin*>& pins) override { return Collect(pins, true); }

    bool GetInputPinsByName(std::map<std::string, IInputPin*>& pins) override
    {
        pins.clear();
        for (IDevicePin* pin : m_pins) {
            if (IInputPin* input = InterfaceOf<IInputPin>(pin))
                pins.emplace(input->GetPinName(), input);
        }
        return !pins.empty();
    }

    std::int16_t GetInputPinCount() const override
    {
        if (!HasInputs)
            return 0;
        const HardwareTypeInfo* info = ::GetHardwareInfo(static_cast<std::int16_t>(HwType));
        return info ? static_cast<std::int16_t>(info->PinCount) : 0;
    }

    void AddPin(IDevicePin* pin) override { m_pins.push_back(pin); }

    // Brings a loaded pin list into its canonical form: the input pins sorted
    // by pin index, then the output pins in their order; each input pin shown
    // or hidden (hiding resets it) as the hardware record of its own index
    // says. Entries that are neither input nor output pins are dropped.
    void NormalizePins()
    {
        if (!HasInputs)
            return;
        std::vector<IInputPin*> inputs;
        std::vector<IOutputPin*> outputs;
        std::vector<IDevicePin*> others;
        for (IDevicePin* pin : m_pins) {
            if (!pin)
                continue;
            if (IInputPin* input = InterfaceOf<IInputPin>(pin))
                inputs.push_back(input);
            else if (IOutputPin* output = InterfaceOf<IOutputPin>(pin))
                outputs.push_back(output);
            else
                others.push_back(pin);
        }
        std::stable_sort(inputs.begin(), inputs.end(), [](const IInputPin* a, const IInputPin* b) {
            return a->GetIndex() < b->GetIndex();
        });
        // The record is the pin's own: a list with a pin missing must not
        // shift the flags onto its neighbours. A pin whose index lies beyond
        // the table keeps its flag.
        if (const HardwareTypeInfo* info = ::GetHardwareInfo(static_cast<std::int16_t>(HwType))) {
            const int records = std::min(info->PinCount, kMaxHardwarePins);
            for (IInputPin* input : inputs) {
                const int index = input->GetIndex();
                if (index < records)
                    input->SetVisible(info->Pins[index].Hidden == 0);
            }
        }
        std::vector<IDevicePin*> pins;
        pins.reserve(inputs.size() + outputs.size());
        for (IInputPin* input : inputs)
            pins.push_back(input);
        for (IOutputPin* output : outputs)
            pins.push_back(output);
        m_pins.swap(pins);
        // Owned, and no longer listed: nobody else would free them.
        for (IDevicePin* other : others)
            other->Destroy();
    }

protected:
    CPinsManagerImpl() = default;

    // Clones every pin for the device being built.
    CPinsManagerImpl(const CPinsManagerImpl& other) : IQuarnDevice(), IPinsManager()
    {
        try {
            m_pins = other.ClonePins(static_cast<IQuarnDevice*>(this));
        } catch (...) {
            ClearPins();
            throw;
        }
    }

    CPinsManagerImpl& operator=(const CPinsManagerImpl&) = delete;

    ~CPinsManagerImpl() override { ClearPins(); }

    // Destroys the current pins, reads the pin list and normalises it.
    void LoadPins(std::istream& stream)
    {
        ClearPins();
        std::int32_t count = 0;
        ReadStreamInt(stream, count);
        if (count > 0)
            CheckRecordCount(stream, count);
        for (std::int32_t i = 0; i < count; ++i) {
            IDevicePin* pin = LoadOwnedPointer<IDevicePin>(CurrentArchive);
            m_pins.push_back(pin);
            // Whatever its record named, a pin belongs to the device holding it.
            if (pin)
                pin->SetDevice(static_cast<IQuarnDevice*>(this));
        }
        NormalizePins();
    }

    void SavePins(std::ostream& stream) const
    {
        WriteStreamInt(stream, static_cast<std::int32_t>(m_pins.size()));
        SavePointers<IDevicePin>(CurrentArchive, m_pins);
    }

    // Same length, and each pin equal to the pin at the same place.
    bool PinsEqual(const CPinsManagerImpl& other) const
    {
        if (m_pins.size() != other.m_pins.size())
            return false;
        for (std::size_t i = 0; i < m_pins.size(); ++i) {
            const IDevicePin* mine = m_pins[i];
            const IDevicePin* theirs = other.m_pins[i];
            if (mine == theirs)
                continue;
            if (!mine || !theirs || !mine->IsEqual(theirs))
                return false;
        }
        return true;
    }

    void AssignPins(const CPinsManagerImpl& other)
    {
        if (&other == this)
            return;
        std::vector<IDevicePin*> clones = other.ClonePins(static_cast<IQuarnDevice*>(this));
        ClearPins();
        m_pins = std::move(clones);
    }

    bool AcceptPins(CBaseGexnetVisitor& visitor)
    {
        for (IDevicePin* pin : m_pins) {
            if (pin && !pin->Accept(visitor))
                return false;
        }
        return true;
    }

    void ClearPins()
    {
        std::vector<IDevicePin*> pins;
        pins.swap(m_pins);
        for (IDevicePin* pin : pins) {
            if (pin)
                pin->Destroy();
        }
    }

private:
    template <class T>
    bool Collect(std::vector<T*>& result, bool configuredOnly)
    {
        result.clear();
        for (IDevicePin* pin : m_pins) {
            T* typed = InterfaceOf<T>(pin);
            if (typed && (!configuredOnly || typed->IsConfigured()))
                result.push_back(typed);
        }
        return !result.empty();
    }

    std::vector<IDevicePin*> ClonePins(IQuarnDevice* device) const
    {
        std::vector<IDevicePin*> clones;
        clones.reserve(m_pins.size());
        try {
            for (const IDevicePin* pin : m_pins) {
                if (pin)
                    clones.push_back(pin->Clone(device));
            }
        } catch (...) {
            for (IDevicePin* clone : clones)
                clone->Destroy();
            throw;
        }
        return clones;
    }

    std::vector<IDevicePin*> m_pins; // owned
};
