#include "service/process/bus_name.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace qrn {

NameRequestResult RequestBusName(QDBusConnection& bus, const QString& name)
{
    QDBusConnectionInterface* driver = bus.interface();
    if (!driver)
        return {NameRequest::Refused, QStringLiteral("the bus does not answer")};
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = driver->registerService(
        name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return {NameRequest::Refused, reply.error().message()};
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return {NameRequest::Acquired, QString()};
    return {NameRequest::Exists, QString()};
}

void ReleaseBusName(QDBusConnection& bus, const QString& name)
{
    if (QDBusConnectionInterface* driver = bus.interface())
        driver->unregisterService(name);
}

} // namespace qrn
