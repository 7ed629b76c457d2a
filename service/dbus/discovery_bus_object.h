#pragma once

#include "service/dbus/caller_access.h"
#include "service/common/module_lock.h"
#include "service/engine/discovery_engine.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <set>

namespace qrn::bus {

// The object path of a device: its service type and name, escaped.
QString DevicePath(const QString& type, const QString& name);
// The service type and name of a device path; false for any other path.
bool ParseDevicePath(const QString& path, QString* type, QString* name);

// The service's objects under /org/quarn/Discovery2:
// the service itself, each client's browses and the devices. It calls the
// engine directly and keeps, per client, what the client changed in it,
// which it gives back when the client leaves. Members that wait for the
// engine thread run on workers and reply from the object's thread.
class CDiscoveryBusObject final : public QDBusVirtualObject {
    Q_OBJECT

public:
    CDiscoveryBusObject(const QDBusConnection& connection, CallerRule rule, QObject* parent = nullptr);
    // Gives back what every client changed and waits for the calls in progress.
    ~CDiscoveryBusObject() override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

public slots:
    void OnNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    class CSink;
    struct Client {
        std::shared_ptr<CModuleLockHolder> hold = std::make_shared<CModuleLockHolder>();
        std::map<QString, int> typeAdds; // the engine's adds the client holds
        int qcbEnables = 0;
        std::set<std::uint32_t> announced;
        std::map<QString, int> browseTypes; // browses made or being made, per type
        int browses = 0;
    };
    struct Browse {
        QString owner;
        QString type;
    };
    // What a worker's work leaves for the object's thread: the reply to the call.
    using Done = std::function<QDBusMessage(const QDBusMessage& call)>;

    QDBusMessage Serve(const QDBusMessage& message);
    QDBusMessage ServeService(const QDBusMessage& message);
    QDBusMessage ServeBrowse(const QDBusMessage& message, std::uint64_t id);
    QDBusMessage ServeProperties(const QDBusMessage& message);
    QVariant ServiceProperty(const QString& name);
    QVariant DeviceProperty(const QString& type, const QString& name, const QString& property, bool* found);
    QVariantMap DeviceProperties(const QString& type, const QString& name, bool* found);
    QDBusMessage SetProperty(const QDBusMessage& message, const QString& path, const QString& interface,
                             const QString& name, const QVariant& value);

    // The engine, made and started at the first call that needs it.
    CQrnDiscovery& Engine();
    // Runs the work on a worker; its result comes back to the object's thread.
    void OnWorker(const QDBusMessage& call, std::function<Done(CQrnDiscovery&)> work);
    // The call's last copy ends on the connection's thread, which alone may
    // let the bus library read again.
    void Drop(QDBusMessage message);
    // By value: the caller may pass the key of the entry this erases.
    void EndClient(QString client);
    void GiveBack(Client client);
    // Tells the watchers of the service's properties when QCB discovery
    // started or stopped since they were last told.
    void SayQCBState();
    void StartBrowse(const QDBusMessage& call, const QString& type);
    static void LeaveBrowse(Client& client, const QString& type);
    void OnDeviceEvent(int kind, const QString& type, const QString& name);
    void SendToBrowses(const QString& type, const QString& member, const QVariantList& arguments);
    void SendPropertiesChanged(const QString& path, const QString& interface, const QVariantMap& changed);

    QDBusConnection m_connection;
    CCallerAccess m_access; // the object's thread only
    CRef<CQrnDiscovery> m_engine;
    std::unique_ptr<CSink> m_sink;
    std::map<QString, Client> m_clients;     // the object's thread only
    std::map<std::uint64_t, Browse> m_browses; // the object's thread only
    std::uint64_t m_lastBrowse = 0;
    std::map<std::uint64_t, QDBusMessage> m_held; // calls answered later; the object's thread only
    std::uint64_t m_lastHeld = 0;
    QObject* m_connectionThread = nullptr; // not owned
    bool m_qcbRunning = false; // as the watchers were last told; the object's thread only
    QThreadPool m_workers;
};

} // namespace qrn::bus
