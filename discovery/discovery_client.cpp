/*
 * Talks to the discovery service over D-Bus and keeps a local copy of the devices whose types this
 * client browses. Calls block with a timeout and first restore a lost connection, while signals
 * and a timer report changes as they come. Types and browse paths are parallel lists that outlive
 * a connection, so the browses can be made again when the service or bus returns. New devices are
 * entered with their names, queued, and read in batches; queries settle the waiting signals and
 * reads before they use the copy. After the client is ended, calls fail and signals are ignored.
 */
#include "discovery/discovery_client.h"

#include "discovery/bus_addresses.h"
#include "discovery/bus_connection.h"

#include "platform/socket_api.h"
#include "platform/winsock_errors.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

// Debug messages are off by default, so a successful IPv6 check stays quiet while a failed one is
// logged.
Q_LOGGING_CATEGORY(lcDiscoveryClient, "kvr.discovery", QtInfoMsg)

namespace {

const QString kBusName = QStringLiteral("org.quarn.Discovery2");
const QString kPath = QStringLiteral("/org/quarn/Discovery2");
const QString kServiceInterface = QStringLiteral("org.quarn.Discovery2");
const QString kBrowserInterface = QStringLiteral("org.quarn.Discovery2.Browser");
const QString kDeviceInterface = QStringLiteral("org.quarn.Discovery2.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A hung service would otherwise hang the caller, often the GUI thread.
constexpr int kCallTimeoutMs = 5000;
constexpr int kBusCheckMs = 1000;
// Reads in flight at once: far below the bus's bound on a connection's pending replies.
constexpr std::size_t kReadWindow = 64;

// Connection names are shared by the whole process, and a name in use yields the existing
// connection; the counter keeps clients apart, even when they are made in different threads.
std::atomic<int> g_clients{0};

// Addressed to the bus daemon itself, so it works whether or not the discovery service is running.
QDBusMessage BusCall(const QDBusConnection& connection, const QString& member, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), member);
    call.setArguments(arguments);
    return connection.call(call, QDBus::Block, kCallTimeoutMs);
}

// Asking for the owner does not start the service. An error reply, as for a name nobody owns,
// gives an empty string.
QString ServiceOwner(const QDBusConnection& connection)
{
    const QDBusMessage owner = BusCall(connection, QStringLiteral("GetNameOwner"), {kBusName});
    return owner.type() == QDBusMessage::ReplyMessage ? owner.arguments().value(0).toString() : QString();
}

// A service that is not running still counts when the bus can start it on demand, so the second
// question is asked only after the first gave no owner.
bool HasService(const QDBusConnection& connection)
{
    const QDBusMessage owned = BusCall(connection, QStringLiteral("NameHasOwner"), {kBusName});
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool())
        return true;
    const QDBusMessage activatable = BusCall(connection, QStringLiteral("ListActivatableNames"), {});
    return activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(kBusName);
}

QDBusMessage ServiceCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kPath, kServiceInterface, method);
    call.setArguments(arguments);
    return call;
}

std::string NameKey(const std::string& type, const std::string& name)
{
    return type + '/' + name;
}

// The contract's value inside a variant, as the bus library hands it over,
// given to `read` when it is of the type; read only through a const
// argument (the others write).
template <class Read>
void ReadVariant(const QVariant& value, QDBusArgument::ElementType type, Read read)
{
    // A value of another shape is skipped without calling the reader, so callers end up with an
    // empty list instead of a misread one.
    if (!value.canConvert<QDBusArgument>())
        return;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() == type)
        read(argument);
}

// a{say}
void ReadTxt(const QDBusArgument& argument, TxtItems& items)
{
    // Items are appended in the order received. Values are copied by length, so zero bytes inside
    // them survive.
    argument.beginMap();
    while (!argument.atEnd()) {
        QString key;
        QByteArray bytes;
        argument.beginMapEntry();
        argument >> key >> bytes;
        argument.endMapEntry();
        items.emplace_back(key.toStdString(), bytes.toStdString());
    }
    argument.endMap();
}

