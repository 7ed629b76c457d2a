/*
 * Opens named bus connections after registering the D-Bus types; the static initialiser runs once
 * per process, and threads calling meanwhile wait for it.
 */
#include "discovery/bus_connection.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMetaType>

QDBusConnection ConnectToBus(const QString& address, const QString& name)
{
    static const bool registered = [] {
        qRegisterMetaType<QDBusArgument>();
        qRegisterMetaType<QDBusVariant>();
        qRegisterMetaType<QDBusObjectPath>();
        qRegisterMetaType<QDBusMessage>();
        return true;
    }();
    Q_UNUSED(registered);
    return QDBusConnection::connectToBus(address, name);
}
