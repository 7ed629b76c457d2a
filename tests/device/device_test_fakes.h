#pragma once

// Small pins, calibrations and output modes of the tests' own, so the device
// classes can be exercised on their own: each pin keeps one setting and an
// optional calibration (input) or mode (output), and reads and writes them in
// its archive body. Objects count themselves so leaks and double frees show.

#include "calibration/calibration_base.h"
#include "device/auxiliary_mode.h"
#include "device/calibration.h"
#include "device/device_pin.h"
#include "device/gexnet_visitor.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "foundation/live_objects.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace devicetest {

// Number of fakes alive now. The variable is inline, so the test sources that include this header
// share one count, and a test can compare the values before and after its work.
inline int g_liveFakes = 0;

// Ties the count to object lifetime. The copy constructor is written out because the implicit one
// would skip the increment while the destructor still decrements: one clone made and destroyed
// would leave the total at -1.
struct CCountedFake {
    CCountedFake() { ++g_liveFakes; }
    CCountedFake(const CCountedFake&) { ++g_liveFakes; }
    ~CCountedFake() { --g_liveFakes; }
};

// Calibration whose own state is one number, so a test can tell by Gain whether it was cloned or
// read back correctly.
class CFakeCalibration : public virtual CCalibrationBase, private CCountedFake {
public:
    explicit CFakeCalibration(std::int32_t gain = 0) : Gain(gain) {}
    // The most derived class builds the virtual base, so CCalibrationBase has to be named with
    // other here; left out, it would be default constructed instead of copied.
    CFakeCalibration(const CFakeCalibration& other)
        : ICalibration(), CCalibrationBase(other), CCountedFake(other), Gain(other.Gain)
    {
    }

    // The body is the gain alone and the version is ignored, so Load and Save have to change
    // together.
    void Load(std::istream& stream, int) override { ReadStreamInt(stream, Gain); }
    void Save(std::ostream& stream, int) override { WriteStreamInt(stream, Gain); }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CFakeCalibration"; }
    void Destroy() override { delete this; }
    ICalibration* Clone(IInputPin*) const override { return new CFakeCalibration(*this); }
    bool IsEqual(const ICalibration* other) const override
    {
        // The cast gives null for a null pointer and for another calibration type, so both compare
        // unequal.
        auto* same = dynamic_cast<const CFakeCalibration*>(other);
        return same && same->Gain == Gain;
    }
    std::string GetDescription() const override { return {}; }

    std::int32_t Gain = 0;
};

inline ICalibration* MakeFakeCalibration(const std::string& className, const std::string& id)
{
    // Knows one class name and answers null for others. A calibration it makes takes on the given
    // id in place of the one it was built with.
    if (className != "CFakeCalibration")
        return nullptr;
    auto* calibration = new CFakeCalibration();
    calibration->SetId(id);
    return calibration;
}

// Auxiliary mode without a body: Load and Save touch no bytes, so a saved mode carries nothing but
// what its record header holds.
class CFakeMode : public IAuxiliaryMode, private CCountedFake {
public:
    CFakeMode() = default;
    // Pin and Mode are not copied and take their initial values, so a clone starts with a null Pin
    // and Mode 1 even if the source was set to something else.
    CFakeMode(const CFakeMode& other) : IAuxiliaryMode(), CCountedFake(other) {}

    void Load(std::istream&, int) override {}
    void Save(std::ostream&, int) override {}
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CFakeMode"; }
    void Destroy() override { delete this; }
    IAuxiliaryMode* Clone(IOutputPin*) const override { return new CFakeMode(*this); }
    // Compares the type alone; two fake modes are equal even when their Mode numbers differ.
    bool IsEqual(const IAuxiliaryMode* other) const override { return dynamic_cast<const CFakeMode*>(other); }
    std::string GetDescription() const override { return "fake"; }
    void WriteOutputRecord(std::span<std::uint8_t, 40>) const override {}
    IOutputPin* GetOutputPin() const override { return Pin; }
    void SetOutputPin(IOutputPin* pin) override { Pin = pin; }
    std::int32_t GetMode() const override { return Mode; }
    void SetMode(std::int32_t mode) override { Mode = mode; }
    std::string GetModeName() const override { return "fake"; }

