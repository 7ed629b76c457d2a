#pragma once

#include <QDBusConnection>
#include <QString>

// A private connection to the bus at the address, under the name, made once
// Qt's D-Bus types are registered in this thread: otherwise the connection's
// own thread and this one could register them at once, and a reply read
// meanwhile names a type that is not there yet.
QDBusConnection ConnectToBus(const QString& address, const QString& name);
