/*
 * Implements the discovery interfaces over D-Bus: QrnDiscoveryCreate makes a CDiscovery whose
 * CClient owns the bus connection, the browses registered at the service and a copy of the devices
 * they announce. Signals fill that copy through OnBrowseSignal and ReadAdded, listings fill its
 * gaps through Adopt and Settle, and CDevice looks there before it asks the service. When a reply
 * or an owner change shows another service instance, Restore drops the copy and registers the
 * types again. CDiscovery and its CDevices share the client, but QrnDiscoveryDestroy ends it
 * earlier, after which Call and Property fail.
 */
#include "discovery/quarn_discovery.h"

#include "discovery/quarn_discovery_client.h"
#include "platform/ansi_text.h"
#include "platform/ip_address_text.h"
#include "platform/socket_api.h"
#include "platform/winsock_errors.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusServiceWatcher>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

Q_LOGGING_CATEGORY(lcQrnDiscovery, "kvr.discovery", QtInfoMsg)

namespace qrn_discovery {

namespace {

const QString kBusName = QStringLiteral("org.quarn.Discovery2");
const QString kPath = QStringLiteral("/org/quarn/Discovery2");
const QString kServiceInterface = QStringLiteral("org.quarn.Discovery2");
const QString kBrowserInterface = QStringLiteral("org.quarn.Discovery2.Browser");
const QString kDeviceInterface = QStringLiteral("org.quarn.Discovery2.Device");
// A hung service would otherwise hang the caller, often the GUI thread.
constexpr int kCallTimeoutMs = 5000;
// How often a client with a sink looks whether its bus has ended.
constexpr int kBusCheckMs = 1000;
// Reads of devices' properties in flight at once: far below the bus's bound
// on a connection's pending replies.
constexpr std::size_t kReadWindow = 64;

// Only ever counts up, so the connection names built from it are not used twice in one process.
std::atomic<int> g_clients{0};

// Callers hand over code page text while the bus carries Unicode. The way there and back can lose
// characters, which AddType tests for.
QString Wide(const std::string& text)
{
    return AnsiToUnicode(text);
}

std::string Narrow(const QString& text)
{
    return UnicodeToAnsi(text);
}

// Asks the bus daemon itself and not the service, so it is answered while the service is away and
// does not start it. An error or a timeout comes back as a message of another type than
// ReplyMessage, which the callers must test before they read the arguments.
QDBusMessage BusCall(const QDBusConnection& connection, const QString& member, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), member);
    call.setArguments(arguments);
    return connection.call(call, QDBus::Block, kCallTimeoutMs);
}

// The unique name of the service's instance on the bus, or empty.
QString ServiceOwner(const QDBusConnection& connection)
{
    const QDBusMessage owner = BusCall(connection, QStringLiteral("GetNameOwner"), {kBusName});
    return owner.type() == QDBusMessage::ReplyMessage ? owner.arguments().value(0).toString() : QString();
}

// The service runs on this bus, or the bus can start it.
bool HasService(const QDBusConnection& connection)
{
    // A running service costs one round trip; the second question is put only when nobody owns the
    // name. A service that the bus could start counts as present, so Connect can settle on a bus
    // where it does not run yet.
    const QDBusMessage owned = BusCall(connection, QStringLiteral("NameHasOwner"), {kBusName});
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool())
        return true;
    const QDBusMessage activatable = BusCall(connection, QStringLiteral("ListActivatableNames"), {});
    return activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(kBusName);
}

// The buses' addresses are read at each connection (the bus library keeps
// the first it read for its shared connections).
QString SystemBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/run/dbus/system_bus_socket") : QString::fromLocal8Bit(address);
}

QString SessionBusAddress()
{
    // An address given outright wins over the runtime directory. With only
    // XDG_RUNTIME_DIR=/run/user/1000 the result is unix:path=/run/user/1000/bus; with neither
    // variable it is empty.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return QString::fromLocal8Bit(address);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : QStringLiteral("unix:path=") + QString::fromLocal8Bit(runtime) + "/bus";
}

struct DeviceName {
    QString type;
    QString name;
    QString domain;
    QString path;
};

bool ReadDevice(const QDBusArgument& argument, DeviceName& device)
{
    // The path read as the text it is: the bus library checked every path
    // of the reply when it came, and a listing carries thousands.
    argument.beginStructure();
    argument >> device.type >> device.name >> device.domain >> device.path;
    argument.endStructure();
    return true;
}

// The service's value inside a property's variant.
const QDBusArgument* Container(const QVariant& value, QDBusArgument::ElementType type, QDBusArgument* holder)
{
    // A property missing from a GetAll reply arrives here as an invalid variant and gives null,
    // which the readers treat like an empty value.
    if (!value.canConvert<QDBusArgument>())
        return nullptr;
    *holder = value.value<QDBusArgument>();
    // Returned as a pointer to const because QDBusArgument's const functions read while its
    // non-const ones of the same names write. It points into the caller's holder, which must
    // outlive it.
    return holder->currentType() == type ? holder : nullptr;
}

// TXT items by key as the text the program reads: "key=value" "flag".
std::string TxtText(const QVariant& value)
{
    QDBusArgument holder;
    const QDBusArgument* argument = Container(value, QDBusArgument::MapType, &holder);
    if (!argument)
        return {};
    QStringList items;
    argument->beginMap();
    while (!argument->atEnd()) {
        QString key;
        QByteArray bytes;
        argument->beginMapEntry();
        *argument >> key >> bytes;
        argument->endMapEntry();
        // An item without bytes becomes its key alone: the key sn with the bytes 123 and the key
        // flag with none give "sn=123" "flag". An empty map gives an empty text, which
        // get_Properties reports as a failure.
        items << QLatin1Char('"') + key + (bytes.isEmpty() ? QString() : QLatin1Char('=') + QString::fromUtf8(bytes)) +
                     QLatin1Char('"');
    }
    argument->endMap();
    return Narrow(items.join(QLatin1Char(' ')));
}

