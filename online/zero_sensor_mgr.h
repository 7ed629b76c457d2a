#pragma once

#include "config/document/zero_sensors.h"
#include "online/zero_sensor.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDeviceConfig;
class CZeroSensorMgr;

// A named group of live sensors; it owns them.
class CZeroSensorGroup {
public:
    using Sensors = std::vector<std::unique_ptr<CZeroSensor>>;

    // A sensor for each persisted entry that can have one, in order.
    CZeroSensorGroup(CZeroSensorMgr* manager, const CZeroSensorInfoGroup& infoGroup);
    CZeroSensorGroup(const CZeroSensorGroup&) = delete;
    CZeroSensorGroup& operator=(const CZeroSensorGroup&) = delete;

    CZeroSensorMgr* GetManager() const { return m_manager; }
    // The name lives here; the entries stay as loaded.
    CZeroSensorInfoGroup& GetInfoGroup() { return m_infoGroup; }
    const CZeroSensorInfoGroup& GetInfoGroup() const { return m_infoGroup; }
    Sensors& GetSensors() { return m_sensors; }
    const Sensors& GetSensors() const { return m_sensors; }

    // now takes old's place; old is handed back, or null when not held.
    std::unique_ptr<CZeroSensor> ReplaceSensor(CZeroSensor* old, std::unique_ptr<CZeroSensor> now);
    void RemoveSensor(CZeroSensor* sensor);
    void ClearSensors() { m_sensors.clear(); }
    // The channels of the sensors; false when there are none.
    bool CollectChannelIds(std::set<std::int16_t>& ids) const;

private:
    CZeroSensorMgr* m_manager;
    CZeroSensorInfoGroup m_infoGroup;
    Sensors m_sensors;
};

// The live zero-sensor groups over one configuration (not owned, outliving
// the manager).
class CZeroSensorMgr {
public:
    using Groups = std::vector<std::unique_ptr<CZeroSensorGroup>>;

    explicit CZeroSensorMgr(CDeviceConfig* config) : m_config(config) {}
    CZeroSensorMgr(const CZeroSensorMgr&) = delete;
    CZeroSensorMgr& operator=(const CZeroSensorMgr&) = delete;

    CDeviceConfig* GetConfig() const { return m_config; }
    Groups& GetGroups() { return m_groups; }
    const Groups& GetGroups() const { return m_groups; }
    void ClearGroups() { m_groups.clear(); }

    // Appends a group for each persisted one; true when any group is held.
    bool Load(const CZeroSensorPersistenceMgr& persisted);
    // Replaces the persisted groups by the held ones with their sensors'
    // settings; entries without a sensor are left out. True when any group
    // was saved.
    bool Save(CZeroSensorPersistenceMgr& persisted) const;
    // The first group of that name in any letter case, or null.
    CZeroSensorGroup* FindGroupByName(const std::string& name) const;
    void RemoveGroup(CZeroSensorGroup* group);

    // A sensor of the group's configuration for the entry, or null: a pin
    // sensor when an input pin makes the channel, else (KVR logger only) a
    // comms sensor when the channel has a live value slot.
    static std::unique_ptr<CZeroSensor> CreateSensor(CZeroSensorGroup* group, const CZeroSensorInfo& info);

private:
    CDeviceConfig* m_config;
    Groups m_groups;
};
