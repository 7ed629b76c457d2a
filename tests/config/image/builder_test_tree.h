#pragma once

// Pins, calibrations and output modes whose every setting the image builder
// reads can be set by the test, on top of the device tests' fakes, and an
// image whose bytes outside the builder's areas are a known pattern.

#include "tests/device/device_test_fakes.h"
#include "tests/device/device_test_types.h"

#include "calibration/levels_calibrations.h"
#include "calibration/rot_wheel_calibrations.h"
#include "calibration/speed_calibrations.h"
#include "config/image/image_build_layout.h"
#include "device/auxiliary_mode.h"
#include "device/calibration_interfaces.h"
#include "device/slave_devices_mgr.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace buildertest {

// Every setting of a calibration the builder reads, whichever interfaces the
// calibration offers.
struct CTestCalibrationSettings {
    CalibrationTableValues Inputs {}, Outputs {};
    int Rows = 0;
    std::int32_t Level1 = 0, Level2 = 0;
    std::int16_t Pulses = 0;
    bool FixedThreshold = true;
    std::int16_t Threshold = 0;
    TriggerLevelSpeeds SpeedInputs {};
    TriggerLevelThresholds SpeedValues {};
    int SpeedPoints = 0;
};

// A calibration that offers ICalibration alone; CTestCalibrationOf adds the
// interfaces it is given.
class CTestCalibration : public devicetest::CFakeCalibration, public virtual CTestCalibrationSettings {
public:
    ICalibration* Clone(IInputPin*) const override = 0;

protected:
    CTestCalibration() = default;
    CTestCalibration(const CTestCalibration& other) : ICalibration(), CCalibrationBase(other), CFakeCalibration(other) {}
};

// The table interface, answered from the settings.
template <class TableBase>
class CTestTableOf : public TableBase, public virtual CTestCalibrationSettings {
public:
    void GetTable(CalibrationTableValues& inputs, CalibrationTableValues& outputs) const override
    {
        inputs = Inputs;
        outputs = Outputs;
    }
    std::int16_t GetRowCount() const override { return static_cast<std::int16_t>(Rows); }
};
using CTestTable = CTestTableOf<CCalTableStyleCalibrationBase>;

// The wheel interface, which is also a table.
class CTestWheel : public CTestTableOf<CRotWheelStyleCalibrationBase> {
public:
    std::int16_t GetPulsesPerRev() const override { return Pulses; }
};

class CTestLevels : public CLevelsStyleCalibrationBase, public virtual CTestCalibrationSettings {
public:
    std::int32_t GetActiveLevel() const override { return Level1; }
    std::int32_t GetInactiveLevel() const override { return Level2; }
};

class CTestSpeed : public CSpeedStyleCalibrationBase, public virtual CTestCalibrationSettings {
public:
    std::int16_t GetSpeedInputIndex() const override { return 0; }
    bool GetIsMagnetic() const override { return !FixedThreshold; }
    std::int16_t GetHallThreshold() const override { return Threshold; }
    void GetTriggerLevels(TriggerLevelSpeeds& inputs, TriggerLevelThresholds& values) const override
    {
        inputs = SpeedInputs;
        values = SpeedValues;
    }
    std::int16_t GetTriggerLevelCount() const override { return static_cast<std::int16_t>(SpeedPoints); }
};

// A calibration offering ICalibration and the interfaces of Offers (of
// CTestTable, CTestWheel, CTestLevels and CTestSpeed), equal and reset as the
// fake calibration.
template <class... Offers>
class CTestCalibrationOf final : public CTestCalibration, public Offers... {
public:
    CTestCalibrationOf() = default;
    CTestCalibrationOf(const CTestCalibrationOf& other)
        : ICalibration(), CCalibrationBase(other), CTestCalibrationSettings(other), CTestCalibration(other),
          Offers(other)...
    {
    }

    ICalibration* Clone(IInputPin*) const override { return new CTestCalibrationOf(*this); }
    bool IsEqual(const ICalibration* other) const override { return CFakeCalibration::IsEqual(other); }
    void Reset() override { CFakeCalibration::Reset(); }
};

// An input pin with every setting the builder reads.
class CTestInputPin : public devicetest::CFakeInputPin {
public:
    using CFakeInputPin::CFakeInputPin;

    std::string GetPinName() const override { return Name; }
    int GetInputType() const override { return InputType; }
    std::int16_t GetMethod() const override { return Method; }
    bool GetFilterEnabled() const override { return Filter; }
    std::int32_t GetTimeout() const override { return Timeout; }
    std::int16_t GetRange() const override { return Range; }
    std::int16_t GetChannelDefault() const override { return Default; }
    std::int16_t GetCompensationChannel() const override { return Compensation; }
    std::int16_t GetPhaseReferencePin() const override { return PhaseReference; }
    int GetSampleRate() const override { return SampleRate; }
    bool IsDigital() const override { return Digital; }
    bool IsSpeed() const override { return Speed; }

    // Gives the pin a new calibration offering Offers (see
    // CTestCalibrationOf); owned by the pin.
    template <class... Offers>
    CTestCalibration& Calibrate()
    {
        auto* calibration = new CTestCalibrationOf<Offers...>();
        SetCalibration(calibration);
        return *calibration;
    }