// The first location as the record the program reads: all zero until it is
// resolved.
bool FirstAddress(const QVariant& value, CQrnDiscoveryDeviceAddress* address)
{
    // True means that the device has a location at all, not that its address is known. When the
    // value is no array or an empty one, the result is false and the caller's record keeps what it
    // held.
    QDBusArgument holder;
    const QDBusArgument* argument = Container(value, QDBusArgument::ArrayType, &holder);
    if (!argument)
        return false;
    argument->beginArray();
    bool found = false;
    if (!argument->atEnd()) {
        QString location;
        qint32 interface = 0;
        QString interfaceName;
        bool resolved = false;
        QString text;
        quint16 port = 0;
        argument->beginStructure();
        *argument >> location >> interface >> interfaceName >> resolved >> text >> port;
        argument->endStructure();
        found = true;
        *address = CQrnDiscoveryDeviceAddress();
        // Only a resolved location is parsed, first as IPv4 (family 2), then as IPv6 (family 23,
        // not Linux's own AF_INET6 value of 10). If neither fits, the family stays 0 and the
        // record is cleared again, so that nothing a failed parse may have put into m_addr is
        // left.
        const std::string numeric = text.toStdString();
        if (resolved && ParseIpV4Address(numeric, address->m_addr))
            address->m_family = 2;
        else if (resolved && ParseIpV6Address(numeric, address->m_addr))
            address->m_family = 23;
        if (address->m_family != 0) {
            address->m_port = port;
            address->m_interface = interface;
        } else {
            *address = CQrnDiscoveryDeviceAddress();
        }
    }
    while (!argument->atEnd())
        argument->asVariant();
    argument->endArray();
    return found;
}

// Anything but an array gives an empty list, also the invalid variant that stands in for a reply
// without arguments. The argument is const so that beginArray and its companions read rather than
// write.
std::vector<DeviceName> ReadDevices(const QVariant& value)
{
    std::vector<DeviceName> devices;
    if (!value.canConvert<QDBusArgument>())
        return devices;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return devices;
    argument.beginArray();
    while (!argument.atEnd()) {
        DeviceName device;
        ReadDevice(argument, device);
        devices.push_back(device);
    }
    argument.endArray();
    return devices;
}

// One device of a listing. Type, name, domain and path are fixed when it is made, while TXT and
// address are looked up at each call, so a browsed device shows what the latest signal brought.
// Its share in the client keeps the connection's owner alive even after the CDiscovery that made
// it is gone.
class CDevice final : public CQrnCounted<IQrnDiscoveryServiceDevice> {
public:
    // `listed`: for a device of a type not browsed here, its properties as
    // they were read with the listing that made this object.
    CDevice(std::shared_ptr<CClient> client, const DeviceName& device, KnownDevice listed = {})
        : m_client(std::move(client)), m_type(device.type), m_name(device.name), m_domain(device.domain),
          m_path(device.path), m_listed(std::move(listed))
    {
    }

    std::int32_t QueryInterface(const char* interfaceName, void** out) override
    {
        if (!out)
            return kQrnFail;
        *out = nullptr;
        if (!interfaceName
            || (std::strcmp(interfaceName, "IUnknown") != 0
                && std::strcmp(interfaceName, "IQrnDiscoveryServiceDevice") != 0))
            return kQrnNoInterface;
        // Each successful query adds a reference, which the caller has to give back. A refused one
        // leaves the count alone and the result null.
        AddRef();
        *out = static_cast<IQrnDiscoveryServiceDevice*>(this);
        return kQrnOk;
    }
    std::int32_t get_Name(std::string* name) override { return Text(m_name, name); }
    std::int32_t get_ServiceType(std::string* type) override { return Text(m_type, type); }
    std::int32_t get_Domain(std::string* domain) override { return Text(m_domain, domain); }
    std::int32_t get_Properties(std::string* properties) override
    {
        if (!properties || !m_client->Usable())
            return kQrnFail;
        KnownDevice known;
        // A copy that was read settles the answer, also when its TXT is empty: the call then fails
        // without asking the service. Only a device that neither the client nor the listing has
        // read costs a blocking call here.
        if (Copy(&known)) {
            if (known.txt.empty())
                return kQrnFail;
            *properties = known.txt;
            return kQrnOk;
        }
        QVariant value;
        if (!m_client->Property(m_path, kDeviceInterface, QStringLiteral("Txt"), &value))
            return kQrnFail;
        const std::string text = TxtText(value);
        if (text.empty())
            return kQrnFail;
        *properties = text;
        return kQrnOk;
    }
    std::int32_t get_Address(CQrnDiscoveryDeviceAddress* address) override
    {
        if (!address || !m_client->Usable())
            return kQrnFail;
        KnownDevice known;
        if (Copy(&known)) {
            // Fails only when the device has no location. One that is listed but not resolved
            // succeeds with an all-zero record, so callers must look at m_family before they use
            // the address.
            if (!known.hasLocation)
                return kQrnFail;
            *address = known.address;
            return kQrnOk;
        }
        QVariant value;
        if (!m_client->Property(m_path, kDeviceInterface, QStringLiteral("Addresses"), &value))
            return kQrnFail;
        return FirstAddress(value, address) ? kQrnOk : kQrnFail;
    }

private:
    // The client's copy, else what the listing read; false when neither
    // holds the device (then the service is asked).
    bool Copy(KnownDevice* copy) const
    {
        // The client's copy goes first because signals keep it new; what the listing read stays as
        // it was when this object was made. The latter serves types that are not browsed here, for
        // which no signal updates the copy.
        if (m_client->Known(m_path, copy))
            return true;
        if (!m_listed.read)
            return false;
        *copy = m_listed;
        return true;
    }
    static std::int32_t Text(const QString& value, std::string* out)
    {
        if (!out)
            return kQrnFail;
        *out = Narrow(value);
        return kQrnOk;
    }

