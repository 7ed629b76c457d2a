#pragma once

#include "channels/chanx.h"
#include "device/gexnet_visitor.h"
#include "foundation/persistent.h"
#include "foundation/pointer_record.h"

#include <cstdint>
#include <span>
#include <string>

class IOutputPin;

// What the device model needs of an auxiliary output mode: the output setup's
// mode classes implement it. An output pin owns its mode; deleted only through
// Destroy.
class IAuxiliaryMode : public qrn::CPersistent<std::string> {
public:
    virtual void Destroy() = 0;
    // A copy of the same class with a new id, bound to pin.
    virtual IAuxiliaryMode* Clone(IOutputPin* pin) const = 0;
    virtual bool IsEqual(const IAuxiliaryMode* other) const = 0;
    // The text shown for the output's mode.
    virtual std::string GetDescription() const = 0;
    // Writes the mode's settings into the 40-byte output record of the
    // configuration image (the mode kind at offset 20).
    virtual void WriteOutputRecord(std::span<std::uint8_t, 40> record) const = 0;
    // The pin that owns the mode (not owned); null for a factory prototype.
    virtual IOutputPin* GetOutputPin() const = 0;
    virtual void SetOutputPin(IOutputPin* pin) = 0;
    // The kind of output function, 1 to 7 (0 is "Off", which has no mode).
    virtual std::int32_t GetMode() const = 0;
    virtual void SetMode(std::int32_t mode) = 0;
    virtual std::string GetModeName() const = 0;

    // EnterAuxiliaryMode, then LeaveAuxiliaryMode always; the enter's result.
    virtual bool Accept(CBaseGexnetVisitor& visitor)
    {
        const bool result = visitor.EnterAuxiliaryMode(*this);
        visitor.LeaveAuxiliaryMode(*this);
        return result;
    }

protected:
    explicit IAuxiliaryMode(const std::string& id = qrn::NewObjectId()) : qrn::CPersistent<std::string>(id) {}
    ~IAuxiliaryMode() override = default;
};

// The settings of a video synchronisation output, offered by its mode (found
// with InterfaceOf); the image builder copies them into the image's video
// sync record.
class IVideoSyncAuxiliaryMode {
public:
    virtual CHANX& GetSyncChannelRef() = 0;
    virtual CHANX GetSyncChannel() const = 0;
    virtual void SetSyncChannel(const CHANX& channel) = 0;
    virtual std::int16_t GetFrequency() const = 0;
    virtual void SetFrequency(std::int16_t frequency) = 0;
    virtual std::int16_t GetBaudDiv() const = 0;
    virtual void SetBaudDiv(std::int16_t baudDiv) = 0;
    virtual std::int16_t GetPeriod() const = 0;
    virtual void SetPeriod(std::int16_t period) = 0;

protected:
    ~IVideoSyncAuxiliaryMode() = default;
};

// Makes an output mode of the named class carrying id, or null for a class it
// does not know. The output setup installs its factory here; until then no
// output-mode record can be loaded.
using AuxiliaryModeMaker = IAuxiliaryMode* (*)(const std::string& className, const std::string& id);
void SetAuxiliaryModeMaker(AuxiliaryModeMaker maker);

template <>
struct qrn::CPersistenceTraits<IAuxiliaryMode> {
    using Product = IAuxiliaryMode;
    static std::string InterfaceName() { return "IAuxiliaryMode"; }
    // Raises Exception while no maker is installed.
    static Product* CreateByName(const std::string& className, const std::string& id);
    static void Destroy(Product* object) { object->Destroy(); }
};
