#pragma once

#include "service/dbus/bus_connection.h"
#include "service/dbus/caller_access.h"

#include <QThread>

#include <functional>
#include <memory>

namespace qrn {
class CQuantityMgr;
}

namespace qrn::bus {

class CDiscoveryBusObject;

// Serves the service's object on a connection from a thread of its own, so
// neither the program's window thread nor the engine thread ever waits for
// a client. The object is served from construction, before the process asks
// for its bus name, so a client started by activation finds it at once.
class CDiscoveryBusHost {
public:
    // The rule says who may call the members that act for the machine; the
    // units object shows the model (an empty one when none is given), which
    // the serving thread alone uses from now on.
    explicit CDiscoveryBusHost(std::unique_ptr<CBusConnection> connection, const CallerRule& rule = {},
                               CQuantityMgr* units = nullptr);
    // Stops serving, gives back what every client changed and waits for the
    // calls in progress.
    ~CDiscoveryBusHost();
    CDiscoveryBusHost(const CDiscoveryBusHost&) = delete;
    CDiscoveryBusHost& operator=(const CDiscoveryBusHost&) = delete;

    // False when the connection refused the object.
    bool IsServing() const { return m_serving; }
    // Asks for the name without queueing behind its owner.
    NameRequestResult RequestName(const QString& name);
    void ReleaseName(const QString& name);
    // Called once, on the serving thread, when the bus ends the connection.
    void OnBusEnded(std::function<void()> handler);

private:
    // Runs the work on the serving thread and waits for it.
    template <typename Work>
    void OnServingThread(Work work);

    QThread m_thread;
    QObject* m_context = nullptr;               // lives in m_thread
    std::unique_ptr<CBusConnection> m_connection; // the serving thread's only
    CDiscoveryBusObject* m_object = nullptr;    // owned; lives in m_thread
    bool m_serving = false;
};

} // namespace qrn::bus
