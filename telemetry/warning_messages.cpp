#include "telemetry/warning_messages.h"

#include <QCoreApplication>

void PostTelemetryValues(QObject* receiver, const std::int16_t* slotIds, const TelemetrySlotValues* slotValues)
{
    PostWindowMessage(receiver, WM_TELEMETRY_NEW_VALUES, reinterpret_cast<std::uintptr_t>(slotIds),
                      reinterpret_cast<std::intptr_t>(slotValues));
}

void PostWarningList(QObject* receiver, std::shared_ptr<const CTelemetryWarningList> list)
{
    QCoreApplication::postEvent(receiver, new TWarningListMessage(std::move(list)));
}
