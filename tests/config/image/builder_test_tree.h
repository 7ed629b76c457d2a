#pragma once

// Pins, calibrations and output modes whose every setting the image builder
// reads can be set by the test, on top of the device tests' fakes, and an
// image whose bytes outside the builder's areas are a known pattern.

#include "tests/device/device_test_fakes.h"
#include "tests/device/device_test_types.h"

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

class CTestCalibration : public devicetest::CFakeCalibration,
                         public ICalTableStyleCalibration,
                         public ILevelsStyleCalibration,
                         public IRotWheelStyleCalibration,
                         public ISpeedCalibration {
public:
    void* QueryInterface(const Guid& iid) override;
    ICalibration* Clone(IInputPin*) const override { return new CTestCalibration(*this); }

    void SetTable(const std::array<std::int32_t, kCalibrationTablePoints>& inputs,
                  const std::array<std::int32_t, kCalibrationTablePoints>& outputs) override
    {
        Inputs = inputs;
        Outputs = outputs;
    }
    void SetRowCount(int rows) override { Rows = rows; }
    void GetTable(std::array<std::int32_t, kCalibrationTablePoints>& inputs,
                  std::array<std::int32_t, kCalibrationTablePoints>& outputs) const override
    {
        inputs = Inputs;
        outputs = Outputs;
    }
    int GetRowCount() const override { return Rows; }
    void SetFirstLevel(std::int32_t level) override { Level1 = level; }
    void SetSecondLevel(std::int32_t level) override { Level2 = level; }
    std::int32_t GetFirstLevel() const override { return Level1; }
    std::int32_t GetSecondLevel() const override { return Level2; }
    void SetFirstRotationSetting(std::uint16_t value) override { Pulses = static_cast<std::int16_t>(value); }
    void SetSecondRotationSetting(std::uint16_t) override {}
    std::int16_t GetPulsesPerRev() const override { return Pulses; }
    int GetSpeedInputIndex() const override { return 0; }
    void SetFirstSpeedSetting(std::uint16_t) override {}
    void SetSecondSpeedSetting(std::int32_t) override {}
    void SetSpeedTable(const std::array<std::int32_t, kSpeedTablePoints>&,
                       const std::array<std::uint8_t, kSpeedTableCompanionBytes>&) override
    {
    }
    void SetThirdSpeedSetting(std::uint16_t) override {}
    bool IsFixedThreshold() const override { return FixedThreshold; }
    std::int16_t GetFixedThreshold() const override { return Threshold; }
    void CopyThresholdTable(std::array<std::int32_t, kSpeedTablePoints>& inputs,
                            std::array<std::int16_t, kSpeedTablePoints>& values) const override
    {
        inputs = SpeedInputs;
        values = SpeedValues;
    }
    int GetThresholdPointCount() const override { return SpeedPoints; }

    // Which of the interfaces the calibration answers.
    bool OffersTable = false, OffersLevels = false, OffersWheel = false, OffersSpeed = false;
    std::array<std::int32_t, kCalibrationTablePoints> Inputs {}, Outputs {};
    int Rows = 0;
    std::int32_t Level1 = 0, Level2 = 0;
    std::int16_t Pulses = 0;
    bool FixedThreshold = true;
    std::int16_t Threshold = 0;
    std::array<std::int32_t, kSpeedTablePoints> SpeedInputs {};
    std::array<std::int16_t, kSpeedTablePoints> SpeedValues {};
    int SpeedPoints = 0;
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

    // The calibration, made on first use and owned by the pin.
    CTestCalibration& Calibrate();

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

// Writes its kind at +20 of the output record and a marker at +0; a video
// sync mode also answers the video sync interface.
class CTestMode : public devicetest::CFakeMode, public IVideoSyncAuxiliaryMode {
public:
    void* QueryInterface(const Guid& iid) override;
    IAuxiliaryMode* Clone(IOutputPin*) const override { return new CTestMode(*this); }
    void WriteOutputRecord(std::span<std::uint8_t, 40> record) const override;
    CHANX& GetSyncChannelRef() override { return SyncChannel; }
    CHANX GetSyncChannel() const override { return SyncChannel; }
    void SetSyncChannel(const CHANX& channel) override { SyncChannel = channel; }
    std::int16_t GetFrequency() const override { return Frequency; }
    void SetFrequency(std::int16_t value) override { Frequency = value; }
    std::int16_t GetBaudDiv() const override { return BaudDiv; }
    void SetBaudDiv(std::int16_t value) override { BaudDiv = value; }
    std::int16_t GetPeriod() const override { return Period; }
    void SetPeriod(std::int16_t value) override { Period = value; }

    std::int16_t Kind = 1;
    std::int16_t Marker = 0;
    bool VideoSync = false;
    CHANX SyncChannel {};
    std::int16_t Frequency = 0, BaudDiv = 0, Period = 0;
};

class CTestOutputPin : public devicetest::CFakeOutputPin {
public:
    using CFakeOutputPin::CFakeOutputPin;
    bool IsEnabled() const override { return Enabled; }

    // Gives the pin a mode of that kind and marker; owned by the pin.
    CTestMode& SetMode(std::int16_t kind, std::int16_t marker);

    bool Enabled = true;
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
