#pragma once

#include "service/dbus/caller_access.h"

#include <QDBusConnection>
#include <QThread>

namespace qrn::bus {

class CDiscoveryBusObject;

// Serves the service's object on a connection from a thread of its own, so
// neither the program's window thread nor the engine thread ever waits for
// a client. The object is served from construction, before the process asks
// for its bus name, so a client started by activation finds it at once.
class CDiscoveryBusHost {
public:
    // The rule says who may call the members that act for the machine.
    explicit CDiscoveryBusHost(const QDBusConnection& connection, const CallerRule& rule = {});
    // Stops serving, gives back what every client changed and waits for the
    // calls in progress.
    ~CDiscoveryBusHost();
    CDiscoveryBusHost(const CDiscoveryBusHost&) = delete;
    CDiscoveryBusHost& operator=(const CDiscoveryBusHost&) = delete;

    // False when the connection refused the object.
    bool IsServing() const { return m_serving; }

private:
    QDBusConnection m_connection;
    QThread m_thread;
    CDiscoveryBusObject* m_object = nullptr; // owned; lives in m_thread
    bool m_serving = false;
};

} // namespace qrn::bus
