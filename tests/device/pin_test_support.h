#pragma once

// Calibrations, output modes and device aliases for the tests of the pins,
// the pins factory and the seekers.

#include "calibration/calibration_base.h"
#include "device/auxiliary_mode.h"
#include "device/calibration.h"
#include "device/concrete_devices.h"
#include "device/gexnet_visitor.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/pin_calibration_check.h"
#include "foundation/live_objects.h"
#include "foundation/stream_io.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pintest {

using Rqv3Main = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 3>;
using KvrMain = CConcreteQuarnDeviceImpl<CPinsManagerImpl<6, 1, 0>, CSlaveDevicesMgrImpl<6, 31>, 6>;
using Rqv3Display = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 0>, qrn::CNullTypeChild2, 3>;
using J444 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>;
using J412 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>;
using Hqv3 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, qrn::CNullTypeChild2, 8>;
using Nqv3 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, qrn::CNullTypeChild2, 10>;
using Rqv2 = CConcreteQuarnDeviceImpl<CPinsManagerImpl<0, 1, 1>, qrn::CNullTypeChild2, 0>;
using Zgex = CConcreteQuarnDeviceImpl<CPinsManagerImpl<7, 1, 0>, qrn::CNullTypeChild2, 7>;

struct DestroyDevice {
    void operator()(IQuarnDevice* device) const
    {
        if (device)
            device->Destroy();
    }
};
using DevicePtr = std::unique_ptr<IQuarnDevice, DestroyDevice>;

// A device of a configuration, with its default pins.
template <class Device>
DevicePtr MakeDevice(CDeviceConfig* config = nullptr, IQuarnDevice* parent = nullptr)
{
    return DevicePtr(new Device(config, parent));
}

// Adds a new device of that class below parent and returns it.
template <class Device>
IQuarnDevice* AddSlave(IQuarnDevice& parent)
{
    auto* slave = new Device(parent.GetConfig(), &parent);
    InterfaceOf<ISlaveDevicesMgr>(&parent)->AddSlave(slave);
    return slave;
}

IPinsManager& PinsOf(IQuarnDevice& device);
std::vector<IInputPin*> InputPinsOf(IQuarnDevice& device);
std::vector<IOutputPin*> OutputPinsOf(IQuarnDevice& device);

// A calibration with one setting and a usable flag; remembers its pin.
class CTestCalibration : public CCalibrationBase {
public:
    explicit CTestCalibration(std::int32_t value = 0, bool usable = true) : Value(value), Usable(usable)
    {
        ++s_live;
    }
    CTestCalibration(const CTestCalibration& other)
        : ICalibration(), CCalibrationBase(other), Value(other.Value), Usable(other.Usable)
    {
        ++s_live;
    }
    ~CTestCalibration() override { --s_live; }

    void Load(std::istream& stream, int) override
    {
        ReadStreamInt(stream, Value);
        unsigned char usable = 0;
        ReadStreamUByte(stream, usable);
        Usable = usable != 0;
    }
    void Save(std::ostream& stream, int) override
    {
        WriteStreamInt(stream, Value);
        WriteStreamUByte(stream, Usable ? 1 : 0);
    }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CTestCalibration"; }
    void Destroy() override { delete this; }
    ICalibration* Clone(IInputPin* pin) const override
    {
        auto* copy = new CTestCalibration(*this);
        copy->Pin = pin;
        return copy;
    }
    bool IsEqual(const ICalibration* other) const override
    {
        const auto* same = dynamic_cast<const CTestCalibration*>(other);
        return same && same->Value == Value && same->Usable == Usable;
    }
    std::string GetDescription() const override { return {}; }

    std::int32_t Value;
    bool Usable;
    IInputPin* Pin = nullptr; // not owned
    static inline int s_live = 0;
};

// An output mode with one setting; remembers its pin.
class CTestMode : public IAuxiliaryMode {
public:
    explicit CTestMode(std::int32_t value = 0) : Value(value) { ++s_live; }
    CTestMode(const CTestMode& other) : IAuxiliaryMode(), Value(other.Value) { ++s_live; }
    ~CTestMode() override { --s_live; }

    void Load(std::istream& stream, int) override { ReadStreamInt(stream, Value); }
    void Save(std::ostream& stream, int) override { WriteStreamInt(stream, Value); }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CTestMode"; }
    void Destroy() override { delete this; }
    IAuxiliaryMode* Clone(IOutputPin* pin) const override
    {
        auto* copy = new CTestMode(*this);
        copy->Pin = pin;
        return copy;
    }
    bool IsEqual(const IAuxiliaryMode* other) const override
    {
        const auto* same = dynamic_cast<const CTestMode*>(other);
        return same && same->Value == Value;
    }
    std::string GetDescription() const override { return "Mode " + std::to_string(Value); }
    void WriteOutputRecord(std::span<std::uint8_t, 40>) const override {}
    IOutputPin* GetOutputPin() const override { return Pin; }
    void SetOutputPin(IOutputPin* pin) override { Pin = pin; }
    std::int32_t GetMode() const override { return 1; }
    void SetMode(std::int32_t) override {}
    std::string GetModeName() const override { return "test"; }

    std::int32_t Value;
    IOutputPin* Pin = nullptr; // not owned
    static inline int s_live = 0;
};

// Installs the test calibration and mode makers and a calibration check that
// asks the test calibration's usable flag; clears the display-module mode and
// the registry of live objects. Undoes all of it, and checks that no
// calibration or mode leaked, when it goes.
class CPinTestEnvironment {
public:
    CPinTestEnvironment();
    ~CPinTestEnvironment();
    CPinTestEnvironment(const CPinTestEnvironment&) = delete;
    CPinTestEnvironment& operator=(const CPinTestEnvironment&) = delete;

private:
    int m_calibrations;
    int m_modes;
};

// Records the enter and leave calls a pin makes on a visitor; each enter
// answers what the test set, so a test can stop the walk at any level.
class CPinVisitRecorder : public CBaseGexnetVisitor {
public:
    bool EnterInputPin(IInputPin&) override { return Enter("enter pin", EnterPinResult); }
    void LeaveInputPin(IInputPin&) override { Events.push_back("leave pin"); }
    bool EnterOutputPin(IOutputPin&) override { return Enter("enter pin", EnterPinResult); }
    void LeaveOutputPin(IOutputPin&) override { Events.push_back("leave pin"); }
    bool EnterCalibration(ICalibration&) override { return Enter("enter calibration", EnterPartResult); }
    void LeaveCalibration(ICalibration&) override { Events.push_back("leave calibration"); }
    bool EnterAuxiliaryMode(IAuxiliaryMode&) override { return Enter("enter mode", EnterPartResult); }
    void LeaveAuxiliaryMode(IAuxiliaryMode&) override { Events.push_back("leave mode"); }

    std::vector<std::string> Events;
    bool EnterPinResult = true;
    // The answer for the pin's calibration or output mode.
    bool EnterPartResult = true;

private:
    bool Enter(const char* event, bool result)
    {
        Events.push_back(event);
        return result;
    }
};

} // namespace pintest