// a(sisbsq)
void ReadAddresses(const QDBusArgument& argument, std::vector<DiscoveredAddress>& addresses)
{
    argument.beginArray();
    while (!argument.atEnd()) {
        QString location, interfaceName, text;
        qint32 interface = 0;
        bool resolved = false;
        quint16 port = 0;
        argument.beginStructure();
        // The order and the widths of these variables must match the structure's signature, a
        // 32-bit signed interface index and a 16-bit unsigned port included.
        argument >> location >> interface >> interfaceName >> resolved >> text >> port;
        argument.endStructure();
        addresses.push_back(
            {location.toStdString(), interface, interfaceName.toStdString(), resolved, text.toStdString(), port});
    }
    argument.endArray();
}

TxtItems ReadTxt(const QVariant& value)
{
    TxtItems items;
    ReadVariant(value, QDBusArgument::MapType, [&](const QDBusArgument& argument) { ReadTxt(argument, items); });
    return items;
}

std::vector<DiscoveredAddress> ReadAddresses(const QVariant& value)
{
    std::vector<DiscoveredAddress> addresses;
    ReadVariant(value, QDBusArgument::ArrayType,
                [&](const QDBusArgument& argument) { ReadAddresses(argument, addresses); });
    return addresses;
}

struct Listed {
    QString type, name, domain, path;
};

// a(ssso); with `found`, a(sssoa(sisbsq)a{say}) read into it too.
std::vector<Listed> ReadListing(const QVariant& value, std::vector<DiscoveredDevice>* found = nullptr)
{
    std::vector<Listed> devices;
    ReadVariant(value, QDBusArgument::ArrayType, [&](const QDBusArgument& argument) {
        argument.beginArray();
        while (!argument.atEnd()) {
            // The path read as the text it is: the bus library checked every path of the reply.
            Listed& device = devices.emplace_back();
            argument.beginStructure();
            argument >> device.type >> device.name >> device.domain >> device.path;
            // Only the longer form carries these two fields, addresses before text items. Both
            // lists grow together, so equal positions mean the same device.
            if (found) {
                DiscoveredDevice& read = found->emplace_back(DiscoveredDevice{
                    device.type.toStdString(), device.name.toStdString(), device.domain.toStdString(), {}, {}});
                ReadAddresses(argument, read.addresses);
                ReadTxt(argument, read.txt);
            }
            argument.endStructure();
        }
        argument.endArray();
    });
    return devices;
}

} // namespace

// Starts with a connection under a name that was never opened, which simply reports itself as not
// connected.
CDiscoveryClient::CDiscoveryClient(NoBus)
    : m_name(QStringLiteral("qrn-discovery-%1").arg(++g_clients)), m_connection(QStringLiteral("qrn-discovery-none"))
{
}

CDiscoveryClient::CDiscoveryClient() : CDiscoveryClient(NoBus())
{
    m_busCheck = new QTimer(this);
    m_busCheck->setInterval(kBusCheckMs);
    connect(m_busCheck, &QTimer::timeout, this, &CDiscoveryClient::CheckBus);
    if (Connect())
        m_busCheck->start();
}

CDiscoveryClient::~CDiscoveryClient()
{
    Disconnect();
}