    std::shared_ptr<CClient> m_client;
    QString m_type;
    QString m_name;
    QString m_domain;
    QString m_path;
    const KnownDevice m_listed;
};

// Turns the interface's calls into calls of the shared CClient, and keeps the last counted listing
// for the list call that follows it. It holds no device data beyond that listing.
class CDiscovery final : public CQrnCounted<IDiscovery> {
public:
    explicit CDiscovery(std::shared_ptr<CClient> client) : m_client(std::move(client)) {}

    std::int32_t QueryInterface(const char* interfaceName, void** out) override
    {
        if (!out)
            return kQrnFail;
        *out = nullptr;
        if (!interfaceName
            || (std::strcmp(interfaceName, "IUnknown") != 0 && std::strcmp(interfaceName, "IDiscovery") != 0))
            return kQrnNoInterface;
        AddRef();
        *out = static_cast<IDiscovery*>(this);
        return kQrnOk;
    }
    std::int32_t SetEventSink(IDiscoveryEvents* sink) override
    {
        m_client->SetSink(sink);
        return kQrnOk;
    }
    std::int32_t Reserved() override { return kQrnFail; }
    std::int32_t AddServiceType(const char* serviceType) override
    {
        if (!serviceType)
            return 0;
        // The kept listing was made before this type was added and can lack its devices, so the
        // next list call must ask again. The result is 1 even while the service is away, since the
        // client keeps the type for later.
        ForgetCounted();
        m_client->AddType(serviceType);
        return 1;
    }
    std::int32_t RemoveServiceType(const char* serviceType) override
    {
        // The kept listing may still name devices of the type about to go.
        ForgetCounted();
        return serviceType && m_client->RemoveType(serviceType) ? 1 : 0;
    }
    std::int32_t GetDevices(IQrnDiscoveryServiceDevice** devices, std::int32_t capacity) override
    {
        return Fill(nullptr, devices, capacity);
    }
    std::int32_t GetServiceDevices(const char* serviceType, IQrnDiscoveryServiceDevice** devices,
                                   std::int32_t capacity) override
    {
        if (!serviceType)
            return 0;
        const QString type = Wide(serviceType);
        return Fill(&type, devices, capacity);
    }
    std::int32_t GetDevice(const char* serviceType, const char* name, IQrnDiscoveryServiceDevice** device) override
    {
        if (!device)
            return 0;
        *device = nullptr;
        if (serviceType && name && m_client->Usable()) {
            // A device of this client's browses: its copy answers.
            m_client->Settle();
            // Settle has just applied the signals that were waiting, so a device removed a moment
            // ago is not found here and one just added can be. Only on a miss is the service
            // asked.
            KnownDevice known;
            const QString path = m_client->KnownPath(Wide(serviceType), Wide(name), &known);
            if (!path.isEmpty()) {
                *device = new CDevice(m_client, DeviceName{known.type, known.name, known.domain, path});
                return 1;
            }
        }
        QVariantList results;
        if (!serviceType || !name
            || !m_client->Call(QStringLiteral("GetDevice"), {Wide(serviceType), Wide(name)}, &results))
            return 0;
        DeviceName found{Wide(serviceType), Wide(name), {}, results.value(0).value<QDBusObjectPath>().path()};
        QVariant domain;
        // The service's answer holds only a path. The domain is read to complete the object, and
        // if that read fails the device counts as not found.
        if (found.path.isEmpty() || !m_client->Property(found.path, kDeviceInterface, QStringLiteral("Domain"), &domain))
            return 0;
        found.domain = domain.toString();
        *device = new CDevice(m_client, found);
        return 1;
    }
    std::int32_t Resolve(const char* serviceType, const char* name) override
    {
        if (!serviceType || !name)
            return kQrnFail;
        // Success says that the service took the request, not that an address is known by now.
        return m_client->Call(QStringLiteral("Resolve"), {Wide(serviceType), Wide(name)}) ? kQrnOk : kQrnFail;
    }