    IOutputPin* Pin = nullptr; // not owned
    std::int32_t Mode = 1;
};

// Common part of the fake pins: device, index, visibility, one setting.
template <class Interface>
class CFakePinBase : public Interface, protected CCountedFake {
public:
    IQuarnDevice* GetDevice() const override { return Device; }
    void SetDevice(IQuarnDevice* device) override { Device = device; }
    // Changes the flag and nothing else. CFakeInputPin::SetVisible is the call that also resets a
    // pin when hiding it.
    void SetIsVisible(bool visible) override { Visible = visible; }
    bool GetIsVisible() const override { return Visible; }
    std::uint16_t GetIndex() const override { return Index; }
    void Destroy() override { delete this; }

    // Not owned. A copied pin points at the source's device until SetDevice is called.
    IQuarnDevice* Device = nullptr;
    std::uint16_t Index = 0;
    bool Visible = true;
    std::int32_t Setting = 0;

protected:
    CFakePinBase() = default;
    // Copies the common fields only. What a pin owns is left to the derived copy constructors,
    // which have to clone it.
    CFakePinBase(const CFakePinBase& other)
        : IDevicePin(), Interface(), CCountedFake(other), Device(other.Device), Index(other.Index),
          Visible(other.Visible), Setting(other.Setting)
    {
    }

    void SaveCommon(std::ostream& stream)
    {
        // This record goes through the archive and the fields after it straight to the stream, so
        // both must lead to the same place or the body falls apart. LoadCommon reads in exactly
        // this order.
        SavePointer<IQuarnDevice>(CurrentArchive, Device);
        WriteStreamUShort(stream, Index);
        WriteStreamUByte(stream, Visible ? 1 : 0);
        WriteStreamInt(stream, Setting);
    }

    void LoadCommon(std::istream& stream)
    {
        // Reads the device as a reference, not as an owned object. It has to be in the registry
        // already, which is why SaveAndLoadBody registers the target before loading its body.
        Device = LoadReferencePointer<IQuarnDevice>(CurrentArchive);
        unsigned char visible = 0;
        ReadStreamUShort(stream, Index);
        // The flag is stored as one byte, 1 or 0, and read into a byte of its own; a nonzero value
        // counts as visible.
        ReadStreamUByte(stream, visible);
        Visible = visible != 0;
        ReadStreamInt(stream, Setting);
    }

    bool CommonEqual(const CFakePinBase& other) const
    {
        // Device is left out on purpose of comparing content: a pin cloned onto another device
        // still equals its source.
        return Index == other.Index && Visible == other.Visible && Setting == other.Setting;
    }
};

// Input pin that really keeps its channel, calibration, visibility and setting. Most other setters
// drop their argument and the matching getters return constants, for example GetTimeout gives 0
// after SetTimeout(50), so tests of those values need another pin class.
class CFakeInputPin : public CFakePinBase<IInputPin> {
public:
    CFakeInputPin() = default;
    CFakeInputPin(IQuarnDevice* device, std::uint16_t index, std::int32_t setting = 0)
    {
        Device = device;
        Index = index;
        Setting = setting;
    }
    CFakeInputPin(const CFakeInputPin& other) : IDevicePin(), CFakePinBase<IInputPin>(other)
    {
        // Clones instead of sharing the pointer, because both pins destroy their calibration and a
        // shared one would be freed twice.
        if (other.Calibration)
            Calibration = other.Calibration->Clone(this);
    }
    ~CFakeInputPin() override
    {
        if (Calibration)
            Calibration->Destroy();
    }

