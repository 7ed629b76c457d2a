#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// One persisted zero-sensor entry: the channel, the zeroing method (0 Input,
// 1 Output; any other value is kept as it is) and the value the channel reads
// after zeroing, in its raw units.
class CZeroSensorInfo {
public:
    CZeroSensorInfo() = default;
    CZeroSensorInfo(std::int16_t channelId, std::uint32_t method, double zeroValue)
        : m_channelId(channelId), m_method(method), m_zeroValue(zeroValue)
    {
    }

    std::int16_t GetChannelId() const { return m_channelId; }
    void SetChannelId(std::int16_t channelId) { m_channelId = channelId; }
    std::uint32_t GetMethod() const { return m_method; }
    void SetMethod(std::uint32_t method) { m_method = method; }
    double GetZeroValue() const { return m_zeroValue; }
    void SetZeroValue(double zeroValue) { m_zeroValue = zeroValue; }

    bool operator==(const CZeroSensorInfo& other) const = default;

private:
    std::int16_t m_channelId = 0;
    std::uint32_t m_method = 0;
    double m_zeroValue = 0.0;
};

// A named group of zero-sensor entries, in order.
class CZeroSensorInfoGroup {
public:
    explicit CZeroSensorInfoGroup(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    std::vector<CZeroSensorInfo>& GetInfos() { return m_infos; }
    const std::vector<CZeroSensorInfo>& GetInfos() const { return m_infos; }

    bool operator==(const CZeroSensorInfoGroup& other) const = default;

private:
    std::string m_name;
    std::vector<CZeroSensorInfo> m_infos;
};

// The zero-sensor groups of a configuration document, owned, in order.
class CZeroSensorPersistenceMgr {
public:
    CZeroSensorPersistenceMgr() = default;
    CZeroSensorPersistenceMgr(const CZeroSensorPersistenceMgr& other) { *this = other; }
    // Copies of the other's groups replace this one's.
    CZeroSensorPersistenceMgr& operator=(const CZeroSensorPersistenceMgr& other);
    // Equal groups in the same order.
    bool operator==(const CZeroSensorPersistenceMgr& other) const;

    void Clear() { m_groups.clear(); }
    // A new, empty group named "Default"; the caller owns it.
    static std::unique_ptr<CZeroSensorInfoGroup> CreateDefault();

    std::vector<std::unique_ptr<CZeroSensorInfoGroup>>& GetGroups() { return m_groups; }
    const std::vector<std::unique_ptr<CZeroSensorInfoGroup>>& GetGroups() const { return m_groups; }

private:
    std::vector<std::unique_ptr<CZeroSensorInfoGroup>> m_groups;
};

// The text form of the groups in a configuration file: decimal numbers and
// counted names, every item ended by one line-feed byte, empty lines after
// each entry, entry list, group and the group list.
void WriteZeroSensorGroupList(std::ostream& stream, const CZeroSensorPersistenceMgr& groups);
// Reads what WriteZeroSensorGroupList wrote; the groups read replace those
// held. A name is cut at its first NUL byte and a group left without a name
// is dropped. False, with the groups as they were, when the text is cut short,
// malformed, or announces a count beyond the reader's limits.
bool ReadZeroSensorGroupList(std::istream& stream, CZeroSensorPersistenceMgr& groups);