    void End() { m_client->End(); }
    bool ServicePresent() const { return m_client->ServicePresent(); }
    bool CatchUp() { return m_client->CatchUp(); }
    // Keeps a refusal apart from other failures, so that a caller can tell a user without the
    // right from a service that is away. If Call fails before it sends anything, because the
    // client has ended or no bus is there, the error stays blank and the result is kQrnFail.
    std::int32_t EnableQCB(bool enable)
    {
        QDBusError error;
        if (m_client->Call(QStringLiteral("EnableQCBDiscovery"), {enable}, nullptr, true, &error))
            return kQrnOk;
        // The bus's policy refuses before the service can.
        const bool denied = error.type() == QDBusError::AccessDenied
            || error.name() == QLatin1String("org.quarn.Discovery2.Error.AccessDenied");
        qCInfo(lcQrnDiscovery, "QCB discovery %s: %s: %s", denied ? "refused" : "failed", qUtf8Printable(error.name()),
               qUtf8Printable(error.message()));
        return denied ? kQrnAccessDenied : kQrnFail;
    }

private:
    // Counts when there is no array or no room, else fills the array with at most capacity new
    // objects. With three devices, a counting call returns 3 and keeps the listing; a call with
    // room for two right after it takes that listing, makes two objects and returns 2, with no
    // second ListDevices. A failed listing gives 0, just like an empty one.
    std::int32_t Fill(const QString* type, IQrnDiscoveryServiceDevice** devices, std::int32_t capacity)
    {
        const bool counting = !devices || capacity <= 0;
        std::vector<DeviceName> found;
        if (counting || !TakeCounted(type, &found)) {
            QVariantList results;
            if (!m_client->Call(QStringLiteral("ListDevices"), {}, &results))
                return 0;
            found = ReadDevices(results.value(0));
            // ListDevices takes no type, so the reply is narrowed here by exact comparison.
            if (type) {
                found.erase(std::remove_if(found.begin(), found.end(),
                                           [&](const DeviceName& device) { return device.type != *type; }),
                            found.end());
            }
        }
        if (counting) {
            // Taken before the list is moved into the kept listing, which leaves found without its
            // devices.
            const auto count = static_cast<std::int32_t>(found.size());
            KeepCounted(type, std::move(found));
            return count;
        }
        const std::size_t n = std::min(found.size(), static_cast<std::size_t>(capacity));
        // The devices' TXT and addresses come from the client's copy: what
        // the reply's signals brought, and one read of each it lacks. Those
        // of types other clients browse, which the copy never holds, are
        // read with the listing, all together, not a call per property.
        std::vector<std::size_t> outside;
        // Runs alongside outside: paths[k] belongs to found[outside[k]]. If of three devices only
        // the one at index 1 is of a type not browsed here, outside holds 1, paths holds one path,
        // and read[0] ends up in listed[1].
        std::vector<QString> paths;
        for (std::size_t i = 0; i < n; ++i) {
            if (!m_client->Adopt(found[i].path, found[i].type, found[i].name, found[i].domain)) {
                outside.push_back(i);
                paths.push_back(found[i].path);
            }
        }
        // Must follow the loop: Adopt only queues the devices the copy lacks, and this reads them
        // together. Objects made without it would ask the service once per property.
        m_client->Settle();
        std::vector<KnownDevice> listed(n);
        // Gives one entry per path even when nothing could be read, so read[k] below exists for
        // each k. Entries of listed that are not filled stay unread, and their devices rely on the
        // client's copy.
        std::vector<KnownDevice> read = m_client->ReadNow(paths);
        for (std::size_t k = 0; k < outside.size(); ++k)
            listed[outside[k]] = std::move(read[k]);
        for (std::size_t i = 0; i < n; ++i)
            devices[i] = new CDevice(m_client, found[i], std::move(listed[i]));
        return static_cast<std::int32_t>(n);
    }

    // The library's callers count, then list with room for what the count
    // said: the listing a count was made from serves the list that follows
    // it at once on the same thread, instead of a second listing call (each
    // carries every browsed device, thousands of them in a paddock).
    struct CountedListing {
        std::thread::id thread;
        std::optional<QString> type; // none for every type
        std::chrono::steady_clock::time_point at;
        std::vector<DeviceName> devices;
    };
    // A listing older than this is dropped, so that a later call sees the devices that came or
    // went since.
    static constexpr std::chrono::milliseconds kCountedListingKept{100};

    void KeepCounted(const QString* type, std::vector<DeviceName> devices)
    {
        // There is one place for all threads and types: a newer count replaces an older one,
        // whoever made it. The lock covers just this exchange and is not held during a bus call.
        const std::lock_guard<std::mutex> hold(m_countedLock);
        m_counted = CountedListing{std::this_thread::get_id(), type ? std::optional<QString>(*type) : std::nullopt,
                                   std::chrono::steady_clock::now(), std::move(devices)};
    }
    bool TakeCounted(const QString* type, std::vector<DeviceName>* devices)
    {
        const std::lock_guard<std::mutex> hold(m_countedLock);
        if (!m_counted)
            return false;
        // Taken out before it is judged, so a listing serves at most once and a call that does not
        // fit drops it too. After a count of one type, listing another type finds the thread equal
        // but the type different, returns false and leads to a new ListDevices. No type at all
        // differs from every given type, even an empty one.
        CountedListing counted = std::move(*m_counted);
        m_counted.reset();
        const std::optional<QString> wanted = type ? std::optional<QString>(*type) : std::nullopt;
        if (counted.thread != std::this_thread::get_id() || counted.type != wanted
            || std::chrono::steady_clock::now() - counted.at > kCountedListingKept)
            return false;
        *devices = std::move(counted.devices);
        return true;
    }
    void ForgetCounted()
    {
        const std::lock_guard<std::mutex> hold(m_countedLock);
        m_counted.reset();
    }

    std::shared_ptr<CClient> m_client;
    std::mutex m_countedLock;
    std::optional<CountedListing> m_counted;
};

} // namespace

// The name ending in none belongs to no connection, which makes m_connection a usable but
// unconnected object until Connect replaces it.
CClient::CClient()
    : m_name(QStringLiteral("qrn-discovery-%1").arg(++g_clients)), m_connection(QStringLiteral("qrn-discovery-none"))
{
    m_busCheck = new QTimer(this);
    m_busCheck->setInterval(kBusCheckMs);
    connect(m_busCheck, &QTimer::timeout, this, &CClient::CheckBus);
    // A failure is not reported from here; QrnDiscoveryCreate asks IsConnected afterwards. The
    // timer set up above runs only while there is a sink.
    Connect();
}

