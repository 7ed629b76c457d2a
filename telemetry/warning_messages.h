#pragma once

#include "app/controls/window_message.h"

#include <cstdint>
#include <memory>

class CTelemetryWarningList;

// The telemetry windows' private messages; live values reach the windows
// by method from their session, never through a message.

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

void PostWarningList(QObject* receiver, std::shared_ptr<const CTelemetryWarningList> list);
