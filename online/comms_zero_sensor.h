#pragma once

#include "channels/units/display_units.h"
#include "online/zero_sensor.h"

// A channel without an input pin that has a live value slot: zeroing moves
// the offset of its comms receive entry in the configuration image.
class CCommsZeroSensor : public CZeroSensor {
public:
    // The receive entry is looked up once, in the group's configuration.
    CCommsZeroSensor(const CZeroSensorInfo& info, CZeroSensorGroup* group, std::uint32_t slot);

    std::unique_ptr<CZeroSensor> Clone(CZeroSensorGroup* group) const override;
    bool IsCalibrated() const override { return HasCalibration(); }
    DisplayUnits GetUnits() const override { return m_units; }
    std::int32_t GetValueIndex() const override { return static_cast<std::int32_t>(m_slot); }
    bool HasCalibration() const override { return true; }
    bool GetChannelEntry(CHANNEL_LIST_ENTRY& entry) const override;
    // The offset becomes the one found plus the zero value less the reading,
    // truncated; true also when there is nothing to do. An offset past 16
    // bits is refused with a warning and false.
    bool Zero() override;
    // Shows the reading with the adjustment, so a zeroing shows before the
    // configuration is sent.
    bool GetValueText(const LiveValueTables& tables, std::string& text) override;
    bool IsPinSensor() const override { return false; }
    bool CanZeroOutput() const override { return false; }
    std::int32_t GetRawValue() const override { return m_raw; }
    bool IsEqual(const CZeroSensor& other) const override;

    bool HasReceiveEntry() const { return m_entryOffset >= 0; }
    std::int32_t GetInitialOffset() const { return m_initialOffset; }
    std::int32_t GetAdjustment() const { return m_adjustment; }

private:
    CCommsZeroSensor(const CCommsZeroSensor& other) = default;

    std::int16_t m_raw = 0;
    DisplayUnits m_units;
    std::string m_channelName;
    std::uint32_t m_slot;
    // Image byte of the receive entry, -1 for none: an offset stays right
    // while the image is edited.
    std::int32_t m_entryOffset = -1;
    std::int32_t m_initialOffset = 0;
    std::int32_t m_adjustment = 0;
};

// Image byte of the first comms receive entry of the channel, -1 for none.
std::int32_t FindCommsReceiveEntry(const std::uint8_t* image, std::int32_t imageSize, std::int16_t channelId);