    void Load(std::istream& stream, int) override
    {
        // Follows the order of Save: common fields, calibration record, channel. Storing the
        // result through SetCalibration destroys a calibration the pin held before the load.
        LoadCommon(stream);
        SetCalibration(LoadOwnedPointer<ICalibration>(CurrentArchive));
        ReadStreamShort(stream, ChannelId);
    }
    void Save(std::ostream& stream, int) override
    {
        SaveCommon(stream);
        SavePointer<ICalibration>(CurrentArchive, Calibration);
        WriteStreamShort(stream, ChannelId);
    }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CFakeInputPin"; }

    IDevicePin* Clone(IQuarnDevice* device) const override
    {
        // The copy constructor took over the source's device, so the new owner has to be set
        // before the copy is handed out.
        auto* copy = new CFakeInputPin(*this);
        copy->SetDevice(device);
        return copy;
    }
    bool IsEqual(const IDevicePin* other) const override
    {
        auto* same = dynamic_cast<const CFakeInputPin*>(other);
        if (!same || !CommonEqual(*same) || same->ChannelId != ChannelId)
            return false;
        // At least one calibration is missing here: both missing is equal, one missing is not.
        // Past this check both pointers can be used.
        if (!Calibration || !same->Calibration)
            return !Calibration && !same->Calibration;
        return Calibration->IsEqual(same->Calibration);
    }
    void Assign(const IDevicePin*) override {}
    // Clears setting, channel and calibration but keeps device, index and visibility, so the pin
    // holds its place on the device.
    void Reset() override
    {
        Setting = 0;
        ChannelId = 0;
        SetCalibration(nullptr);
    }
    std::string GetPinName() const override
    {
        // The name comes from the device's hardware table. Without a device or table, with an
        // index past the end or with an unnamed entry the result is empty. For a table of 28 pins,
        // index 27 is the last one looked up.
        const HardwareTypeInfo* info = Device ? Device->GetHardwareInfo() : nullptr;
        if (!info || Index >= info->PinCount || !info->Pins[Index].Name)
            return std::string();
        return info->Pins[Index].Name;
    }
    // Channel 0 means no channel, so a calibration alone does not make the pin configured, nor
    // does a channel alone.
    bool IsConfigured() const override { return ChannelId != 0 && Calibration; }
    bool IsValid() const override { return true; }
    bool Accept(CBaseGexnetVisitor& visitor) override
    {
        // Leave is called even when Enter returned false, so a visitor sees matched pairs. The
        // calibration is visited only after Enter agreed, and its answer then becomes the result.
        bool result = visitor.EnterInputPin(*this);
        if (result && Calibration)
            result = Calibration->Accept(visitor);
        visitor.LeaveInputPin(*this);
        return result;
    }