// Prefers the system bus when the service runs or can be started there, then any session bus that
// answers, then a system bus without the service, where its arrival can still be noticed. The
// first client's first attempt uses qrn-discovery-1-1-system and, if needed,
// qrn-discovery-1-1-session. Each connection not chosen is let go by name, since Qt would
// otherwise keep it open.
bool CClient::Connect()
{
    // Names of their own: a connection that ended keeps its name until it is let go.
    const QString base = m_name + QStringLiteral("-%1").arg(++m_connections);
    const QString systemName = base + QStringLiteral("-system");
    const QString sessionName = base + QStringLiteral("-session");
    QDBusConnection system = QDBusConnection::connectToBus(SystemBusAddress(), systemName);
    if (system.isConnected() && HasService(system)) {
        m_connection = system;
    } else {
        QDBusConnection session = QDBusConnection::connectToBus(SessionBusAddress(), sessionName);
        if (session.isConnected()) {
            m_connection = session;
            QDBusConnection::disconnectFromBus(systemName);
        } else {
            QDBusConnection::disconnectFromBus(sessionName);
            if (system.isConnected())
                m_connection = system;
            else
                QDBusConnection::disconnectFromBus(systemName);
        }
    }
    m_connected = m_connection.isConnected();
    if (!m_connected)
        return false;
    // The signals of this client's browses, whatever their paths.
    for (const QString& member :
         {QStringLiteral("DeviceAdded"), QStringLiteral("DeviceRemoved"), QStringLiteral("DeviceChanged")})
        m_connection.connect(kBusName, QString(), kBrowserInterface, member, this, SLOT(OnBrowseSignal(QDBusMessage)));
    // Tells OnOwnerChanged when the service comes, goes or is replaced. It is tied to this
    // connection, so Disconnect deletes it and each new connection gets its own.
    m_watcher = new QDBusServiceWatcher(kBusName, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &CClient::OnOwnerChanged);
    // The new connection has no browses yet. In the constructor there are no types to register;
    // after a loss EnsureConnected does it through Restore.
    return true;
}

void CClient::Disconnect()
{
    // The watcher goes before the connection it listens on, and the connection's name is read
    // before the handle is replaced. The types stay in m_types, from which Restore registers them
    // on the next connection; owner and copies belong to the old one and are dropped.
    delete m_watcher;
    m_watcher = nullptr;
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connection.name());
    m_connection = QDBusConnection(QStringLiteral("qrn-discovery-none"));
    m_connected = false;
    m_owner.clear();
    ForgetAll();
}

// True means that there is a bus, not that the service is on it.
bool CClient::EnsureConnected()
{
    if (m_connected && m_connection.isConnected())
        return true;
    Disconnect();
    if (!Connect())
        return false;
    // An instance already running gets the types at once. If there is none, m_owner stays empty,
    // and the first reply that Call receives differs from it and brings the Restore then.
    const QString owner = ServiceOwner(m_connection);
    if (!owner.isEmpty())
        Restore(owner, QString());
    return true;
}

CClient::~CClient()
{
    Disconnect();
}

// Waits without running an event loop, so signals that arrive meanwhile stay queued for this
// object until Settle or the event loop delivers them. It does not look at the connection; that is
// left to the callers.
QDBusMessage CClient::Send(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kPath, kServiceInterface, method);
    call.setArguments(arguments);
    return m_connection.call(call, QDBus::Block, kCallTimeoutMs);
}

bool CClient::Call(const QString& method, const QVariantList& arguments, QVariantList* results, bool again,
                   QDBusError* error)
{
    if (m_ended || !EnsureConnected())
        return false;
    QDBusMessage reply = Send(method, arguments);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error)
            *error = QDBusError(reply);
        return false;
    }
    // A reply from another instance than the one holding this client's state:
    // the service was restarted.
    if (!reply.service().isEmpty() && reply.service() != m_owner) {
        // If m_owner is :1.5 and the reply comes from :1.9, the new instance answered before it
        // knew this client's types. They are registered first; where again is set the call is then
        // repeated, so that the caller gets an answer that takes them into account.
        Restore(reply.service(), method);
        if (again) {
            reply = Send(method, arguments);
            if (reply.type() != QDBusMessage::ReplyMessage)
                return false;
        }
    }
    if (results)
        *results = reply.arguments();
    return true;
}

// Unlike Call, it does not reconnect and does not compare the reply's sender with m_owner.
bool CClient::Property(const QString& path, const QString& interface, const QString& name, QVariant* value)
{
    if (!m_connected || m_ended)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, kCallTimeoutMs);
    // Get answers with a single variant, which is unwrapped so that the readers above get the
    // value inside it.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    *value = reply.arguments().front().value<QDBusVariant>().variant();
    return true;
}