bool CDiscoveryClient::Connect()
{
    // Names of their own: a connection that ended keeps its name until it is let go.
    const QString base = m_name + QStringLiteral("-%1").arg(++m_connections);
    const QString systemName = base + QStringLiteral("-system");
    const QString sessionName = base + QStringLiteral("-session");
    QDBusConnection system = ConnectToBus(SystemBusAddress(), systemName);
    // The system bus wins only if the service runs or can be started there. Otherwise a reachable
    // session bus is taken, even without the service, and a system bus lacking the service is the
    // last resort. The connection not chosen is closed by its name.
    if (system.isConnected() && HasService(system)) {
        m_connection = system;
    } else {
        QDBusConnection session = ConnectToBus(SessionBusAddress(), sessionName);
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
    HookBrowseSignals(&QDBusConnection::connect);
    m_watcher = new QDBusServiceWatcher(kBusName, m_connection, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &CDiscoveryClient::OnOwnerChanged);
    return true;
}

// Hooking and unhooking share this code because a disconnect must repeat the arguments of its
// connect exactly. The empty path matches signals from any object, so one hook per member serves
// all browses.
void CDiscoveryClient::HookBrowseSignals(BusHook hook)
{
    for (const QString& member :
         {QStringLiteral("DeviceAdded"), QStringLiteral("DeviceRemoved"), QStringLiteral("DeviceChanged")})
        (m_connection.*hook)(kBusName, QString(), kBrowserInterface, member, this, SLOT(OnBrowseSignal(QDBusMessage)));
}

void CDiscoveryClient::Disconnect()
{
    // Nothing of this client stays hooked to the connection: when Qt closes
    // it, it unhooks what is left in the bus's own thread, which may be while
    // this client is being destroyed here.
    delete m_watcher;
    m_watcher = nullptr;
    if (m_connected) {
        HookBrowseSignals(&QDBusConnection::disconnect);
        QDBusConnection::disconnectFromBus(m_connection.name());
    }
    m_connection = QDBusConnection(QStringLiteral("qrn-discovery-none"));
    m_connected = false;
    m_owner.clear();
    ForgetAll();
}

// Types and their browse slots survive the reconnect. If the service already runs on the new bus,
// its browses are made again here; if not, that waits until an owner appears or a call is
// answered.
bool CDiscoveryClient::EnsureConnected()
{
    if (m_connected && m_connection.isConnected())
        return true;
    Disconnect();
    if (!Connect())
        return false;
    const QString owner = ServiceOwner(m_connection);
    if (!owner.isEmpty())
        Restore(owner);
    return true;
}

bool CDiscoveryClient::ServicePresent() const
{
    return m_connected && HasService(m_connection);
}

QDBusMessage CDiscoveryClient::Send(const QString& method, const QVariantList& arguments)
{
    return m_connection.call(ServiceCall(method, arguments), QDBus::Block, kCallTimeoutMs);
}

bool CDiscoveryClient::Call(const QString& method, const QVariantList& arguments, QVariantList* results,
                            QDBusError* error)
{
    if (m_ended || !EnsureConnected())
        return false;
    QDBusMessage reply = Send(method, arguments);
    // The sender's unique name tells one service instance from another. An unknown sender means
    // that the browses must be placed with it. After a restart the first answer was given before
    // those browses existed, so the request is repeated once they do.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.service().isEmpty() && reply.service() != m_owner) {
        // A first answer only names the instance: sent again, a call that
        // counts (an enable) would count twice.
        const bool restarted = !m_owner.isEmpty();
        Restore(reply.service());
        if (restarted)
            reply = Send(method, arguments);
    }
    // Reached with either the first or the repeated reply; the caller's error is filled only from
    // a bus reply, not when there was no connection.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error)
            *error = QDBusError(reply);
        return false;
    }
    if (results)
        *results = reply.arguments();
    return true;
}

