#include "telemetry/warning_messages.h"

#include <QCoreApplication>

void SendTelemetrySlotIds(QObject* receiver, const TelemetrySlotIds* slotIds)
{
    TWindowMessage message(WM_TELEMETRY_SLOT_IDS, reinterpret_cast<std::uintptr_t>(slotIds), 0);
    QCoreApplication::sendEvent(receiver, &message);
}

void PostTelemetryValues(QObject* receiver, const TelemetrySlotIds* slotIds, const TelemetryValueStore* store)
{
    PostWindowMessage(receiver, WM_TELEMETRY_NEW_VALUES, reinterpret_cast<std::uintptr_t>(slotIds),
                      reinterpret_cast<std::intptr_t>(store));
}

void PostWarningList(QObject* receiver, std::shared_ptr<const CTelemetryWarningList> list)
{
    QCoreApplication::postEvent(receiver, new TWarningListMessage(std::move(list)));
}

const TelemetrySlotIds* SlotIdsOf(const TWindowMessage& message)
{
    return reinterpret_cast<const TelemetrySlotIds*>(message.WParam);
}

const TelemetryValueStore* ValueStoreOf(const TWindowMessage& message)
{
    return reinterpret_cast<const TelemetryValueStore*>(message.LParam);
}
