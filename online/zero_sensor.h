#pragma once

#include "config/document/zero_sensors.h"
#include "online/live_value_table.h"

#include <cstdint>
#include <memory>
#include <string>

class CDeviceConfig;
class CZeroSensorGroup;
class DisplayUnits;
struct CHANNEL_LIST_ENTRY;

// A channel the user zeroes: its persisted settings and the last reading it
// was handed. Zeroing changes only the configuration the sensor's manager
// works on.
class CZeroSensor {
public:
    static constexpr std::uint32_t kInputMethod = 0;
    static constexpr std::uint32_t kOutputMethod = 1;

    CZeroSensor(const CZeroSensorInfo& info, CZeroSensorGroup* group) : m_info(info), m_group(group) {}
    virtual ~CZeroSensor() = default;

    CZeroSensorInfo& GetInfo() { return m_info; }
    const CZeroSensorInfo& GetInfo() const { return m_info; }
    CZeroSensorGroup* GetGroup() const { return m_group; }
    void SetGroup(CZeroSensorGroup* group) { m_group = group; }
    // The configuration of the group's manager; null without a group.
    CDeviceConfig* GetConfig() const;
    bool HasReading() const { return m_hasReading; }

    // "Input", "Output", or "N/A" uncalibrated or for another method.
    std::string GetMethodText() const;
    // The zero value in the sensor's units; "N/A" uncalibrated.
    std::string GetZeroValueText() const;
    // The dictionary's name, "Channel Not Found" when not listed, empty for
    // no channel.
    std::string GetChannelName() const;

    virtual std::unique_ptr<CZeroSensor> Clone(CZeroSensorGroup* group) const = 0;
    virtual bool IsCalibrated() const = 0;
    virtual DisplayUnits GetUnits() const = 0;
    virtual std::int32_t GetValueIndex() const = 0;
    virtual bool HasCalibration() const = 0;
    virtual bool GetChannelEntry(CHANNEL_LIST_ENTRY& entry) const = 0;
    // Zeroes against the last reading.
    virtual bool Zero() = 0;
    // Takes the sensor's reading from the tables and shows it; false when
    // there is none to show.
    virtual bool GetValueText(const LiveValueTables& tables, std::string& text) = 0;
    virtual bool IsPinSensor() const = 0;
    virtual bool CanZeroOutput() const = 0;
    virtual std::int32_t GetRawValue() const = 0;
    // The same object, or one of the same class with equal settings and reading.
    virtual bool IsEqual(const CZeroSensor& other) const { return this == &other; }

protected:
    // Settings and reading; no group.
    CZeroSensor(const CZeroSensor& other) : m_info(other.m_info), m_hasReading(other.m_hasReading) {}
    CZeroSensor& operator=(const CZeroSensor&) = delete;
    void SetHasReading() { m_hasReading = true; }

private:
    CZeroSensorInfo m_info;
    CZeroSensorGroup* m_group = nullptr;
    bool m_hasReading = false;
};

// Units of a channel entry, or unitless without one.
DisplayUnits ZeroSensorUnits(const CHANNEL_LIST_ENTRY* entry);
