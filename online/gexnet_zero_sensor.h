#pragma once

#include "online/zero_sensor.h"

class IInputPin;

// A channel made by an input pin of the logger or an expander: zeroing
// shifts the pin's calibration table.
class CGexnetZeroSensor : public CZeroSensor {
public:
    // Readings of one device in the raw reading table.
    static constexpr std::int32_t kReadingsPerDevice = 57;

    CGexnetZeroSensor(const CZeroSensorInfo& info, CZeroSensorGroup* group) : CZeroSensor(info, group) {}

    std::unique_ptr<CZeroSensor> Clone(CZeroSensorGroup* group) const override;
    bool IsCalibrated() const override { return HasCalibration(); }
    DisplayUnits GetUnits() const override;
    // Device index x 57 + pin number; -1 while the pin is not found.
    std::int32_t GetValueIndex() const override;
    bool HasCalibration() const override;
    bool GetChannelEntry(CHANNEL_LIST_ENTRY& entry) const override;
    bool Zero() override;
    bool GetValueText(const LiveValueTables& tables, std::string& text) override;
    bool IsPinSensor() const override { return FindPin() != nullptr; }
    // Not for the channels whose Output column must stay as it is.
    bool CanZeroOutput() const override;
    std::int32_t GetRawValue() const override { return m_raw; }
    bool IsEqual(const CZeroSensor& other) const override;

    // The pin of the channel in the group's configuration; searched again
    // until found, then kept.
    IInputPin* FindPin() const;

private:
    CGexnetZeroSensor(const CGexnetZeroSensor& other) = default;

    std::int32_t m_raw = 0;
    mutable std::int32_t m_valueIndex = -1;
    mutable IInputPin* m_pin = nullptr;
};

// Shifts the pin's table so that raw gives zeroValue: the Input column for
// method 0 (then the Output column by the rounding left unless
// correctOutput is false), the Output column for method 1. A table that
// would get two equal Inputs or a value past 32 bits is put back and a
// warning shown; false then, and for a pin without a table.
bool ZeroCalibrationTable(IInputPin* pin, std::int32_t raw, double zeroValue, std::uint32_t method,
                          bool correctOutput);