// The path returned names the browse at the service and is needed later to free it. An empty one
// means that the registration failed.
QString CClient::Browse(const std::string& type)
{
    const QDBusMessage reply = Send(QStringLiteral("AddServiceType"), {Wide(type)});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    // This call may itself have started the service. Without noting the sender here, the next
    // reply would look like one from a new instance and register the types a second time.
    m_owner = reply.service();
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

void CClient::Restore(const QString& owner, const QString&)
{
    // The browses ended with the instance that held them; the new ones
    // bring the new instance's devices, each read once.
    m_owner = owner;
    // The old copies go before the new browses are made, as a path from the former instance may
    // name another device at this one. A type whose registration fails gets an empty path and
    // counts as not watched.
    ForgetAll();
    for (std::size_t i = 0; i < m_types.size(); ++i)
        m_browses[i] = Browse(m_types[i]);
}

// The timer follows the change between having a sink and having none; replacing one sink with
// another leaves it running.
void CClient::SetSink(IDiscoveryEvents* sink)
{
    // The browses' signals come whether or not a sink hears them; a sink
    // is told when the bus goes.
    if (sink && !m_sink)
        m_busCheck->start();
    else if (!sink && m_sink)
        m_busCheck->stop();
    m_sink = sink;
}

// m_types, m_browses and m_wideTypes share their index, so each gets an entry here even when the
// browse could not be made. A type added twice has two entries and two browses.
void CClient::AddType(const std::string& type)
{
    // Kept even when the service is away: it gets the type when it comes.
    m_browses.push_back(m_connected && !m_ended ? Browse(type) : QString());
    m_types.push_back(type);
    // A type the code page lacks does not come back to itself: no device's
    // type is taken for it.
    const QString wide = Wide(type);
    // An entry without a value equals no device's type, so Watches is false for it even though its
    // browse exists.
    m_wideTypes.push_back(Narrow(wide) == type ? std::optional<QString>(wide) : std::nullopt);
}

// Takes away one entry per call: a type added twice is still watched through its second entry, and
// its copies stay until that one goes as well.
bool CClient::RemoveType(const std::string& type)
{
    const auto found = std::find(m_types.begin(), m_types.end(), type);
    if (found == m_types.end())
        return false;
    // Index and path are taken before the first erase, which makes the iterators into the changed
    // vectors invalid.
    const auto index = found - m_types.begin();
    const auto browse = m_browses.begin() + index;
    const QString path = *browse;
    m_types.erase(found);
    m_browses.erase(browse);
    m_wideTypes.erase(m_wideTypes.begin() + index);
    // No browse of the type left: nothing keeps its devices' copies new.
    const QString wide = Wide(type);
    if (!Watches(wide)) {
        const std::lock_guard<std::mutex> hold(m_copyLock);
        for (auto known = m_known.begin(); known != m_known.end();)
            known = known->second.type == wide ? m_known.erase(known) : std::next(known);
    }
    // The result is not looked at, since the type is already gone from this client. Signals that
    // the browse sent before this call still arrive and are sorted out by OnBrowseSignal.
    if (!path.isEmpty() && m_connected && !m_ended)
        m_connection.call(QDBusMessage::createMethodCall(kBusName, path, kBrowserInterface, QStringLiteral("Free")),
                          QDBus::Block, kCallTimeoutMs);
    return true;
}

void CClient::End()
{
    if (m_ended)
        return;
    if (m_connected) {
        // The sink goes first, so that it hears nothing more while the browses are freed. That has
        // to happen while the connection is open; the connection itself is closed only by the
        // destructor, once no CDiscovery or CDevice shares the client.
        m_sink = nullptr;
        for (const QString& path : m_browses) {
            if (!path.isEmpty())
                m_connection.call(QDBusMessage::createMethodCall(kBusName, path, kBrowserInterface, QStringLiteral("Free")),
                                  QDBus::Block, kCallTimeoutMs);
        }
    }
    m_busCheck->stop();
    // Not taken back: from here on Call and Property fail, and the handlers for signals, owner
    // changes and the timer return at once.
    m_ended = true;
    ForgetAll();
}

// The signals read here begin with path, type, name and domain; DeviceChanged adds the locations
// and the TXT items. The sink is called with m_copyLock released, because a sink that asks a
// device for its address gets to Known, which takes the same lock.
void CClient::OnBrowseSignal(const QDBusMessage& signal)
{
    if (m_ended)
        return;
    const QVariantList arguments = signal.arguments();
    const QString path = arguments.value(0).value<QDBusObjectPath>().path();
    // A signal still on its way from a browse this client has freed keeps nothing.
    const bool watched = Watches(arguments.value(1).toString());
    if (signal.member() == QLatin1String("DeviceAdded")) {
        if (!watched) {
            if (m_sink)
                m_sink->OnDevicesChanged();
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(m_copyLock);
            // A second add for a path that is known refreshes its names, keeps the TXT and address
            // already read, and queues no second read.
            const auto [entry, added] = m_known.try_emplace(path);
            KnownDevice& known = entry->second;
            known.type = arguments.value(1).toString();
            known.name = arguments.value(2).toString();
            known.domain = arguments.value(3).toString();
            if (added)
                m_waiting.push_back(path);
        }
        // The sink hears of it once it is read; a burst of adds is read together.
        m_addedUnsaid = true;
        // With 500 adds handled in one go, the first schedules the read and the others find the
        // flag set: one round of reads and one call to the sink follow.
        if (!m_readScheduled) {
            m_readScheduled = true;
            QTimer::singleShot(0, this, &CClient::ReadAdded);
        }
        return;
    }
    if (signal.member() == QLatin1String("DeviceRemoved")) {
        // The path may still stand in m_waiting; ReadWaiting passes over paths that have no entry.
        Forget(path);
        if (m_sink)
            m_sink->OnDevicesChanged();
        return;
    }
    if (!watched) {
        if (m_sink) {
            const std::string type = Narrow(arguments.value(1).toString());
            const std::string device = Narrow(arguments.value(2).toString());
            m_sink->OnDeviceChanged(type.c_str(), device.c_str());
        }
        return;
    }
    // The signal carries all that a read would bring, so it replaces the entry whole and marks it
    // as read. A read of the same device still under way is thereby discarded when it returns.
    KnownDevice changed;
    changed.type = arguments.value(1).toString();
    changed.name = arguments.value(2).toString();
    changed.domain = arguments.value(3).toString();
    changed.hasLocation = FirstAddress(arguments.value(4), &changed.address);
    changed.txt = TxtText(arguments.value(5));
    changed.read = true;
    // Made before changed is moved into the map, since the sink needs them afterwards.
    const std::string type = Narrow(changed.type);
    const std::string device = Narrow(changed.name);
    {
        const std::lock_guard<std::mutex> hold(m_copyLock);
        m_known[path] = std::move(changed);
    }
    if (m_sink)
        m_sink->OnDeviceChanged(type.c_str(), device.c_str());
}

void CClient::ReadAdded()
{
    // Cleared before the reads, so that an add handled from now on can schedule a round of its
    // own.
    m_readScheduled = false;
    ReadWaiting();
    // Settle may have read the new devices already, leaving nothing to read here; the sink still
    // has to hear of them, which is why this flag is kept apart from the queue. It is cleared
    // before the call, as the sink may call back into this client.
    const bool say = m_addedUnsaid;
    m_addedUnsaid = false;
    if (say && m_sink && !m_ended)
        m_sink->OnDevicesChanged();
}

// Brings the copy up to the signals received so far, then reads what is queued. Events can only be
// sent from the object's own thread; on another one just the reading is done. A waiting removal or
// change can call the sink from in here, so the caller must not hold m_copyLock.
void CClient::Settle()
{
    // The signals that came before the last reply wait as events of this object.
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    ReadWaiting();
}

// True says that the copy reflects every signal the service sent before it answered the ping.
// False tells the caller not to rely on the copy: no instance is known, the bus or the service did
// not answer, or another instance did.
bool CClient::CatchUp()
{
    if (!Usable() || m_owner.isEmpty() || !m_connection.isConnected())
        return false;
    // Messages from one connection to another keep their order: the
    // signals sent before the answer are in before it.
    const QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kPath, QStringLiteral("org.freedesktop.DBus.Peer"),
                                                             QStringLiteral("Ping"));
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    // The types have only just been registered with this instance, so the copy was emptied and the
    // devices are still to come.
    if (reply.service() != m_owner) {
        Restore(reply.service(), QString());
        return false;
    }
    Settle();
    return true;
}

