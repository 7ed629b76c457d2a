#pragma once

#include "service/dbus/caller_access.h"
#include "service/dbus/bus_connection.h"
#include "service/common/module_lock.h"
#include "service/engine/discovery_engine.h"

#include "service/dbus/bus_message.h"
#include "service/dbus/device_lookup.h"
#include "service/dbus/ping_calls.h"
#include "service/dbus/units_bus_object.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <span>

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
class CDiscoveryBusObject final : public QObject {
    Q_OBJECT

public:
    // Serves on the connection, which the object's thread alone uses, and
    // shows the units model, which it alone uses while it exists.
    CDiscoveryBusObject(CBusConnection& connection, CallerRule rule, CQuantityMgr& units, QObject* parent = nullptr);
    // Gives back what every client changed and waits for the calls in progress.
    ~CDiscoveryBusObject() override;

    // The description of the object at the path, with its child nodes;
    // false when there is no object there.
    bool Introspect(const QString& path, QString* document) const;
    // False leaves the call to the bus library's own answer.
    bool HandleCall(const CBusMessage& message);
    // Sees every call first; true when it answered in the library's stead.
    bool FilterCall(const CBusMessage& message);
    void OnNameLeft(const QString& name);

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
        // The devices the owner has heard of: each is added once, however
        // the listing at the start and the engine's events interleave.
        std::set<QString> devices;
        // Told nothing of the devices known at its start: it hears every
        // change and removal, of those it was not told of too.
        bool fromNow = false;
    };
    // What a worker's work leaves for the object's thread: the reply to the call.
    using Done = std::function<CBusMessage(const CBusMessage& call)>;

    bool ServeIntrospect(const CBusMessage& message);
    CBusMessage Serve(const CBusMessage& message);
    struct Member;
    static const Member kMembers[];
    static const Member kBrowserMembers[];
    static const Member kDeviceMembers[];
    // A call to one of the interface's members: its name, signature and
    // bounds checked, then the member's own function. A client that calls
    // the service's own interface holds the process (`holds`).
    CBusMessage ServeMember(const CBusMessage& message, const char* interface, std::span<const Member> members,
                            bool holds);
    CBusMessage ListDevices(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage GetDevice(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage FindDevices(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage AddServiceType(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage AddServiceTypeFromNow(const CBusMessage& call, const QVariantList& arguments);
    // Either add; `tellKnown` false leaves out the devices known at the call.
    CBusMessage AddBrowse(const CBusMessage& call, const QVariantList& arguments, bool tellKnown);
    CBusMessage Resolve(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage ResolveLocation(const CBusMessage& call, const QVariantList& arguments);
    // Every location's when `location` is null.
    CBusMessage StartResolve(const CBusMessage& call, const std::string& type, const std::string& device,
                             const std::string* location);
    CBusMessage Ping(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage EnableQCBDiscovery(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage Announce(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage Revoke(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage SetAnnounceProperties(const CBusMessage& call, const QVariantList& arguments);
    // The browse at the call's path when it is the caller's; 0 for none.
    std::uint64_t CallersBrowse(const CBusMessage& message) const;
    // The browse's Free, the caller's browse at the call's path.
    CBusMessage FreeBrowse(const CBusMessage& call, const QVariantList& arguments);
    // The device's at the call's path.
    CBusMessage GetAddresses(const CBusMessage& call, const QVariantList& arguments);
    CBusMessage ServeUnits(const CBusMessage& message);
    struct PropertyTarget;
    struct PropertiesMember;
    struct Writable;
    static const PropertiesMember kPropertiesMembers[];
    static const Writable kWritable[];
    // The Properties interface: the object and the call checked, then the
    // member's own function with the object's values.
    CBusMessage ServeProperties(const CBusMessage& message);
    // False with the error to answer when the call's path holds no object
    // the caller may ask.
    bool FindPropertyTarget(const CBusMessage& message, PropertyTarget* target, CBusMessage* error) const;
    QVariantMap PropertiesOf(const PropertyTarget& target, bool* found);
    CBusMessage GetProperty(const CBusMessage& call, const QVariantList& arguments, const PropertyTarget& target,
                            const QVariantMap& all);
    CBusMessage GetAllProperties(const CBusMessage& call, const QVariantList& arguments, const PropertyTarget& target,
                                 const QVariantMap& all);
    CBusMessage SetProperty(const CBusMessage& call, const QVariantList& arguments, const PropertyTarget& target,
                            const QVariantMap& all);
    CBusMessage SetQCBBitrate(const CBusMessage& call, const PropertyTarget& target, const QVariant& value);
    CBusMessage SetAutoResolve(const CBusMessage& call, const PropertyTarget& target, const QVariant& value);
    // A browse made once the engine browses its type: its reply, the
    // devices known unless it is from now on, AllForNow.
    CBusMessage OpenBrowse(const CBusMessage& call, const QString& client, const QString& type, bool added,
                           bool tellKnown);
    void TellKnownDevices(std::uint64_t id);
    QStringList DeviceNodes(const QString* type) const;
    QVariantMap DeviceProperties(const QString& type, const QString& name, bool* found);

    // The engine, made and started at the first call that needs it.
    CQrnDiscovery& Engine();
    // Runs the work on a worker; its result comes back to the object's thread.
    void OnWorker(const CBusMessage& call, std::function<Done(CQrnDiscovery&)> work);
    // The call held, and what a thread runs for it.
    std::function<void()> Held(const CBusMessage& call, std::function<Done(CQrnDiscovery&)> work);
    // By value: the caller may pass the key of the entry this erases.
    void EndClient(QString client);
    void GiveBack(Client client);
    // Tells the watchers of the service's properties when QCB discovery
    // started or stopped since they were last told.
    void SayQCBState();
    void StartBrowse(const CBusMessage& call, const QString& type, bool tellKnown);
    static void LeaveBrowse(Client& client, const QString& type);
    void OnDeviceEvent(int kind, const QString& type, const QString& name);
    enum class Heard { Added, Changed, Removed };
    void SendToBrowses(const QString& type, const QString& name, Heard heard, const QString& member,
                       const QVariantList& arguments);
    void SendPropertiesChanged(const QString& path, const QString& interface, const QVariantMap& changed);

    CBusConnection& m_connection;
    CCallerAccess m_access; // the object's thread only
    CRef<CQrnDiscovery> m_engine;
    std::unique_ptr<CSink> m_sink;
    std::map<QString, Client> m_clients;     // the object's thread only
    std::map<std::uint64_t, Browse> m_browses; // the object's thread only
    CDeviceLookup m_lookup;                    // the object's thread only
    std::uint64_t m_lastBrowse = 0;
    std::map<std::uint64_t, CBusMessage> m_held; // calls answered later; the object's thread only
    std::uint64_t m_lastHeld = 0;
    std::atomic<int> m_resolvesAhead{0}; // answered, not yet started
    bool m_qcbRunning = false; // as the watchers were last told; the object's thread only
    CPingCalls m_pings;
    CUnitsBusObject m_units;
    QThreadPool m_workers;
};

} // namespace qrn::bus