// Returns the object path of the new browse, or an empty string on failure. It also records which
// instance answered, so the next call's reply is not mistaken for a restart.
QString CDiscoveryClient::BrowseAtService(const std::string& type)
{
    const QVariantList arguments{QString::fromStdString(type)};
    QDBusMessage reply = Send(m_tellsKnown ? QStringLiteral("AddServiceType") : QStringLiteral("AddServiceTypeFromNow"),
                              arguments);
    // A service (or bus policy) from before the browse from now on: the
    // devices known come too, which costs only time.
    if (!m_tellsKnown && reply.type() == QDBusMessage::ErrorMessage
        && (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
            || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")))
        reply = Send(QStringLiteral("AddServiceType"), arguments);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    m_owner = reply.service();
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

void CDiscoveryClient::Restore(const QString& owner)
{
    // The browses ended with the instance that held them; the new ones
    // bring the new instance's devices, each read once.
    m_owner = owner;
    // Cleared before browsing again, since object paths of the former instance mean nothing to the
    // new one.
    ForgetAll();
    for (std::size_t i = 0; i < m_types.size(); ++i)
        m_browses[i] = BrowseAtService(m_types[i]);
}

// Both lists grow by one even when the browse cannot be made. The empty path keeps the positions
// aligned and is filled when the browses are restored.
void CDiscoveryClient::Browse(const std::string& type)
{
    m_browses.push_back(Usable() ? BrowseAtService(type) : QString());
    m_types.push_back(type);
}

bool CDiscoveryClient::StopBrowse(const std::string& type)
{
    const auto found = std::find(m_types.begin(), m_types.end(), type);
    if (found == m_types.end())
        return false;
    const auto browse = m_browses.begin() + (found - m_types.begin());
    const QString path = *browse;
    m_types.erase(found);
    m_browses.erase(browse);
    // No browse of the type left: nothing keeps its devices' copies new.
    std::vector<QString> gone;
    // The type is already off the list, so it is still watched only if the same type was browsed
    // more than once. Paths are collected first because forgetting one changes the map being
    // walked.
    for (const auto& [known, entry] : m_known) {
        if (entry.device.type == type && !Watches(QString::fromStdString(type)))
            gone.push_back(known);
    }
    for (const QString& known : gone)
        Forget(known);
    if (!path.isEmpty() && Usable())
        m_connection.call(QDBusMessage::createMethodCall(kBusName, path, kBrowserInterface, QStringLiteral("Free")),
                          QDBus::Block, kCallTimeoutMs);
    return true;
}

// Frees the browses at the service but leaves the connection open until destruction. A second call
// does nothing, and the flag makes later calls fail before they could reconnect.
void CDiscoveryClient::End()
{
    if (m_ended)
        return;
    if (m_connected) {
        for (const QString& path : m_browses) {
            if (!path.isEmpty())
                m_connection.call(QDBusMessage::createMethodCall(kBusName, path, kBrowserInterface, QStringLiteral("Free")),
                                  QDBus::Block, kCallTimeoutMs);
        }
    }
    if (m_busCheck)
        m_busCheck->stop();
    m_ended = true;
    ForgetAll();
}

// A type whose browse failed has an empty path and does not count, because no signals would keep
// its devices up to date.
bool CDiscoveryClient::Watches(const QString& type) const
{
    const std::string narrow = type.toStdString();
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        if (!m_browses[i].isEmpty() && m_types[i] == narrow)
            return true;
    }
    return false;
}

std::vector<DiscoveredDevice> CDiscoveryClient::Devices(const std::string& type)
{
    QVariantList results;
    if (!Call(QStringLiteral("ListDevices"), {}, &results))
        return {};
    std::vector<Listed> listed = ReadListing(results.value(0));
    if (!type.empty())
        std::erase_if(listed, [&](const Listed& device) { return device.type.toStdString() != type; });
    // Devices of this client's browses come from its copy, those not in it
    // yet (their signals on their way) read once into it; those of types
    // only other clients browse are read now, all together.
    std::vector<QString> outside;
    std::vector<Known> read;
    for (const Listed& device : listed) {
        // For a browsed type this also creates and queues an entry that is not there yet; null
        // therefore means a type to be read directly.
        if (!Entry(device.path, device.type, device.name, device.domain)) {
            outside.push_back(device.path);
            read.push_back({{device.type.toStdString(), device.name.toStdString(), device.domain.toStdString(), {}, {}}});
        }
    }
    Settle();
    ReadDevices(outside, read);
    std::vector<DiscoveredDevice> devices;
    devices.reserve(listed.size());
    // Merges both sources in the service's order. With A and C browsed and B not, the outside list
    // is just B: A comes from the copy, B takes the first direct read and moves the index on, and
    // C comes from the copy again.
    for (std::size_t i = 0, next = 0; i < listed.size(); ++i) {
        const auto known = m_known.find(listed[i].path);
        if (next < outside.size() && outside[next] == listed[i].path)
            devices.push_back(std::move(read[next++].device));
        else if (known != m_known.end())
            devices.push_back(known->second.device);
        else // its read failed: its names only
            devices.push_back({listed[i].type.toStdString(), listed[i].name.toStdString(),
                               listed[i].domain.toStdString(), {}, {}});
    }
    return devices;
}

std::optional<DiscoveredDevice> CDiscoveryClient::Device(const std::string& type, const std::string& name)
{
    // Pending signals and reads go first, so the copy can answer without a round trip. An unknown
    // or still unread device is asked for at the service.
    Settle();
    const auto path = m_byName.find(NameKey(type, name));
    if (path != m_byName.end()) {
        const Known& known = m_known.at(path->second);
        if (known.read)
            return known.device;
    }
    QVariantList results;
    if (!Call(QStringLiteral("GetDevice"), {QString::fromStdString(type), QString::fromStdString(name)}, &results))
        return std::nullopt;
    const QString found = results.value(0).value<QDBusObjectPath>().path();
    std::vector<Known> read{{{type, name, {}, {}, {}}}};
    if (!found.isEmpty())
        ReadDevices({found}, read);
    return read[0].read ? std::make_optional(std::move(read[0].device)) : std::nullopt;
}

std::vector<DiscoveredDevice> CDiscoveryClient::DevicesWithSerial(const std::string& serial)
{
    // One call, whatever the paddock's size: the service finds them by its
    // index, as they are at the call.
    QVariantList results;
    std::vector<DiscoveredDevice> devices;
    if (!Call(QStringLiteral("FindDevices"), {QStringLiteral("ser"), QString::fromStdString(serial)}, &results))
        return devices;
    ReadListing(results.value(0), &devices);
    std::erase_if(devices, [this](const DiscoveredDevice& device) { return !Watches(QString::fromStdString(device.type)); });
    // In the order of the browses, then by name.
    const auto rank = [this](const DiscoveredDevice& device) {
        // Every type left after the filter is in the list, so the position is a real one: with
        // types X and Y browsed, a device of Y ranks 1, behind every device of X.
        return std::pair(std::find(m_types.begin(), m_types.end(), device.type) - m_types.begin(), device.name);
    };
    std::sort(devices.begin(), devices.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return devices;
}

bool CDiscoveryClient::Resolve(const std::string& type, const std::string& name)
{
    return Call(QStringLiteral("Resolve"), {QString::fromStdString(type), QString::fromStdString(name)});
}

CDiscoveryClient::QcbAnswer CDiscoveryClient::EnableQcb(bool enable)
{
    // Stays at its default when no bus was reached, which is then answered as failed rather than
    // refused.
    QDBusError error;
    if (Call(QStringLiteral("EnableQCBDiscovery"), {enable}, nullptr, &error))
        return QcbAnswer::Done;
    // The bus's policy refuses before the service can.
    const bool denied = error.type() == QDBusError::AccessDenied
        || error.name() == QLatin1String("org.quarn.Discovery2.Error.AccessDenied");
    qCInfo(lcDiscoveryClient, "QCB discovery %s: %s: %s", denied ? "refused" : "failed", qUtf8Printable(error.name()),
           qUtf8Printable(error.message()));
    return denied ? QcbAnswer::Refused : QcbAnswer::Failed;
}

QVariant CDiscoveryClient::Setting(const QString& name) const
{
    if (!Usable())
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kPath, kProperties, QStringLiteral("Get"));
    call << kServiceInterface << name;
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant()
                                                      : QVariant();
}

// An unreachable service or a failed read gives an invalid value, which converts to false.
bool CDiscoveryClient::QcbEnabled() const
{
    return Setting(QStringLiteral("QCBEnabled")).toBool();
}

int CDiscoveryClient::QcbBitrate() const
{
    const QVariant bitrate = Setting(QStringLiteral("QCBBitrate"));
    return bitrate.isValid() ? bitrate.toInt() : -1;
}

bool CDiscoveryClient::SetQcbBitrate(int bitrate)
{
    // The range check guards the narrowing below, where 256 would be sent as 0. The cast also
    // picks the D-Bus type: an unsigned char travels as a byte, an int as a 32-bit integer.
    if (!Usable() || bitrate < 0 || bitrate > 255)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kPath, kProperties, QStringLiteral("Set"));
    call << kServiceInterface << QStringLiteral("QCBBitrate")
         << QVariant::fromValue(QDBusVariant(QVariant::fromValue(static_cast<uchar>(bitrate))));
    return m_connection.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

void CDiscoveryClient::OnBrowseSignal(const QDBusMessage& signal)
{
    if (m_ended)
        return;
    const QVariantList arguments = signal.arguments();
    const QString path = arguments.value(0).value<QDBusObjectPath>().path();
    const QString type = arguments.value(1).toString();
    const QString name = arguments.value(2).toString();
    // A signal still on its way from a browse this client has freed keeps nothing.
    const bool watched = Watches(type);
    // Adding creates the entry now but delays the announcement until its data is read. An add for
    // a type not browsed falls through and is announced at once.
    if (signal.member() == QLatin1String("DeviceAdded") && watched
        && Entry(path, type, name, arguments.value(3).toString())) {
        // Said once it is read; a burst of adds is read together.
        if (!m_readScheduled) {
            m_readScheduled = true;
            QTimer::singleShot(0, this, &CDiscoveryClient::ReadAdded);
        }
        return;
    }
    if (signal.member() != QLatin1String("DeviceChanged")) {
        if (signal.member() == QLatin1String("DeviceRemoved"))
            Forget(path);
        emit DevicesChanged();
        return;
    }
    if (watched) {
        // The signal carries the full record, so it replaces the copy with no further read, and
        // listeners told afterwards already find the new data.
        Known changed;
        changed.device = {type.toStdString(), name.toStdString(), arguments.value(3).toString().toStdString(), {}, {}};
        changed.device.addresses = ReadAddresses(arguments.value(4));
        changed.device.txt = ReadTxt(arguments.value(5));
        changed.read = true;
        Store(path, std::move(changed));
    }
    emit DeviceChanged(type, name);
}

void CDiscoveryClient::ReadAdded()
{
    m_readScheduled = false;
    ReadWaiting();
    if (!m_ended)
        emit DevicesChanged();
}

// Posted events may only be delivered from the object's own thread; a caller in another thread
// skips that step and just reads what is queued.
void CDiscoveryClient::Settle()
{
    // The signals that came before the last reply wait as events of this object.
    if (QThread::currentThread() == thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    ReadWaiting();
}

// Returns null for an empty path or a type not browsed. A known path keeps its data and is not
// queued again; a new one holds only its names until read.
CDiscoveryClient::Known* CDiscoveryClient::Entry(const QString& path, const QString& type, const QString& name,
                                                 const QString& domain)
{
    if (path.isEmpty() || !Watches(type))
        return nullptr;
    const auto [entry, added] = m_known.try_emplace(path);
    if (added) {
        entry->second.device = {type.toStdString(), name.toStdString(), domain.toStdString(), {}, {}};
        m_byName[NameKey(entry->second.device.type, entry->second.device.name)] = path;
        m_waiting.push_back(path);
    }
    return &entry->second;
}

// Forgetting first removes the name key of the old record, which would otherwise linger if the new
// record had another name.
void CDiscoveryClient::Store(const QString& path, Known entry)
{
    Forget(path);
    m_byName[NameKey(entry.device.type, entry.device.name)] = path;
    m_known.insert_or_assign(path, std::move(entry));
}

void CDiscoveryClient::ReadWaiting()
{
    while (Usable() && m_connection.isConnected() && !m_waiting.empty()) {
        std::vector<QString> paths;
        std::vector<Known> reads;
        // Forgotten paths stay in the queue, so each is checked against the copy, and those gone
        // or already read are dropped. With 150 waiting devices the rounds take 64, 64 and 22. A
        // path queued twice is harmless: after the first result is stored, the second finds it
        // read and is skipped.
        while (!m_waiting.empty() && paths.size() < kReadWindow) {
            const auto known = m_known.find(m_waiting.front());
            if (known != m_known.end() && !known->second.read) {
                paths.push_back(m_waiting.front());
                reads.push_back(known->second);
            }
            m_waiting.pop_front();
        }
        ReadDevices(paths, reads);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const auto found = m_known.find(paths[i]);
            // A signal that came meanwhile is newer than the read.
            if (found == m_known.end() || found->second.read)
                continue;
            if (reads[i].read)
                Store(paths[i], std::move(reads[i]));
            else // asked again at the service when a caller needs it
                Forget(paths[i]);
        }
    }
}

// Entries must match the paths position by position. With 130 paths the ranges are 0 to 63, 64 to
// 127 and 128 to 129. A failed read leaves its entry's names as they were and its read mark unset,
// which is how callers recognise it.
void CDiscoveryClient::ReadDevices(const std::vector<QString>& paths, std::vector<Known>& entries)
{
    if (!Usable() || !m_connection.isConnected())
        return;
    // Sent a window at a time, then waited for: the service answers them
    // back to back instead of one round trip each.
    for (std::size_t first = 0; first < paths.size(); first += kReadWindow) {
        const std::size_t last = std::min(paths.size(), first + kReadWindow);
        std::vector<QDBusPendingCall> calls;
        calls.reserve(last - first);
        for (std::size_t i = first; i < last; ++i) {
            QDBusMessage call = QDBusMessage::createMethodCall(kBusName, paths[i], kProperties, QStringLiteral("GetAll"));
            call << kDeviceInterface;
            calls.push_back(m_connection.asyncCall(call, kCallTimeoutMs));
        }
        for (std::size_t i = first; i < last; ++i) {
            QDBusPendingCall& pending = calls[i - first];
            pending.waitForFinished();
            const QDBusMessage reply = pending.reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                continue;
            // The property map arrives as an undecoded D-Bus argument, so it needs this cast
            // before lookup.
            const QVariantMap all = qdbus_cast<QVariantMap>(reply.arguments().front());
            DiscoveredDevice& device = entries[i].device;
            device.addresses = ReadAddresses(all.value(QStringLiteral("Addresses")));
            device.txt = ReadTxt(all.value(QStringLiteral("Txt")));
            device.domain = all.value(QStringLiteral("Domain"), QString::fromStdString(device.domain)).toString().toStdString();
            entries[i].read = true;
        }
    }
}

void CDiscoveryClient::Forget(const QString& path)
{
    const auto found = m_known.find(path);
    if (found == m_known.end())
        return;
    // The key is built from the entry, so this must precede erasing it.
    m_byName.erase(NameKey(found->second.device.type, found->second.device.name));
    m_known.erase(found);
}

void CDiscoveryClient::ForgetAll()
{
    m_known.clear();
    m_byName.clear();
    m_waiting.clear();
}

// An owner equal to the recorded one means a call's reply already revealed this instance and
// restored the browses. Restoring again would create them twice, so only the list change is
// announced.
void CDiscoveryClient::OnOwnerChanged(const QString&, const QString&, const QString& newOwner)
{
    if (m_ended)
        return;
    if (newOwner.isEmpty()) {
        ForgetAll();
        emit ServiceLost();
    } else if (newOwner != m_owner) {
        Restore(newOwner);
        emit ServiceBack();
    }
    // Gone, or another instance with devices of its own: what was listed is no longer so.
    emit DevicesChanged();
}

void CDiscoveryClient::CheckBus()
{
    if (m_ended || (m_connected && m_connection.isConnected()))
        return;
    // Said when the end is first seen, and again once a bus is back.
    const bool ended = m_connected;
    // Reconnecting resets the flag, hence the copy taken before. While the bus stays away, the
    // first check reports the loss, later ones find the flag clear and say nothing, and the one
    // that reconnects reports the return.
    const bool back = EnsureConnected();
    if (ended)
        emit ServiceLost();
    if (back)
        emit ServiceBack();
    if (ended || back)
        emit DevicesChanged();
}

// Gives null without an application object, or when neither bus could be reached; the unusable
// client is then destroyed here.
std::unique_ptr<CDiscoveryClient> MakeDiscoveryClient()
{
    if (!QCoreApplication::instance())
        return nullptr;
    auto client = std::make_unique<CDiscoveryClient>();
    return client->IsConnected() ? std::move(client) : nullptr;
}

bool CheckIPv6(const QString& title)
{
    const int fd = Sockets().Socket(AF_INET6, SOCK_DGRAM, 0);
    // Fetched straight after the failed call, before another socket call can replace it.
    // Descriptor 0 is valid, so only negative values count as failure.
    const int error = fd < 0 ? Sockets().LastError() : 0;
    if (fd >= 0) {
        Sockets().Close(fd);
        qCDebug(lcDiscoveryClient, "%s: IPv6 sockets are available", qUtf8Printable(title));
    } else {
        qCInfo(lcDiscoveryClient, "%s: IPv6 sockets are not available (%s)", qUtf8Printable(title),
               GetWinsockErrorText(error).c_str());
    }
    return fd >= 0;
}
