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
    pin.SetCalibration(new CRecordingCalibration(speedIndex));
    ++CKvrDeviceEnvironment::s_defaultsMade;
    return true;
}

} // namespace

CRecordingCalibration::CRecordingCalibration(const CRecordingCalibration& other)
    : ICalibration(), CCalibrationBase(other), ICalTableStyleCalibration(), IRotWheelStyleCalibration(),
      ILevelsStyleCalibration(), CDigWheelCalibration(other), CLevelsStyleCalibrationBase(other),
      CSpeedStyleCalibrationBase(other), OffersTable(other.OffersTable),
      OffersSpeed(other.OffersSpeed), Stored(other.Stored), SpeedIndex(other.SpeedIndex)
{
    ++s_live;
}

void CRecordingCalibration::Load(std::istream& stream, int)
{
    ReadStreamInt(stream, Stored);
}

void CRecordingCalibration::Save(std::ostream& stream, int)
{
    WriteStreamInt(stream, Stored);
}

void* CRecordingCalibration::QueryInterface(const Guid& iid)
{
    if (SameInterfaceId(iid, ICalibration::IID))
        return static_cast<ICalibration*>(this);
    if (OffersTable && SameInterfaceId(iid, ICalTableStyleCalibration::IID))
        return static_cast<ICalTableStyleCalibration*>(this);
    if (SameInterfaceId(iid, IDigWheelCalibration::IID))
        return static_cast<IDigWheelCalibration*>(this);
    if (SameInterfaceId(iid, ILevelsStyleCalibration::IID))
        return static_cast<ILevelsStyleCalibration*>(this);
    if (SameInterfaceId(iid, IRotWheelStyleCalibration::IID))
        return static_cast<IRotWheelStyleCalibration*>(this);
    if (OffersSpeed && SpeedIndex >= 0 && SameInterfaceId(iid, ISpeedCalibration::IID))
        return static_cast<ISpeedCalibration*>(this);
    return nullptr;
}

bool CRecordingCalibration::IsEqual(const ICalibration* other) const
{
    const auto* same = dynamic_cast<const CRecordingCalibration*>(other);
    return same && same->Stored == Stored;
}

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
    return *InterfaceOf<IPinsManager>(&device);
}

std::vector<IInputPin*> InputPinsOf(IQuarnDevice& device)
{
    std::vector<IInputPin*> pins;
    PinsOf(device).GetInputPins(pins);
    return pins;
}

} // namespace kvrdevtest
