#pragma once

#include "service/dbus/caller_access.h"
#include "service/objects/discovery/discovery_service_object.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThreadPool>

#include <cstdint>
#include <map>

namespace qrn::bus {

struct CallResult;

// The service's object on the bus. Each client (unique bus name) gets a
// service object of its own at its first call, which lives until the client
// calls Release or leaves the bus. Members that wait for the engine thread
// run on workers and reply from there, so the object's thread never waits
// for the engine; the others run and reply at once.
class CDiscoveryBusObject final : public QDBusVirtualObject {
    Q_OBJECT

public:
    CDiscoveryBusObject(const QDBusConnection& connection, CallerRule rule, QObject* parent = nullptr);
    // Ends every client's service object and waits for the calls in progress.
    ~CDiscoveryBusObject() override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // Clients with a service object; the object's thread only.
    std::size_t ClientCount() const { return m_clients.size(); }

public slots:
    void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // Answers the call, or takes it for later; `refused` when its arguments
    // passed their bounds.
    bool Serve(const QDBusMessage& message, const QDBusConnection& connection, bool* refused);
    // Ends the object's copy of a call it has answered on the connection's
    // thread; `trim` gives the freed memory back to the system.
    void GiveBack(QDBusMessage message, bool trim);
    // Counts the client's service types at AddServiceType and
    // RemoveServiceType; false when an add would pass the bound.
    bool CountServiceTypes(const QString& client, const QString& member, const QString& type);
    // The client's service object, made when it has none; null when none
    // can be made.
    com::CRef<com::CComDiscoveryService> ServiceOf(const QString& client);
    // The service object is released on a worker: its end waits for the
    // engine thread. The reply to the call, if any, follows the release. The
    // name is a copy: it may be the key of the entry that goes.
    void EndClient(QString client, const QDBusMessage& call = QDBusMessage());
    // A call answered later, kept here until then.
    std::uint64_t Hold(const QDBusMessage& call);
    // From any thread: the held call's reply goes from the object's thread.
    void Finish(std::uint64_t id, CallResult result);

    QDBusConnection m_connection;
    CCallerAccess m_access; // the object's thread only
    std::map<QString, com::CRef<com::CComDiscoveryService>> m_clients; // the object's thread only
    std::map<std::uint64_t, QDBusMessage> m_held;                      // the object's thread only
    std::uint64_t m_lastHeld = 0;
    std::map<QString, std::map<QString, int>> m_serviceTypes; // per client, its adds per type; the object's thread only
    QObject* m_connectionThread = nullptr;                     // not owned; lives on the connection's thread
    QThreadPool m_workers;
};

} // namespace qrn::bus
