#pragma once

#include "comms/discovered_device.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QDBusError;
class QDBusServiceWatcher;
class QTimer;

// One client of the discovery service on the message bus (the contract is
// service/dbus/org.quarn.Discovery2.xml), used on the thread that made it,
// whose event loop brings the service's signals. Every call waits at most
// 5 s. When the service comes back after it went away, the client browses
// its types again. It keeps a copy of the devices of its browses, from the
// browses' signals and one read of each device added, indexed by name, so
// listings make no call per device; the service looks serial numbers up.
class CDiscoveryClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool qcbEnabled READ QcbEnabled)
    Q_PROPERTY(int qcbBitrate READ QcbBitrate WRITE SetQcbBitrate)

public:
    enum class QcbAnswer { Done, Refused, Failed };

    // Connects to the system bus when the service is there, else the session
    // bus, else the system bus; check IsConnected.
    CDiscoveryClient();
    ~CDiscoveryClient() override;

    virtual bool IsConnected() const { return m_connected; }
    // The service runs on the client's bus, or the bus can start it.
    virtual bool ServicePresent() const;
    // Whether a browse's signals also tell of the devices known when it
    // begins (so they do unless told otherwise): a copy kept from signals
    // needs them; a client that looks devices up leaves them out, and its
    // browse then costs the same however many devices the service knows.
    // Set before the first browse.
    void SetTellsKnownDevices(bool tells) { m_tellsKnown = tells; }
    // One browse of the type, kept even while the service is away; each is
    // matched by one StopBrowse.
    virtual void Browse(const std::string& type);
    // False when the type was not browsed.
    virtual bool StopBrowse(const std::string& type);
    // The service's devices of the type, or of every type when it is empty,
    // in the service's order; those of other clients' browses read with it.
    virtual std::vector<DiscoveredDevice> Devices(const std::string& type = {});
    virtual std::optional<DiscoveredDevice> Device(const std::string& type, const std::string& name);
    // The devices of this client's browses that may have the serial number
    // (a "ser" item, or a name ending in it), in the order of the browses and
    // then by name: one call, nothing listed.
    virtual std::vector<DiscoveredDevice> DevicesWithSerial(const std::string& serial);
    // Asks for a fresh address, shown by later reads and signals.
    virtual bool Resolve(const std::string& type, const std::string& name);
    // One enable of QCB discovery given (true) or given back (false).
    // Refused when the bus or the service refuses the caller.
    virtual QcbAnswer EnableQcb(bool enable);
    // Ends the client at the service; later calls fail.
    virtual void End();

    // The service's settings; -1 for a bitrate the service did not answer.
    bool QcbEnabled() const;
    int QcbBitrate() const;
    bool SetQcbBitrate(int bitrate);

signals:
    // Devices were added or removed, or the service changed hands.
    void DevicesChanged();
    void DeviceChanged(const QString& type, const QString& name);
    void ServiceLost();
    void ServiceBack();

protected:
    // For the tests' clients: no bus.
    struct NoBus {};
    explicit CDiscoveryClient(NoBus);

private slots:
    void OnBrowseSignal(const QDBusMessage& signal);
    void OnOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void CheckBus();
    void ReadAdded();

private:
    struct Known {
        DiscoveredDevice device;
        bool read = false;
    };

    bool Connect();
    // The browse signals hooked to OnBrowseSignal, or unhooked, alike.
    using BusHook = bool (QDBusConnection::*)(const QString&, const QString&, const QString&, const QString&, QObject*,
                                              const char*);
    void HookBrowseSignals(BusHook hook);
    void Disconnect();
    bool EnsureConnected();
    bool Usable() const { return m_connected && !m_ended; }
    QDBusMessage Send(const QString& method, const QVariantList& arguments);
    // A reply from another instance than the one holding this client's
    // browses: they are made again, and the call sent again once.
    bool Call(const QString& method, const QVariantList& arguments, QVariantList* results = nullptr,
              QDBusError* error = nullptr);
    QString BrowseAtService(const std::string& type);
    QVariant Setting(const QString& name) const;
    void Restore(const QString& owner);
    bool Watches(const QString& type) const;
    // Signals already received taken in, then the devices waiting read.
    void Settle();
    void ReadWaiting();
    // Each path's device read into its entry, the reads sent a window at a
    // time and then waited for; `read` set where one was answered.
    void ReadDevices(const std::vector<QString>& paths, std::vector<Known>& entries);
    Known* Entry(const QString& path, const QString& type, const QString& name, const QString& domain);
    void Store(const QString& path, Known entry);
    void Forget(const QString& path);
    void ForgetAll();

    QString m_name;
    QDBusConnection m_connection;
    bool m_connected = false;
    bool m_ended = false;
    bool m_tellsKnown = true;
    int m_connections = 0;
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_busCheck = nullptr;
    QString m_owner;
    std::vector<std::string> m_types; // every browse, in order
    std::vector<QString> m_browses;    // each browse's path at the service; empty when none
    // By object path: the paths share a long beginning, which a hash reads once.
    std::unordered_map<QString, Known> m_known;
    std::unordered_map<std::string, QString> m_byName; // type + '/' + name: path
    std::deque<QString> m_waiting;
    bool m_readScheduled = false; // after adds, which are said once they are read
};

// Makes the client a discovery manager or cache holds; null when no message
// bus can be reached. The tests hand in their own.
using DiscoveryClientMaker = std::function<std::unique_ptr<CDiscoveryClient>()>;
std::unique_ptr<CDiscoveryClient> MakeDiscoveryClient();
// Whether the machine can open IPv6 sockets; the result is only logged.
bool CheckIPv6(const QString& title);
