/*
 * Turns the alarm block of the configuration image into an Alarms group with one child system per
 * alarm record. The acknowledge button and warning light belong to the group, while status,
 * message value and conditions belong to each alarm.
 */
#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "config/tree/device_config_tree.h"

#include <cstdint>
#include <string>

namespace alarm_layout {

// 48 records of 242 bytes fill offsets 0 to 11615; the button and the light lie behind them,
// counted from the start of the block.
constexpr std::int64_t kAlarmCount = 48;
constexpr std::int64_t kAlarmBytes = 242;
constexpr std::int64_t kAcknowledgeButton = 11618;
constexpr std::int64_t kWarningLight = 11622;
// Fields of one alarm record.
constexpr std::int64_t kStatus = 0;
constexpr std::int64_t kConditions = 4;
constexpr std::int32_t kConditionCount = 6;
constexpr std::int64_t kMessageText = 178;
// 178 + 14 = 192, so a full text has no room for a NUL and runs right up to the message value.
constexpr std::int64_t kMessageTextBytes = 14;
constexpr std::int64_t kMessageValue = 192;

// The message text up to its NUL, never beyond its field.
inline std::string MessageText(const CTreeImageView& record)
{
    const CTreeImageView field = record.Area(kMessageText, kMessageTextBytes);
    return field ? FixedFieldText(reinterpret_cast<const char*>(field.Data()), kMessageTextBytes) : std::string();
}

} // namespace alarm_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildAlarmSystems(System* parent, const CTreeImageView& block)
{
    using namespace alarm_layout;
    if (!block)
        return;
    System* alarms = CreateSystem("Alarms", 65, parent);
    AddInputField(alarms, block, kAcknowledgeButton, "Acknowledge button");
    AddOutputField(alarms, block, kWarningLight, "Warning");
    for (std::int64_t n = 1; n <= kAlarmCount; ++n) {
        // Records count from 0 and titles from 1: alarm 2 starts at byte 242.
        const CTreeImageView record = block.Record(0, kAlarmBytes, n - 1, kAlarmCount);
        System* alarm = CreateSystem(std::to_string(n) + ". " + MessageText(record), 66, alarms);
        AddOutputField(alarm, record, kStatus, "Status");
        AddInputField(alarm, record, kMessageValue, "Message value");
        AddConditionInputs(alarm, record.Area(kConditions, kConditionCount * kComparisonBytes), kConditionCount, "");
        // Each alarm is finished once its fields are in, and the group only after its last alarm.
        FinishSystem(alarm);
    }
    FinishSystem(alarms);
}