    ICalibration* GetCalibration() const override { return Calibration; }
    void SetCalibration(ICalibration* calibration) override
    {
        // The pin takes over the calibration it is given. Passing the one it already holds must
        // not destroy it, hence the comparison; passing null destroys the old one and leaves none.
        if (Calibration && Calibration != calibration)
            Calibration->Destroy();
        Calibration = calibration;
    }
    std::string GetConnectorPin() const override { return std::string(); }
    int GetSourceChannel() const override { return -1; }
    int GetInputType() const override { return 0; }
    std::string GetSourceName() const override { return std::string(); }
    void SetMethod(std::int16_t) override {}
    std::int16_t GetMethod() const override { return 0; }
    void SetFilterEnabled(bool) override {}
    bool GetFilterEnabled() const override { return true; }
    void SetChannelId(std::int16_t channelId) override { ChannelId = channelId; }
    std::int16_t GetChannelId() const override { return ChannelId; }
    void SetTimeout(std::int32_t) override {}
    std::int32_t GetTimeout() const override { return 0; }
    void SetVisible(bool visible) override
    {
        // Hiding wipes the pin first: with setting 5 and channel 321, both become 0 and the
        // calibration is destroyed. Showing the pin again does not bring them back.
        if (!visible)
            Reset();
        Visible = visible;
    }
    std::int16_t GetRange() const override { return 0; }
    void SetRange(std::int16_t) override {}
    void ResetCalibration() override { SetCalibration(nullptr); }
    void SetChannelDefault(std::int16_t) override {}
    std::int16_t GetChannelDefault() const override { return 0; }
    void SetCompensationChannel(std::int16_t) override {}
    std::int16_t GetCompensationChannel() const override { return -1; }
    void SetPhaseReferencePin(std::int16_t) override {}
    std::int16_t GetPhaseReferencePin() const override { return -1; }
    void SetPullupResistance(double) override {}
    double GetPullupResistance() const override { return 1000.0; }
    bool GetIgnitionTiming() const override { return false; }
    void SetIgnitionTiming(bool) override {}
    bool GetChannelEntry(CHANNEL_LIST_ENTRY*) const override { return false; }
    int GetSampleRate() const override { return 0; }
    bool IsAnalog() const override { return false; }
    bool IsDigital() const override { return false; }
    bool IsLambda() const override { return false; }
    bool IsAnalogTemp() const override { return false; }
    bool IsSwitch() const override { return false; }
    bool IsSpeed() const override { return false; }
    bool IsInternal() const override { return false; }
    // Fake pins count as external, so visibility alone decides here and the internal counterpart
    // stays false.
    bool IsVisibleAndExternal() const override { return Visible; }
    bool IsVisibleAndInternal() const override { return false; }
    bool IsCalibrated() const override { return Calibration != nullptr; }

    ICalibration* Calibration = nullptr; // owned
    std::int16_t ChannelId = 0;
};

// Output pin that adds a mode to the common part. The mode is neither archived nor compared, so a
// newly made pin has none after loading and still equals a source that had one.
class CFakeOutputPin : public CFakePinBase<IOutputPin> {
public:
    CFakeOutputPin() = default;
    CFakeOutputPin(IQuarnDevice* device, std::uint16_t index, std::int32_t setting = 0)
    {
        Device = device;
        Index = index;
        Setting = setting;
    }
    CFakeOutputPin(const CFakeOutputPin& other) : IDevicePin(), CFakePinBase<IOutputPin>(other)
    {
        // The copy needs a mode of its own, since each pin destroys the one it holds.
        if (other.Mode)
            Mode = other.Mode->Clone(this);
    }
    ~CFakeOutputPin() override
    {
        if (Mode)
            Mode->Destroy();
    }

    void Load(std::istream& stream, int) override { LoadCommon(stream); }
    void Save(std::ostream& stream, int) override { SaveCommon(stream); }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CFakeOutputPin"; }

    IDevicePin* Clone(IQuarnDevice* device) const override
    {
        auto* copy = new CFakeOutputPin(*this);
        copy->SetDevice(device);
        return copy;
    }
    bool IsEqual(const IDevicePin* other) const override
    {
        auto* same = dynamic_cast<const CFakeOutputPin*>(other);
        return same && CommonEqual(*same);
    }
    void Assign(const IDevicePin*) override {}
    // Drops the mode but keeps the setting, unlike the input pin's Reset.
    void Reset() override { SetAuxiliaryMode(nullptr); }
    std::string GetPinName() const override { return std::string(); }
    bool IsConfigured() const override { return Mode != nullptr; }
    bool IsValid() const override { return true; }
    bool Accept(CBaseGexnetVisitor& visitor) override
    {
        // Same pairing as for input pins: Leave follows Enter whatever it returned, and the mode
        // is visited only if Enter agreed.
        bool result = visitor.EnterOutputPin(*this);
        if (result && Mode)
            result = Mode->Accept(visitor);
        visitor.LeaveOutputPin(*this);
        return result;
    }

