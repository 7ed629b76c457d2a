/*
 * Builds live sensor groups from persisted settings, edits them and writes them back. Loading runs
 * from the manager through each group's constructor to CreateSensor, which picks the sensor class
 * by where the channel comes from. The manager owns its groups and each group its sensors, so
 * removing one destroys it and leaves earlier pointers to it dangling. Save reads the live
 * sensors, not the infos a group was built from.
 */
#include "online/zero_sensor_mgr.h"

#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "device/input_pin_seeker.h"
#include "device/quarn_device.h"
#include "foundation/device_family.h"
#include "foundation/string_utils.h"
#include "online/comms_zero_sensor.h"
#include "online/gexnet_zero_sensor.h"

#include <algorithm>
#include <vector>

CZeroSensorGroup::CZeroSensorGroup(CZeroSensorMgr* manager, const CZeroSensorInfoGroup& infoGroup)
    : m_manager(manager), m_infoGroup(infoGroup)
{
    for (const CZeroSensorInfo& info : m_infoGroup.GetInfos()) {
        // CreateSensor reads the manager from this group while it is still being built, so
        // m_manager has to be set in the initialiser list. An info whose channel has no source
        // gets no sensor, and Save then leaves it out.
        if (std::unique_ptr<CZeroSensor> sensor = CZeroSensorMgr::CreateSensor(this, info))
            m_sensors.push_back(std::move(sensor));
    }
}

std::unique_ptr<CZeroSensor> CZeroSensorGroup::ReplaceSensor(CZeroSensor* old, std::unique_ptr<CZeroSensor> now)
{
    for (std::unique_ptr<CZeroSensor>& sensor : m_sensors) {
        if (sensor.get() == old) {
            // The old sensor is moved out first, because assigning over the slot would destroy the
            // object the caller gets back. The new one keeps the old position.
            std::unique_ptr<CZeroSensor> released = std::move(sensor);
            sensor = std::move(now);
            if (sensor)
                sensor->SetGroup(this);
            return released;
        }
    }
    // When old is not in the group, the new sensor is destroyed with the parameter.
    return nullptr;
}

void CZeroSensorGroup::RemoveSensor(CZeroSensor* sensor)
{
    std::erase_if(m_sensors, [sensor](const std::unique_ptr<CZeroSensor>& held) { return held.get() == sensor; });
}

bool CZeroSensorGroup::CollectChannelIds(std::set<std::int16_t>& ids) const
{
    ids.clear();
    // The set drops repeats: channels 12, 12 and 30 give 12 and 30.
    for (const std::unique_ptr<CZeroSensor>& sensor : m_sensors)
        ids.insert(sensor->GetInfo().GetChannelId());
    return !ids.empty();
}

bool CZeroSensorMgr::Load(const CZeroSensorPersistenceMgr& persisted)
{
    // Groups are appended, so those already in the manager stay and count towards the result.
    for (const auto& infoGroup : persisted.GetGroups()) {
        if (infoGroup)
            m_groups.push_back(std::make_unique<CZeroSensorGroup>(this, *infoGroup));
    }
    return !m_groups.empty();
}

bool CZeroSensorMgr::Save(CZeroSensorPersistenceMgr& persisted) const
{
    // The target is emptied even when there is no group to write; the false returned then means
    // that nothing was stored.
    persisted.Clear();
    for (const std::unique_ptr<CZeroSensorGroup>& group : m_groups) {
        auto saved = std::make_unique<CZeroSensorInfoGroup>(group->GetInfoGroup().GetName());
        for (const std::unique_ptr<CZeroSensor>& sensor : group->GetSensors())
            saved->GetInfos().push_back(sensor->GetInfo());
        persisted.GetGroups().push_back(std::move(saved));
    }
    return !persisted.GetGroups().empty();
}

CZeroSensorGroup* CZeroSensorMgr::FindGroupByName(const std::string& name) const
{
    const std::string wanted = UpperCaseString(name);
    for (const std::unique_ptr<CZeroSensorGroup>& group : m_groups) {
        if (UpperCaseString(group->GetInfoGroup().GetName()) == wanted)
            return group.get();
    }
    return nullptr;
}

void CZeroSensorMgr::RemoveGroup(CZeroSensorGroup* group)
{
    std::erase_if(m_groups, [group](const std::unique_ptr<CZeroSensorGroup>& held) { return held.get() == group; });
}

std::unique_ptr<CZeroSensor> CZeroSensorMgr::CreateSensor(CZeroSensorGroup* group, const CZeroSensorInfo& info)
{
    const std::int16_t channel = info.GetChannelId();
    CDeviceConfig* config = group && group->GetManager() ? group->GetManager()->GetConfig() : nullptr;
    if (channel == 0 || !config)
        return nullptr;
    if (IQuarnDevice* root = config->GetRootDevice()) {
        // A channel found both on a pin and among the live values becomes a pin sensor, because
        // the device tree is searched first.
        CInputPinByChanIdSeeker seeker(channel);
        root->Accept(seeker);
        if (seeker.Found())
            return std::make_unique<CGexnetZeroSensor>(info, group);
    }
    // For another configuration type the cast gives null, and only channels on pins get a sensor.
    auto* logger = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config);
    CCfgChanDescList* descs = logger ? logger->GetChanDescList() : nullptr;
    if (!descs)
        return nullptr;
    // The count of live values is a 16-bit field of the family record.
    const DEVICE_FAMILY_INFO* family = logger->GetFamilyInfo();
    const auto count = static_cast<std::uint16_t>((family ? *family : GetDeviceDefinition()).ChannelCount);
    // The search below starts at slot 1, so a count of 0 or 1 leaves nothing to look through.
    if (count < 2)
        return nullptr;
    std::vector<std::int16_t> liveIds(count);
    // The size parameter is a signed 16-bit number: a count of 40000 would turn into -25536
    // without the cap at 32767. Slots past the cap keep the vector's initial 0, which cannot match
    // because channel 0 was turned away above.
    descs->BuildXMap(liveIds.data(), static_cast<std::int16_t>(std::min<int>(count, 32767)));
    for (std::uint32_t slot = 1; slot < count; ++slot) {
        // The slot goes to the sensor along with its info: with ids 0, 7 and 12 in the map,
        // channel 12 gets slot 2.
        if (liveIds[slot] == channel)
            return std::make_unique<CCommsZeroSensor>(info, group, slot);
    }
    return nullptr;
}
