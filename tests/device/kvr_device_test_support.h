#pragma once

// Calibrations with the calibration model's extra interfaces, an environment
// that installs the calibration hooks the device model asks for, and a
// configuration stand-in for the legacy reader, for the tests of the KVR
// device kinds, the tree archive and the legacy reader.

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

// A calibration offering every interface the legacy reader sets, recording
// what was set. Its archive body is one int32.
class CRecordingCalibration : public ICalibration,
                              public ICalTableStyleCalibration,
                              public IDigWheelCalibration,
                              public ILevelsStyleCalibration,
                              public IRotWheelStyleCalibration,
                              public ISpeedCalibration {
public:
    static constexpr const char* kClassName = "CRecordingCalibration";

    explicit CRecordingCalibration(int speedIndex = -1) : SpeedIndex(speedIndex) { ++s_live; }
    CRecordingCalibration(const CRecordingCalibration& other);
    ~CRecordingCalibration() override { --s_live; }

    void Load(std::istream& stream, int) override;
    void Save(std::ostream& stream, int) override;
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return kClassName; }
    void* QueryInterface(const Guid& iid) override;
    void Destroy() override { delete this; }
    ICalibration* Clone(IInputPin*) const override { return new CRecordingCalibration(*this); }
    bool IsEqual(const ICalibration* other) const override;
    void SetCalibrationText(const std::string& text) override { Text = text; }
    void SetCalibrationFlag(std::uint8_t flag) override { Flag = flag; }

    void SetTable(const std::array<std::int32_t, kCalibrationTablePoints>& deviceValues,
                  const std::array<std::int32_t, kCalibrationTablePoints>& engineeringValues) override
    {
        DeviceValues = deviceValues;
        EngineeringValues = engineeringValues;
    }
    void SetRowCount(int rows) override { Rows = rows; }
    void GetTable(std::array<std::int32_t, kCalibrationTablePoints>& deviceValues,
                  std::array<std::int32_t, kCalibrationTablePoints>& engineeringValues) const override
    {
        deviceValues = DeviceValues;
        engineeringValues = EngineeringValues;
    }
    int GetRowCount() const override { return Rows < 0 ? 0 : Rows; }
    void SetFirstWheelSetting(std::uint16_t value) override { Wheel1 = value; }
    void SetSecondWheelSetting(std::uint16_t value) override { Wheel2 = value; }
    void SetFirstLevel(std::int32_t level) override { Level1 = level; }
    void SetSecondLevel(std::int32_t level) override { Level2 = level; }
    std::int32_t GetFirstLevel() const override { return Level1; }
    std::int32_t GetSecondLevel() const override { return Level2; }
    void SetFirstRotationSetting(std::uint16_t value) override { Rotation1 = value; }
    void SetSecondRotationSetting(std::uint16_t value) override { Rotation2 = value; }
    std::int16_t GetPulsesPerRev() const override { return static_cast<std::int16_t>(Rotation1); }
    int GetSpeedInputIndex() const override { return SpeedIndex; }
    void SetFirstSpeedSetting(std::uint16_t value) override { Speed1 = value; }
    void SetSecondSpeedSetting(std::int32_t value) override { Speed2 = value; }
    void SetSpeedTable(const std::array<std::int32_t, kSpeedTablePoints>& values,
                       const std::array<std::uint8_t, kSpeedTableCompanionBytes>& companion) override
    {
        SpeedValues = values;
        SpeedCompanion = companion;
    }
    void SetThirdSpeedSetting(std::uint16_t value) override { Speed3 = value; }
    // Nothing recorded here describes the threshold: a fixed threshold of 0.
    bool IsFixedThreshold() const override { return true; }
    std::int16_t GetFixedThreshold() const override { return 0; }
    void CopyThresholdTable(std::array<std::int32_t, kSpeedTablePoints>&,
                            std::array<std::int16_t, kSpeedTablePoints>&) const override
    {
    }
    int GetThresholdPointCount() const override { return 0; }

    // Offered when set; ICalibration always.
    bool OffersTable = true;
    bool OffersSpeed = true;
    std::int32_t Stored = 0; // the archive body
    int SpeedIndex;
    std::string Text;
    int Flag = -1;
    std::array<std::int32_t, kCalibrationTablePoints> DeviceValues {};
    std::array<std::int32_t, kCalibrationTablePoints> EngineeringValues {};
    int Rows = -1;
    int Wheel1 = -1, Wheel2 = -1, Rotation1 = -1, Rotation2 = -1;
    std::int32_t Level1 = -1, Level2 = -1;
    int Speed1 = -1, Speed3 = -1;
    std::int32_t Speed2 = -1;
    std::array<std::int32_t, kSpeedTablePoints> SpeedValues {};
    std::array<std::uint8_t, kSpeedTableCompanionBytes> SpeedCompanion {};

    static inline int s_live = 0;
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
