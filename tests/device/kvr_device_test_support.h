#pragma once

// Calibrations with the calibration model's extra interfaces, an environment
// that installs the calibration hooks the device model asks for, and a
// configuration stand-in for the legacy reader, for the tests of the KVR
// device kinds, the tree archive and the legacy reader.

#include "calibration/levels_calibrations.h"
#include "calibration/rot_wheel_calibrations.h"
#include "calibration/speed_calibrations.h"
#include "device/calibration.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/legacy_connected_devices.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvrdevtest {

struct DestroyDevice {
    void operator()(IQuarnDevice* device) const
    {
        if (device)
            device->Destroy();
    }
};
using DevicePtr = std::unique_ptr<IQuarnDevice, DestroyDevice>;

// A calibration offering every interface the legacy reader sets but the
// speed one, recording what was set. Its archive body is one int32.
class CRecordingCalibration : public CDigWheelCalibration, public CLevelsStyleCalibrationBase {
public:
    static constexpr const char* kClassName = "CRecordingCalibration";

    CRecordingCalibration() { ++s_live; }
    CRecordingCalibration(const CRecordingCalibration& other);
    ~CRecordingCalibration() override { --s_live; }

    void Load(std::istream& stream, int) override;
    void Save(std::ostream& stream, int) override;
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return kClassName; }
    ICalibration* Clone(IInputPin*) const override { return new CRecordingCalibration(*this); }
    bool IsEqual(const ICalibration* other) const override;
    void Reset() override { CDigWheelCalibration::Reset(); }

    void SetName(const std::string& text) override { Text = text; }
    void SetCustom(bool custom) override { Flag = custom ? 1 : 0; }
    void SetTable(const CalibrationTableValues& deviceValues, const CalibrationTableValues& engineeringValues) override
    {
        DeviceValues = deviceValues;
        EngineeringValues = engineeringValues;
    }
    void SetRowCount(std::int16_t rows) override { Rows = rows; }
    void SetCircumference(std::int16_t value) override { Wheel1 = value; }
    void SetCircumferenceUnit(std::int16_t value) override { Wheel2 = value; }
    void SetActiveLevel(std::int32_t level) override { Level1 = level; }
    void SetInactiveLevel(std::int32_t level) override { Level2 = level; }
    void SetSampleTeeth(std::uint16_t value) override { Rotation1 = value; }
    void SetPulsesPerRev(std::int16_t value) override { Rotation2 = value; }

    std::int32_t Stored = 0; // the archive body
    std::string Text;
    int Flag = -1;
    CalibrationTableValues DeviceValues {};
    CalibrationTableValues EngineeringValues {};
    int Rows = -1;
    int Wheel1 = -1, Wheel2 = -1, Rotation1 = -1, Rotation2 = -1;
    std::int32_t Level1 = -1, Level2 = -1;
    int Speed1 = -1, Speed2 = -1, Speed3 = -1;
    TriggerLevelSpeeds SpeedValues {};
    TriggerLevelThresholds SpeedThresholds {};

    static inline int s_live = 0;
};

// The recording calibration of a speed pin, which also offers the speed
// interface; speedIndex is its place among its device's speed pins.
class CRecordingSpeedCalibration final : public CRecordingCalibration, public CSpeedStyleCalibrationBase {
public:
    explicit CRecordingSpeedCalibration(int speedIndex) : SpeedIndex(speedIndex) {}
    CRecordingSpeedCalibration(const CRecordingSpeedCalibration& other);

    ICalibration* Clone(IInputPin*) const override { return new CRecordingSpeedCalibration(*this); }
    bool IsEqual(const ICalibration* other) const override { return CRecordingCalibration::IsEqual(other); }
    void Reset() override { CRecordingCalibration::Reset(); }

    std::int16_t GetSpeedInputIndex() const override { return static_cast<std::int16_t>(SpeedIndex); }
    void SetHallThreshold(std::int16_t value) override { Speed1 = value; }
    void SetIsMagnetic(bool magnetic) override { Speed2 = magnetic ? 1 : 0; }
    void SetTriggerLevels(const TriggerLevelSpeeds& speeds, const TriggerLevelThresholds& thresholds) override
    {
        SpeedValues = speeds;
        SpeedThresholds = thresholds;
    }
    void SetTriggerLevelCount(std::int16_t count) override { Speed3 = count; }

    int SpeedIndex;
};

// Installs a calibration maker for CRecordingCalibration records, a
// calibrated check (a pin is calibrated when it has a calibration) and a
// default-calibration maker that gives each speed pin its place among the
// device's speed pins; clears the registry of live objects. Undoes it all and
// checks that no calibration outlived its tree.
class CKvrDeviceEnvironment {
public:
    CKvrDeviceEnvironment();
    ~CKvrDeviceEnvironment();
    CKvrDeviceEnvironment(const CKvrDeviceEnvironment&) = delete;
    CKvrDeviceEnvironment& operator=(const CKvrDeviceEnvironment&) = delete;

    // Default calibrations made since the environment was set up.
    static inline int s_defaultsMade = 0;

private:
    int m_calibrations;
};

// A configuration for the legacy reader: a KVR main unit made by the KVR
// factory, and a count of the post-import updates.
class CLegacyTarget : public ILegacyDeviceTarget {
public:
    CLegacyTarget();
    IQuarnDevice* GetRootDevice() override { return Root.get(); }
    void UpdateInputPinsFromImage() override { ++Updates; }

    ISlaveDevicesMgr& Slaves() { return *InterfaceOf<ISlaveDevicesMgr>(Root.get()); }

    DevicePtr Root;
    int Updates = 0;
};

IPinsManager& PinsOf(IQuarnDevice& device);
std::vector<IInputPin*> InputPinsOf(IQuarnDevice& device);

} // namespace kvrdevtest