    std::string Name = "Pin";
    int InputType = 1;
    std::int16_t Method = 1;
    bool Filter = false;
    std::int32_t Timeout = 100;
    std::int16_t Range = 0;
    std::int16_t Default = 0;
    std::int16_t Compensation = 0;
    std::int16_t PhaseReference = -1;
    int SampleRate = 1000;
    bool Digital = false;
    bool Speed = false;
};

// Writes its kind at +20 of the output record and a marker at +0.
class CTestMode : public devicetest::CFakeMode {
public:
    IAuxiliaryMode* Clone(IOutputPin*) const override { return new CTestMode(*this); }
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;

    std::int16_t Kind = 1;
    std::int16_t Marker = 0;
};

// A test mode that also offers the video sync interface.
class CTestVideoSyncMode final : public CTestMode, public IVideoSyncAuxiliaryMode {
public:
    IAuxiliaryMode* Clone(IOutputPin*) const override { return new CTestVideoSyncMode(*this); }
    CHANX& GetSyncChannelRef() override { return SyncChannel; }
    CHANX GetSyncChannel() const override { return SyncChannel; }
    void SetSyncChannel(const CHANX& channel) override { SyncChannel = channel; }
    std::int16_t GetFrequency() const override { return Frequency; }
    void SetFrequency(std::int16_t value) override { Frequency = value; }
    std::int16_t GetBaudDiv() const override { return BaudDiv; }
    void SetBaudDiv(std::int16_t value) override { BaudDiv = value; }
    std::int16_t GetPeriod() const override { return Period; }
    void SetPeriod(std::int16_t value) override { Period = value; }

    CHANX SyncChannel {};
    std::int16_t Frequency = 0, BaudDiv = 0, Period = 0;
};

class CTestOutputPin : public devicetest::CFakeOutputPin {
public:
    using CFakeOutputPin::CFakeOutputPin;
    bool IsEnabled() const override { return Enabled; }

    // Gives the pin a mode of that kind and marker; owned by the pin.
    CTestMode& SetMode(std::int16_t kind, std::int16_t marker) { return SetModeOf<CTestMode>(kind, marker); }
    CTestVideoSyncMode& SetVideoSyncMode(std::int16_t kind, std::int16_t marker)
    {
        return SetModeOf<CTestVideoSyncMode>(kind, marker);
    }

    bool Enabled = true;

private:
    template <class Mode>
    Mode& SetModeOf(std::int16_t kind, std::int16_t marker)
    {
        auto* mode = new Mode();
        mode->Kind = kind;
        mode->Marker = marker;
        SetAuxiliaryMode(mode);
        return *mode;
    }
};

using DevicePtr = std::unique_ptr<IQuarnDevice, devicetest::DestroyDevice>;

IPinsManager& PinsOf(IQuarnDevice& device);
ISlaveDevicesMgr& SlavesOf(IQuarnDevice& device);

// A configured analog input: channel, method 1.
CTestInputPin& AddInput(IQuarnDevice& device, std::int16_t channelId, std::uint16_t index = 0);
CTestOutputPin& AddOutput(IQuarnDevice& device, std::uint16_t index = 0);

template <class Device>
Device& AddSlave(IQuarnDevice& parent, const std::string& name, std::uint16_t bus = 0)
{
    Device& device = *devicetest::MakeDevice<Device>(name, &SlavesOf(parent));
    device.SetCanBus(bus);
    return device;
}

// An image filled with a byte pattern except where the builder reads (the
// CAN templates and the logging list), kept as first filled.
class CPatternImage {
public:
    CPatternImage();
    std::uint8_t* Data() { return m_bytes.data(); }
    const std::uint8_t* Data() const { return m_bytes.data(); }

    std::int16_t Int16(std::int32_t offset) const;
    std::int32_t Int32(std::int32_t offset) const;
    // An int32 stored high word first.
    std::int32_t DeviceInt32(std::int32_t offset) const;
    void SetInt16(std::int32_t offset, std::int16_t value);

    // Offsets of device block b, input record r of block b, speed record s.
    static std::int32_t Block(std::int32_t b) { return image_build::kDeviceBlockArea + b * image_build::kDeviceBlockBytes; }
    static std::int32_t Input(std::int32_t b, std::int32_t r)
    {
        return Block(b) + image_build::kInputRecordsOffset + r * image_build::kInputRecordBytes;
    }
    static std::int32_t Speed(std::int32_t b, std::int32_t s)
    {
        return Block(b) + image_build::kSpeedRecordsOffset + s * image_build::kSpeedRecordBytes;
    }
    static std::int32_t Output(std::int32_t r) { return image_build::kOutputArea + r * image_build::kOutputRecordBytes; }

    // Offsets outside the builder's areas whose byte changed since filling.
    std::vector<std::int32_t> ChangedOutsideAreas() const;
    // Whether every byte of the range is 0.
    bool IsZero(std::int32_t offset, std::int32_t size) const;
    // Logs the channel at the rate code in the normal logging list.
    void LogChannel(std::int16_t channelId, std::int16_t rateCode);
    // Makes CAN template slot a template of that kind and base address.
    void SetCanTemplate(std::int32_t slot, std::int16_t kind, std::int16_t baseAddress);

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint8_t> m_original;
};

} // namespace buildertest