// False leaves the device to the caller, since no browse here would keep a copy of it new. True
// promises only an entry: Known does not show it until Settle has read its properties.
bool CClient::Adopt(const QString& path, const QString& type, const QString& name, const QString& domain)
{
    if (path.isEmpty() || !Watches(type))
        return false;
    const std::lock_guard<std::mutex> hold(m_copyLock);
    if (m_known.count(path) != 0)
        return true;
    KnownDevice& known = m_known[path];
    known.type = type;
    known.name = name;
    known.domain = domain;
    m_waiting.push_back(path);
    return true;
}

// The result has one entry per path, in the same order, whatever happens. An entry that could not
// be read has read unset, and CDevice then asks the service itself.
std::vector<KnownDevice> CClient::ReadNow(const std::vector<QString>& paths)
{
    std::vector<KnownDevice> copies(paths.size());
    if (Usable() && m_connection.isConnected())
        ReadProperties(paths, copies);
    return copies;
}

// Hands out a copy made under the lock and not a reference, since a signal may replace or remove
// the entry at any time. An entry still waiting to be read counts as unknown.
bool CClient::Known(const QString& path, KnownDevice* copy) const
{
    const std::lock_guard<std::mutex> hold(m_copyLock);
    const auto found = m_known.find(path);
    if (found == m_known.end() || !found->second.read)
        return false;
    *copy = found->second;
    return true;
}

QString CClient::KnownPath(const QString& type, const QString& name, KnownDevice* copy) const
{
    const std::lock_guard<std::mutex> hold(m_copyLock);
    // The map is keyed by path, so finding a device by type and name means walking it.
    for (const auto& [path, known] : m_known) {
        if (known.read && known.type == type && known.name == name) {
            *copy = known;
            return path;
        }
    }
    return {};
}

bool CClient::Watches(const QString& type) const
{
    // Asked for each device of every listing: no conversions.
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        // An empty path means that the service has no browse for this entry, so no signals would
        // come for it.
        if (!m_browses[i].isEmpty() && m_wideTypes[i] == type)
            return true;
    }
    return false;
}

// Works the queue off in rounds: 150 waiting devices are read as 64, 64 and 22. The lock is held
// to pick a round and to store it, but not during the reads, so that Known can answer meanwhile.
// Devices that were removed or already read by then drop out of the queue without a call.
void CClient::ReadWaiting()
{
    while (Usable() && m_connection.isConnected()) {
        std::vector<QString> paths;
        std::vector<KnownDevice> reads;
        {
            const std::lock_guard<std::mutex> hold(m_copyLock);
            while (!m_waiting.empty() && paths.size() < kReadWindow) {
                const auto known = m_known.find(m_waiting.front());
                if (known != m_known.end() && !known->second.read) {
                    paths.push_back(m_waiting.front());
                    // The whole entry is copied, because type and name do not come with the
                    // properties and must survive when the result replaces the entry below.
                    reads.push_back(known->second);
                }
                m_waiting.pop_front();
            }
        }
        if (paths.empty())
            return;
        ReadProperties(paths, reads);
        const std::lock_guard<std::mutex> hold(m_copyLock);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            // Looked up again because the lock was free during the reads and the entry may be gone
            // or replaced.
            const auto found = m_known.find(paths[i]);
            // A signal that came meanwhile is newer than the read.
            if (found == m_known.end() || found->second.read)
                continue;
            if (!reads[i].read) {
                // Asked again at the service when a caller needs it.
                m_known.erase(found);
                continue;
            }
            found->second = std::move(reads[i]);
        }
    }
}

