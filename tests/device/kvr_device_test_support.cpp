/*
 * Supplies the hooks, the recording calibrations and the lookups used by the KVR device tests. The
 * environment installs three hook functions on construction and removes them on destruction, with
 * the registry emptied both times. A live count, raised by constructors and lowered by the
 * destructor, lets it check at the end that each calibration made meanwhile was destroyed once.
 * Devices must therefore be gone before the environment is.
 */
#include "kvr_device_test_support.h"

#include "device/hardware_types.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pin_calibration_check.h"
#include "foundation/live_objects.h"
#include "foundation/stream_io.h"

#include <gtest/gtest.h>

namespace kvrdevtest {

namespace {

ICalibration* MakeCalibration(const std::string& className, const std::string& id)
{
    // Only the recording class can be read back; another name gives null.
    if (className != CRecordingCalibration::kClassName)
        return nullptr;
    auto* calibration = new CRecordingCalibration();
    calibration->SetId(id);
    return calibration;
}

bool HasCalibration(const IInputPin* pin)
{
    return pin->GetCalibration() != nullptr;
}

bool MakeDefaultCalibration(IInputPin& pin)
{
    // Stays -1 for a pin that is not a speed pin. Otherwise it counts the speed pins listed before
    // this one, so the third gets 2; the pin must have a device.
    int speedIndex = -1;
    if (pin.IsSpeed()) {
        speedIndex = 0;
        for (IInputPin* other : InputPinsOf(*pin.GetDevice())) {
            if (other == &pin)
                break;
            if (other->IsSpeed())
                ++speedIndex;
        }
    }
    if (speedIndex >= 0)
        pin.SetCalibration(new CRecordingSpeedCalibration(speedIndex));
    else
        pin.SetCalibration(new CRecordingCalibration());
    ++CKvrDeviceEnvironment::s_defaultsMade;
    return true;
}

} // namespace

// The virtual bases have to be named here, or they would be default-constructed. Of the recorded
// values only Stored is copied; the rest start at their defaults.
CRecordingCalibration::CRecordingCalibration(const CRecordingCalibration& other)
    : ICalibration(), CCalibrationBase(other), ICalTableStyleCalibration(), IRotWheelStyleCalibration(),
      ILevelsStyleCalibration(), CDigWheelCalibration(other), CLevelsStyleCalibrationBase(other),
      Stored(other.Stored)
{
    ++s_live;
}

CRecordingSpeedCalibration::CRecordingSpeedCalibration(const CRecordingSpeedCalibration& other)
    : ICalibration(), CCalibrationBase(other), ICalTableStyleCalibration(), IRotWheelStyleCalibration(),
      ILevelsStyleCalibration(), CRecordingCalibration(other), CSpeedStyleCalibrationBase(other),
      SpeedIndex(other.SpeedIndex)
{
}

void CRecordingCalibration::Load(std::istream& stream, int)
{
    ReadStreamInt(stream, Stored);
}

void CRecordingCalibration::Save(std::ostream& stream, int)
{
    WriteStreamInt(stream, Stored);
}

bool CRecordingCalibration::IsEqual(const ICalibration* other) const
{
    // A null or foreign calibration fails the cast and compares unequal.
    const auto* same = dynamic_cast<const CRecordingCalibration*>(other);
    return same && same->Stored == Stored;
}

// Keeps the count at the start, so the final check compares against it and not against zero.
CKvrDeviceEnvironment::CKvrDeviceEnvironment() : m_calibrations(CRecordingCalibration::s_live)
{
    SetCalibrationMaker(&MakeCalibration);
    SetPinCalibratedCheck(&HasCalibration);
    SetDefaultCalibrationMaker(&MakeDefaultCalibration);
    s_defaultsMade = 0;
    DisplayModuleMode = false;
    PersistentRegistry().Clear();
}

CKvrDeviceEnvironment::~CKvrDeviceEnvironment()
{
    SetCalibrationMaker(nullptr);
    SetPinCalibratedCheck(nullptr);
    SetDefaultCalibrationMaker(nullptr);
    PersistentRegistry().Clear();
    EXPECT_EQ(CRecordingCalibration::s_live, m_calibrations) << "calibrations leaked or destroyed twice";
}

CLegacyTarget::CLegacyTarget()
    : Root(CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateMainDevice(nullptr))
{
}

IPinsManager& PinsOf(IQuarnDevice& device)
{
    // The device must offer IPinsManager, as the result is dereferenced unchecked.
    return *InterfaceOf<IPinsManager>(&device);
}

std::vector<IInputPin*> InputPinsOf(IQuarnDevice& device)
{
    std::vector<IInputPin*> pins;
    PinsOf(device).GetInputPins(pins);
    return pins;
}

} // namespace kvrdevtest
