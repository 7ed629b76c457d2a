#pragma once

#include "app/controls/window_message.h"

#include <cstdint>
#include <memory>

class CTelemetryWarningList;
struct TelemetrySlotValues;

// New live values: WParam the 2000 slot ids, LParam the slot values; both
// stay with the sender, which keeps them alive while its window lives.
inline constexpr int WM_TELEMETRY_NEW_VALUES = 5029;
// Warning statuses changed: carries a snapshot of the sender's list, which
// the receiver copies with Assign when it handles the message.
inline constexpr int WM_TELEMETRY_WARNINGS = 5034;

class TWarningListMessage : public TWindowMessage {
public:
    explicit TWarningListMessage(std::shared_ptr<const CTelemetryWarningList> list)
        : TWindowMessage(WM_TELEMETRY_WARNINGS, 0, 0), List(std::move(list))
    {
    }

    std::shared_ptr<const CTelemetryWarningList> List;
};

void PostTelemetryValues(QObject* receiver, const std::int16_t* slotIds, const TelemetrySlotValues* slotValues);
void PostWarningList(QObject* receiver, std::shared_ptr<const CTelemetryWarningList> list);
