/*
 * Takes each bus address from its environment variable, treating an empty value like an unset one,
 * and otherwise falls back to a socket path.
 */
#include "discovery/bus_addresses.h"

#include <QByteArray>

QString SystemBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket") : QString::fromLocal8Bit(address);
}

QString SessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return QString::fromLocal8Bit(address);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A runtime folder of /run/user/1000 gives unix:path=/run/user/1000/bus.
    return runtime.isEmpty() ? QString() : QStringLiteral("unix:path=") + QString::fromLocal8Bit(runtime) + "/bus";
}
