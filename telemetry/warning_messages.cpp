/*
 * Queues a shared warning list for a receiver; Qt's event queue owns the message and deletes it
 * after delivery.
 */
#include "telemetry/warning_messages.h"

#include <QCoreApplication>

void PostWarningList(QObject* receiver, std::shared_ptr<const CTelemetryWarningList> list)
{
    QCoreApplication::postEvent(receiver, new TWarningListMessage(std::move(list)));
}
