#pragma once

#include "app/controls/window_message.h"
#include "online/live_values.h"

#include <cstdint>
#include <memory>

class CTelemetryWarningList;

// The telemetry windows' private messages. The slot ids and the value store
// they point to stay with the sender, which keeps them alive while its window
// lives.

// Sent: WParam the slot ids of a (new) configuration.
inline constexpr int WM_TELEMETRY_SLOT_IDS = 5028;
// New live values: WParam the slot ids, LParam the value store.
inline constexpr int WM_TELEMETRY_NEW_VALUES = 5029;
// Handled as 5029 by the gauge windows.
inline constexpr int WM_TELEMETRY_VALUES = 5030;
// Warning statuses changed: carries a snapshot of the sender's list, which
// the receiver copies with Assign when it handles the message.
inline constexpr int WM_TELEMETRY_WARNINGS = 5034;
// Sent: the reference lap changed; gauge windows forward it to their gauges.
inline constexpr int WM_TELEMETRY_REFERENCE_LAP = 5035;
// Gauges drop what they have drawn so far.
inline constexpr int WM_TELEMETRY_RESET_GAUGES = 5036;

class TWarningListMessage : public TWindowMessage {
public:
    explicit TWarningListMessage(std::shared_ptr<const CTelemetryWarningList> list)
        : TWindowMessage(WM_TELEMETRY_WARNINGS, 0, 0), List(std::move(list))
    {
    }

    std::shared_ptr<const CTelemetryWarningList> List;
};

// The receiver has handled the message when this returns.
void SendTelemetrySlotIds(QObject* receiver, const TelemetrySlotIds* slotIds);
void PostTelemetryValues(QObject* receiver, const TelemetrySlotIds* slotIds, const TelemetryValueStore* store);
void PostWarningList(QObject* receiver, std::shared_ptr<const CTelemetryWarningList> list);

const TelemetrySlotIds* SlotIdsOf(const TWindowMessage& message);
const TelemetryValueStore* ValueStoreOf(const TWindowMessage& message);