    IAuxiliaryMode* GetAuxiliaryMode() const override { return Mode; }
    void SetAuxiliaryMode(IAuxiliaryMode* mode) override
    {
        // Same ownership rule as SetCalibration: the old mode is destroyed unless it is the one
        // being set.
        if (Mode && Mode != mode)
            Mode->Destroy();
        Mode = mode;
    }
    // Having a mode is what enabled means. SetEnabled does nothing, so a test enables a pin
    // through SetAuxiliaryMode or by writing Mode.
    bool IsEnabled() const override { return Mode != nullptr; }
    void SetEnabled(bool) override {}
    // Names count from 1, so index 0 gives Aux1.
    std::string GetName() const override { return "Aux" + std::to_string(Index + 1); }
    std::string GetEnabledText() const override { return Mode ? "Yes" : "No"; }
    std::string GetModeDescription() const override { return Mode ? Mode->GetDescription() : std::string(); }

    IAuxiliaryMode* Mode = nullptr; // owned
};

// Adds nothing to IDevicePin, so a search for the input or output interface fails on such a pin.
// The protected destructor keeps callers from deleting through this type; they go through Destroy.
class IOddPin : public virtual IDevicePin {
protected:
    ~IOddPin() override = default;
};

// A pin that answers neither pin interface.
class CFakeOddPin : public CFakePinBase<IOddPin> {
public:
    CFakeOddPin() = default;
    CFakeOddPin(const CFakeOddPin& other) : IDevicePin(), CFakePinBase<IOddPin>(other) {}
    // The body is the common part alone, which lets a saved list mix this pin with the other
    // kinds.
    void Load(std::istream& stream, int) override { LoadCommon(stream); }
    void Save(std::ostream& stream, int) override { SaveCommon(stream); }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CFakeOddPin"; }
    IDevicePin* Clone(IQuarnDevice*) const override { return new CFakeOddPin(*this); }
    // Compares the type only, so index, visibility and setting may differ.
    bool IsEqual(const IDevicePin* other) const override { return dynamic_cast<const CFakeOddPin*>(other); }
    void Assign(const IDevicePin*) override {}
    void Reset() override {}
    std::string GetPinName() const override { return std::string(); }
    bool IsConfigured() const override { return false; }
    bool IsValid() const override { return true; }
    bool Accept(CBaseGexnetVisitor&) override { return true; }
};

inline CFakeInputPin* AddInput(IPinsManager& manager, std::uint16_t index, std::int32_t setting = 0,
                               std::int32_t gain = -1)
{
    auto* pin = new CFakeInputPin(&manager, index, setting);
    // Zero is a real gain, so a negative number stands for no calibration. AddInput(m, 2) gives a
    // bare pin, and AddInput(m, 2, 0, 0) one with a calibration of gain 0.
    if (gain >= 0)
        pin->Calibration = new CFakeCalibration(gain);
    manager.AddPin(pin);
    return pin;
}

inline CFakeOutputPin* AddOutput(IPinsManager& manager, std::uint16_t index, bool withMode = false)
{
    auto* pin = new CFakeOutputPin(&manager, index);
    if (withMode)
        pin->Mode = new CFakeMode();
    manager.AddPin(pin);
    return pin;
}

// Registers the fake pins with the pins factory and installs the fake
// calibration maker, so archived fake pins can be loaded.
void InstallFakeFactories();

// Writes source's body in the given version as a tree save does, then reads
// it into target (a prototype clone given source's id), as a tree load does
// after creating the device by class name. The registry of live objects is
// emptied around both. Returns the bytes written.
std::string SaveAndLoadBody(IQuarnDevice& source, IQuarnDevice& target, int version = 2);

// Deletes through Destroy when the test ends.
struct DestroyDevice {
    void operator()(IQuarnDevice* device) const
    {
        // A unique_ptr skips its deleter when it holds null, so the check matters for direct calls
        // of the functor.
        if (device)
            device->Destroy();
    }
};

} // namespace devicetest
