#pragma once

// Inside of the discovery client library: one bus connection and the
// client's state at the service, shared by a discovery object and the
// device objects it handed out.

#include "discovery/quarn_discovery.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QDBusServiceWatcher;
class QTimer;

namespace qrn_discovery {

// What the client holds of one device of its browses: its names from the
// browse's signals, its TXT and first location from DeviceChanged or from
// one read of its properties.
struct KnownDevice {
    QString type;
    QString name;
    QString domain;
    bool read = false;
    std::string txt;           // "key=value" items as the program reads them; empty when none
    bool hasLocation = false;  // address below is valid
    CQrnDiscoveryDeviceAddress address;
};

class CClient final : public QObject {
    Q_OBJECT

public:
    // Connects to the bus the service is on; check IsConnected. A bus that
    // ends is connected to again when it comes back: at the next call, and,
    // while there is a sink, by a check each second.
    CClient();
    ~CClient() override;

    bool IsConnected() const { return m_connected; }
    // The service runs on the bus, or the bus can start it.
    bool ServicePresent() const;
    // A call to the service, bounded; the reply's arguments, or false when
    // it failed or answered an error (then in `error`, when given).
    bool Call(const QString& method, const QVariantList& arguments, QVariantList* results = nullptr,
              bool again = true, QDBusError* error = nullptr);
    // One property of one of the service's objects, bounded.
    bool Property(const QString& path, const QString& interface, const QString& name, QVariant* value);

    // The signals already received are taken in (on the client's own
    // thread) and the devices waiting for their read are read: after a call,
    // the client's copy is as new as its reply. Sinks may hear of changes
    // meanwhile.
    void Settle();
    // A round trip to the service's instance that holds this client's
    // browses, then Settle: the sink has heard all the service said before.
    // False without the service or when another instance answered.
    bool CatchUp();
    // A device the service listed: of a type browsed here and not in the
    // copy yet (its signal still on its way), it waits for a read. False for
    // a type not browsed here, which the copy never holds.
    bool Adopt(const QString& path, const QString& type, const QString& name, const QString& domain);
    // The properties of devices the copy does not hold, read now, a window
    // at a time; an unread entry where a read failed.
    std::vector<KnownDevice> ReadNow(const std::vector<QString>& paths);
    // The copy of a device of this client's browses, once read; false when
    // the client holds none (then the service is asked).
    bool Known(const QString& path, KnownDevice* copy) const;
    // The object path of the device in the copy, or empty.
    QString KnownPath(const QString& type, const QString& name, KnownDevice* copy) const;
    bool Usable() const { return m_connected && !m_ended; }

    void SetSink(IDiscoveryEvents* sink);
    void AddType(const std::string& type);
    bool RemoveType(const std::string& type);
    // Ends the client at the service; later calls fail.
    void End();

private slots:
    // A signal of one of this client's browses.
    void OnBrowseSignal(const QDBusMessage& signal);
    void OnOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void CheckBus();
    // Devices added since the last time: read, then the sink is told.
    void ReadAdded();

private:
    // The system bus when the service is there, else the session bus, else
    // the system bus; false when neither can be reached.
    bool Connect();
    void Disconnect();
    // The connection is up, or made again; a service on a new bus gets what
    // this client set.
    bool EnsureConnected();
    QDBusMessage Send(const QString& method, const QVariantList& arguments);
    // A browse of the type at the service; its path, or empty.
    QString Browse(const std::string& type);
    // The service has a new owner: what this client set there is set again.
    void Restore(const QString& owner, const QString& during);
    // A live browse of the type is kept here.
    bool Watches(const QString& type) const;
    // The devices waiting for a read are read, a window of them at a time.
    void ReadWaiting();
    // Each path's properties into its copy, the reads sent a window at a
    // time and then waited for; `read` set where one was answered (the
    // domain kept where the answer has none).
    void ReadProperties(const std::vector<QString>& paths, std::vector<KnownDevice>& copies);
    void Forget(const QString& path);
    void ForgetAll();

    QString m_name;
    QDBusConnection m_connection;
    bool m_connected = false;
    bool m_ended = false;
    int m_connections = 0; // connections made, for their names
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_busCheck = nullptr;
    QString m_owner; // the service instance that holds this client's state
    std::vector<std::string> m_types; // every add, in order
    std::vector<std::optional<QString>> m_wideTypes; // each add's type as the bus's text; none when it is not one
    IDiscoveryEvents* m_sink = nullptr;
    std::vector<QString> m_browses; // the browse of each add, in order; empty when none was made
    // The copy: devices handed out may be read from other threads.
    mutable std::mutex m_copyLock;
    // By object path: the paths share a long beginning, which a hash reads
    // once and an ordered map at each of its comparisons.
    std::unordered_map<QString, KnownDevice> m_known;
    std::deque<QString> m_waiting;          // paths to read, oldest first
    bool m_readScheduled = false;
    bool m_addedUnsaid = false; // devices were added that the sink has not heard of
};

} // namespace qrn_discovery