// Both vectors must have the same length: copies[i] receives what paths[i] answers. The caller
// must not hold m_copyLock, since this waits for the service.
void CClient::ReadProperties(const std::vector<QString>& paths, std::vector<KnownDevice>& copies)
{
    // Sent a window at a time, then waited for: the service answers them
    // back to back instead of one round trip each.
    for (std::size_t first = 0; first < paths.size(); first += kReadWindow) {
        const std::size_t last = std::min(paths.size(), first + kReadWindow);
        std::vector<QDBusPendingCall> calls;
        calls.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                kBusName, paths[i], QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
            call << kDeviceInterface;
            calls.push_back(m_connection.asyncCall(call, kCallTimeoutMs));
        }
        for (std::size_t i = first; i < last; ++i) {
            // calls starts anew with each window: for i = 70 in the window that begins at 64, this
            // is calls[6].
            QDBusPendingCall& pending = calls[i - first];
            pending.waitForFinished();
            const QDBusMessage reply = pending.reply();
            // A failed read leaves its entry as it was, with read unset, and the other devices of
            // the window are still read.
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                continue;
            const QVariantMap all = qdbus_cast<QVariantMap>(reply.arguments().front());
            KnownDevice& copy = copies[i];
            copy.hasLocation = FirstAddress(all.value(QStringLiteral("Addresses")), &copy.address);
            copy.txt = TxtText(all.value(QStringLiteral("Txt")));
            // Without a Domain in the reply the value already in the copy stays, which for a
            // queued device is the one from its signal or listing.
            copy.domain = all.value(QStringLiteral("Domain"), copy.domain).toString();
            copy.read = true;
        }
    }
}

void CClient::Forget(const QString& path)
{
    const std::lock_guard<std::mutex> hold(m_copyLock);
    m_known.erase(path);
}

void CClient::ForgetAll()
{
    // The queue goes together with the entries, as its paths mean nothing without them.
    const std::lock_guard<std::mutex> hold(m_copyLock);
    m_known.clear();
    m_waiting.clear();
}

bool CClient::ServicePresent() const
{
    // Asks the bus each time instead of trusting m_owner, which is empty when the service can be
    // started but has not answered yet. It can cost two blocking calls.
    return m_connected && HasService(m_connection);
}

void CClient::OnOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    if (m_ended)
        return;
    // A reply may have shown the new instance before this signal was handled, and Call has then
    // restored the types already; the comparison keeps them from being registered twice.
    if (!newOwner.isEmpty() && newOwner != m_owner)
        Restore(newOwner, QString());
    // Gone, or another instance with devices of its own: what was listed is no longer so.
    if (m_sink)
        m_sink->OnDevicesChanged();
}

void CClient::CheckBus()
{
    if (m_ended || !m_sink || (m_connected && m_connection.isConnected()))
        return;
    // Said when the end is first seen, and again once a bus is back.
    const bool ended = m_connected;
    // A failed attempt goes through Disconnect, which clears m_connected, so ended is true only on
    // the first tick after a loss. If the bus is lost before tick 1 and returns before tick 6, the
    // sink is told at ticks 1 and 6 and not in between.
    const bool back = EnsureConnected();
    if ((ended || back) && m_sink)
        m_sink->OnDevicesChanged();
}

} // namespace qrn_discovery

int QrnDiscoveryCreate(IDiscovery** discovery)
{
    if (!discovery)
        return 0;
    *discovery = nullptr;
    // Qt's D-Bus connections and the client's timer need the application object.
    if (!QCoreApplication::instance())
        return 0;
    auto client = std::make_shared<qrn_discovery::CClient>();
    // A bus without the service is enough here, because the types wait for it;
    // QrnDiscoveryServicePresent tells the two cases apart.
    if (!client->IsConnected())
        return 0;
    *discovery = new qrn_discovery::CDiscovery(std::move(client));
    return 1;
}

int QrnDiscoveryServicePresent(IDiscovery* discovery)
{
    auto* own = dynamic_cast<qrn_discovery::CDiscovery*>(discovery);
    // Objects of other makes answer for themselves by answering calls.
    return own == nullptr || own->ServicePresent() ? 1 : 0;
}

int QrnDiscoveryCatchUp(IDiscovery* discovery)
{
    auto* own = dynamic_cast<qrn_discovery::CDiscovery*>(discovery);
    // Zero for an object that was not made here, so its caller lists the devices instead of
    // relying on a copy.
    return own && own->CatchUp() ? 1 : 0;
}

std::int32_t QrnDiscoveryEnableQCB(IDiscovery* discovery, int enabled)
{
    auto* own = dynamic_cast<qrn_discovery::CDiscovery*>(discovery);
    return own ? own->EnableQCB(enabled != 0) : kQrnFail;
}

// Ends the client's work but neither deletes the object nor clears the holder. Devices still held
// keep the client through their share of it: their names go on being answered.
void QrnDiscoveryDestroy(IDiscovery** holder)
{
    if (!holder || !*holder)
        return;
    if (auto* discovery = dynamic_cast<qrn_discovery::CDiscovery*>(*holder))
        discovery->End();
}

// Only opens a datagram socket and closes it again; nothing is bound or sent. The error is fetched
// straight after the failed call, before another one can change it.
int QrnDiscoveryIPv6Check(const wchar_t* title)
{
    const int fd = Sockets().Socket(AF_INET6, SOCK_DGRAM, 0);
    const int error = fd < 0 ? Sockets().LastError() : 0;
    if (fd >= 0)
        Sockets().Close(fd);
    const QString who = title ? QString::fromWCharArray(title) : QString();
    if (fd >= 0)
        qCDebug(lcQrnDiscovery, "%s: IPv6 sockets are available", qUtf8Printable(who));
    else
        qCInfo(lcQrnDiscovery, "%s: IPv6 sockets are not available (%s)", qUtf8Printable(who), GetWinsockErrorText(error).c_str());
    return fd >= 0 ? 1 : 0;
}
