// A stand-in for the discovery service in whole runs of the program: it owns
// the service's bus name on the session bus and answers the members the
// program calls from a file of device records (tests/discovery/STATIC_DEVICES.md).
//   kvr_static_discovery_peer RECORDS_FILE
// It writes "ready" on standard output once it owns the name. For tests it
// also answers org.quarn.StaticPeer.Calls(member): how many calls of that
// member (all, for "") it has answered, and Move(type, name, port), which
// gives a device a new port and says so to its browses.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

// The object tree lies under kPath, browses and devices included, so a single registration with
// its sub-paths reaches all of them.
const QString kBusName = QStringLiteral("org.quarn.Discovery2");
const QString kPath = QStringLiteral("/org/quarn/Discovery2");
const QString kInterface = QStringLiteral("org.quarn.Discovery2");
const QString kBrowser = QStringLiteral("org.quarn.Discovery2.Browser");
const QString kDevice = QStringLiteral("org.quarn.Discovery2.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPeerCounts = QStringLiteral("org.quarn.StaticPeer");
const QString kBrowsePrefix = QStringLiteral("/org/quarn/Discovery2/browse/");
const QString kDevicePrefix = QStringLiteral("/org/quarn/Discovery2/device/");

// Travels as (ssso). The order of the fields on the wire is set by the two stream operators, which
// have to agree.
struct PeerDevice {
    QString type;
    QString name;
    QString domain;
    QDBusObjectPath path;
};

// (location, interface index, interface name, resolved, address, port).
struct PeerAddress {
    // Interface index and protocol as "index:protocol", put together in ReadRecords.
    QString location;
    qint32 index = 0;
    QString interfaceName;
    bool resolved = true;
    QString address;
    quint16 port = 0;
};

} // namespace

// The macro has to stand in the global namespace and before the types are first put in a QVariant,
// so the unnamed namespace is closed around it.
Q_DECLARE_METATYPE(PeerDevice)
Q_DECLARE_METATYPE(PeerAddress)

QDBusArgument& operator<<(QDBusArgument& argument, const PeerDevice& device)
{
    // Without the structure the four values would go out as separate arguments, and the signature
    // would be ssso instead of (ssso).
    argument.beginStructure();
    argument << device.type << device.name << device.domain << device.path;
    argument.endStructure();
    return argument;
}

// Registering a type with QtDBus takes both directions, so this has to exist even for a type that
// is just sent.
const QDBusArgument& operator>>(const QDBusArgument& argument, PeerDevice& device)
{
    argument.beginStructure();
    argument >> device.type >> device.name >> device.domain >> device.path;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const PeerAddress& address)
{
    argument.beginStructure();
    // Gives (sisbsq). The C++ types decide the letters: a port held as int would go out as i, and
    // a reader expecting q would not accept it.
    argument << address.location << address.index << address.interfaceName << address.resolved << address.address
             << address.port;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PeerAddress& address)
{
    argument.beginStructure();
    argument >> address.location >> address.index >> address.interfaceName >> address.resolved >> address.address >>
        address.port;
    argument.endStructure();
    return argument;
}

namespace {

using TxtItems = QMap<QString, QByteArray>;

// One line of the records file. It has a single address, so lists of addresses sent from it have
// one element.
struct Record {
    PeerDevice device;
    PeerAddress address;
    TxtItems txt;
};

// What FindDevices answers of a record: (sssoa(sisbsq)a{say}).
struct PeerFound {
    Record record;
};

} // namespace

Q_DECLARE_METATYPE(PeerFound)

QDBusArgument& operator<<(QDBusArgument& argument, const PeerFound& found)
{
    argument.beginStructure();
    const Record& record = found.record;
    // The signature asks for an array of addresses, so the one address is wrapped in a list.
    argument << record.device.type << record.device.name << record.device.domain << record.device.path
             << QList<PeerAddress>{record.address} << record.txt;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PeerFound&)
{
    return argument; // never read
}

namespace {

// As the service finds a device: its TXT item of the key has the value, or
// its name (less a " #N") ends in ':' or '-' and the value.
bool Holds(const Record& record, const QString& key, const QByteArray& value)
{
    // contains() is needed because value() gives an empty array for a missing key, which would
    // equal an empty value looked for.
    if (record.txt.contains(key) && record.txt.value(key) == value)
        return true;
    QString name = record.device.name;
    static const QRegularExpression repeat(QStringLiteral(" #[0-9]+$"));
    name.remove(repeat);
    // The later of the two marks counts. "KVR-4321 #2" becomes "KVR-4321", is cut at 3 and leaves
    // "4321". "KVR-4321-can" leaves "can", so it answers to 4321 through its TXT item alone.
    // Without a mark cut is -1 and the name does not match.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char(':')), name.lastIndexOf(QLatin1Char('-')));
    return !value.isEmpty() && cut >= 0 && name.mid(cut + 1).toUtf8() == value;
}

// As the service names a device's object: bytes other than letters and
// digits as _ and two hex digits.
QString Escaped(const QString& text)
{
    // Works byte by byte on the UTF-8 form. '_' is escaped as well, which keeps different texts
    // apart: "_quarn-0E._udp" becomes "_5fquarn_2d0E_2e_5fudp".
    QString escaped;
    for (const char c : text.toUtf8()) {
        // isalnum is undefined for negative values, which a plain char can have for bytes above
        // 127.
        if (std::isalnum(static_cast<unsigned char>(c)))
            escaped += QLatin1Char(c);
        else
            escaped += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    // D-Bus allows no empty element in an object path.
    return escaped.isEmpty() ? QStringLiteral("_") : escaped;
}

// A file that cannot be opened gives no records, the same as an empty one.
std::vector<Record> ReadRecords(const QString& path)
{
    std::vector<Record> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // Trimming also removes the carriage return of a file with Windows line ends.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        Record record;
        record.device.domain = QStringLiteral("local");
        bool valid = false;
        int protocol = 0;
        for (const QString& field : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const qsizetype equals = field.indexOf(QLatin1Char('='));
            if (equals < 0)
                continue;
            const QString key = field.left(equals);
            const QString value = field.mid(equals + 1);
            if (key == QLatin1String("service")) {
                record.device.type = value;
            } else if (key == QLatin1String("name")) {
                record.device.name = value;
            } else if (key == QLatin1String("address")) {
                const QByteArray text = value.toLatin1();
                unsigned char bytes[16] = {};
                // inet_pton returns 1 for a complete address of the family. It serves as a test
                // here: the bytes are dropped, and the address is later sent as it was written.
                if (inet_pton(AF_INET, text.constData(), bytes) == 1) {
                    valid = true;
                } else if (inet_pton(AF_INET6, text.constData(), bytes) == 1) {
                    valid = true;
                    protocol = 1;
                }
                record.address.address = value;
            } else if (key == QLatin1String("port")) {
                record.address.port = static_cast<quint16>(value.toUInt());
            } else if (key == QLatin1String("ifindex")) {
                record.address.index = value.toInt();
            } else {
                // A key given twice keeps its last value, and the map sorts the items by key.
                record.txt.insert(key, value.toUtf8());
            }
        }
        // Built after the loop because address and ifindex may come in either order: "ifindex=2
        // address=::1" gives "2:1".
        record.address.location = QStringLiteral("%1:%2").arg(record.address.index).arg(protocol);
        record.device.path = QDBusObjectPath(kDevicePrefix + Escaped(record.device.type) + QLatin1Char('/') +
                                             Escaped(record.device.name));
        // Without a readable address the line is dropped, whatever else it holds.
        if (valid)
            records.push_back(record);
    }
    return records;
}

// The short name completes the service's error prefix: "NotFound" becomes
// "org.quarn.Discovery2.Error.NotFound".
QDBusMessage Error(const QDBusMessage& call, const char* name, const QString& text)
{
    return call.createErrorReply(QStringLiteral("org.quarn.Discovery2.Error.") + QLatin1String(name), text);
}

// Answers for the whole tree under kPath as one virtual object, so browses and devices are entries
// in its maps and records rather than objects of their own. handleMessage sorts out the test's
// calls, counts the rest, sends what Answer returns and then the signals that belong to a new
// browse. It runs on the application's event loop, without locks.
class CPeerObject final : public QDBusVirtualObject {
public:
    explicit CPeerObject(std::vector<Record> records) : m_records(std::move(records)) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.quarn.Discovery2\"/>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // false tells QtDBus that the message was not handled here.
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QString interface = message.interface();
        // The test's own members are dealt with before the counting, so asking for a count does
        // not change it.
        if (interface == kPeerCounts && message.member() == QLatin1String("Calls")) {
            // A missing argument reads as the empty string, which is the key of the total.
            const QString member = message.arguments().value(0).toString();
            const auto counted = m_calls.find(member);
            // A member not called yet is 0u, unsigned like the counts, so the reply has the same
            // D-Bus type in both cases.
            connection.send(message.createReply(QVariant::fromValue(counted == m_calls.end() ? 0u : counted->second)));
            return true;
        }
        if (interface == kPeerCounts && message.member() == QLatin1String("Move")) {
            Move(message, connection);
            return true;
        }
        if (interface != kInterface && interface != kBrowser && interface != kProperties)
            return false;
        // Raised before the answer is made, so calls answered with an error count too. The key is
        // the member alone: a Get of any property counts as "Get".
        ++m_calls[QString()];
        ++m_calls[message.member()];
        // The reply goes before the signals. The bus keeps the order of one sender's messages, so
        // the client knows its browse's path when DeviceAdded arrives.
        connection.send(Answer(message, connection));
        // As the service does when a browse begins: the devices known (not
        // for a browse from now on), then AllForNow; a cache that lists only
        // on events then asks for them.
        const bool fromNow = message.member() == QLatin1String("AddServiceTypeFromNow");
        // m_lastBrowse is filled just when Answer has made a browse, so a call of the same member
        // that ended in an error sends no signals.
        if ((fromNow || message.member() == QLatin1String("AddServiceType")) && !m_lastBrowse.isEmpty()) {
            for (const Record& record : m_records) {
                if (fromNow || record.device.type != message.arguments().value(0).toString())
                    continue;
                // Addressed to the caller alone and sent from its browse's path; other clients
                // with a browse of the type do not hear it again.
                QDBusMessage added = QDBusMessage::createTargetedSignal(message.service(), m_lastBrowse, kBrowser,
                                                                        QStringLiteral("DeviceAdded"));
                added << QVariant::fromValue(record.device.path) << record.device.type << record.device.name
                      << record.device.domain;
                connection.send(added);
            }
            connection.send(
                QDBusMessage::createTargetedSignal(message.service(), m_lastBrowse, kBrowser, QStringLiteral("AllForNow")));
            // Cleared so that it holds a path just while the call that made it is being answered.
            m_lastBrowse.clear();
        }
        return true;
    }

private:
    // Move(type, name, port): the device's records get the port, and each
    // client browsing the type hears DeviceChanged, as from the service.
    void Move(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QVariantList in = message.arguments();
        const QString type = in.value(0).toString();
        const QString name = in.value(1).toString();
        // Points into m_records, which is not resized after construction.
        const Record* moved = nullptr;
        for (Record& record : m_records) {
            if (record.device.type == type && record.device.name == name) {
                record.address.port = static_cast<quint16>(in.value(2).toUInt());
                moved = &record;
            }
        }
        // Nothing has been changed or signalled at this point, so the error is the move's whole
        // effect.
        if (!moved) {
            connection.send(Error(message, "NotFound", QStringLiteral("No such device")));
            return;
        }
        // Said before the answer: whoever asked for the move, and any call
        // answered after it, comes after what the browses hear.
        for (const auto& [client, held] : m_browses) {
            // A client with two browses of the type hears the change twice, once from each path.
            for (const auto& [path, browsed] : held) {
                if (browsed != type)
                    continue;
                QDBusMessage changed =
                    QDBusMessage::createTargetedSignal(client, path, kBrowser, QStringLiteral("DeviceChanged"));
                // The values come from Property, so a client reads the same addresses and TXT
                // items here as it would by asking for the device's properties.
                changed << QVariant::fromValue(moved->device.path) << type << name << moved->device.domain
                        << Property(*moved, QStringLiteral("Addresses")) << Property(*moved, QStringLiteral("Txt"));
                connection.send(changed);
            }
        }
        connection.send(message.createReply());
    }

    // A client's browses end when it leaves the bus, as at the service.
    void Watch(const QString& client, const QDBusConnection& connection)
    {
        // Made at the first browse, since the connection is first needed then, and owned by this
        // object through its parent. One watcher serves all clients.
        if (!m_watcher) {
            m_watcher = new QDBusServiceWatcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration, this);
            QObject::connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                             [this](const QString& gone) { m_browses.erase(gone); });
        }
        // Called for each new browse, but a client is to be watched once.
        if (!m_watcher->watchedServices().contains(client))
            m_watcher->addWatchedService(client);
    }

    QDBusMessage Answer(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QString member = message.member();
        const QVariantList in = message.arguments();
        const QString client = message.service();
        // A caller not seen before gets an empty map here, which adds nothing to BrowsedTypes.
        std::map<QString, QString>& browses = m_browses[client]; // path, type
        if (message.interface() == kProperties)
            return DeviceProperty(message);
        if (message.interface() == kBrowser) {
            // Erasing from the caller's own map does two checks at once: a path of another client
            // and a path already freed both remove nothing and end in NotFound. The member is
            // compared first, so a call other than Free erases nothing.
            if (member != QLatin1String("Free") || browses.erase(message.path()) == 0)
                return Error(message, "NotFound", QStringLiteral("No browse %1 of the caller's").arg(message.path()));
            return message.createReply();
        }
        if (member == QLatin1String("AddServiceType") || member == QLatin1String("AddServiceTypeFromNow")) {
            Watch(client, connection);
            // The counter does not go back when a browse is freed, so a path is not given out
            // twice: the first is .../browse/1, the next .../browse/2.
            m_lastBrowse = kBrowsePrefix + QString::number(++m_browseCount);
            browses.emplace(m_lastBrowse, in.value(0).toString());
            return message.createReply(QVariant::fromValue(QDBusObjectPath(m_lastBrowse)));
        }
        if (member == QLatin1String("ListDevices")) {
            // Devices count as known once some client browses their type; before the first browse
            // the list is empty. The caller need not be that client.
            const std::set<QString> types = BrowsedTypes();
            QList<PeerDevice> devices;
            for (const Record& record : m_records) {
                if (types.count(record.device.type) != 0)
                    devices << record.device;
            }
            return message.createReply(QVariant::fromValue(devices));
        }
        // Takes a key and a value, such as "ser" and "4321". No match is an empty list, not an
        // error.
        if (member == QLatin1String("FindDevices")) {
            QList<PeerFound> found;
            const std::set<QString> types = BrowsedTypes();
            for (const Record& record : m_records) {
                if (types.count(record.device.type) != 0
                    && Holds(record, in.value(0).toString(), in.value(1).toString().toUtf8()))
                    found << PeerFound{record};
            }
            return message.createReply(QVariant::fromValue(found));
        }
        // Looked up in all records, so unlike the two lists above these members do not need a
        // browse of the type.
        const Record* record = Find(in.value(0).toString(), in.value(1).toString());
        // The address is already in the record, so there is nothing to do but answer.
        if (member == QLatin1String("Resolve") && record)
            return message.createReply();
        if (member == QLatin1String("GetDevice") && record)
            return message.createReply(QVariant::fromValue(record->device.path));
        // Reached by these two members just when no record was found.
        if (member == QLatin1String("Resolve") || member == QLatin1String("GetDevice"))
            return Error(message, "NotFound", QStringLiteral("No such device"));
        return Error(message, "NotSupported", QStringLiteral("The stand-in has no %1").arg(member));
    }

    // As the service: it holds the devices of every client's browses.
    std::set<QString> BrowsedTypes() const
    {
        // Worked out afresh at each call, so a freed browse or a departed client takes effect at
        // once. The set merges types browsed more than once.
        std::set<QString> types;
        for (const auto& [owner, held] : m_browses) {
            for (const auto& [path, type] : held)
                types.insert(type);
        }
        return types;
    }

    QDBusMessage DeviceProperty(const QDBusMessage& message)
    {
        const QVariantList in = message.arguments();
        const Record* record = nullptr;
        for (const Record& candidate : m_records) {
            // The device is known by the object path the call was sent to, not by an argument.
            if (candidate.device.path.path() == message.path())
                record = &candidate;
        }
        // The first argument names the interface whose properties are wanted; another one falls
        // through to the error below.
        if (record && message.member() == QLatin1String("GetAll") && in.value(0).toString() == kDevice) {
            QVariantMap all;
            for (const char* name : {"ServiceType", "Name", "Domain", "Host", "Port", "Addresses", "Txt"})
                all.insert(QLatin1String(name), Property(*record, QLatin1String(name)));
            return message.createReply(QVariant::fromValue(all));
        }
        if (!record || message.member() != QLatin1String("Get") || in.value(0).toString() != kDevice)
            return Error(message, "NotFound", QStringLiteral("No such property"));
        const QString name = in.value(1).toString();
        const QVariant value = Property(*record, name);
        // Property gives an invalid QVariant for a name it does not know.
        if (!value.isValid())
            return Error(message, "NotFound", QStringLiteral("No property %1").arg(name));
        // Get has to answer with a variant, so the value is wrapped; the map of GetAll is sent
        // with variant values as it is.
        return message.createReply(QVariant::fromValue(QDBusVariant(value)));
    }

    // The one place that maps property names to a record, shared by Get, GetAll and DeviceChanged.
    // Host gives the address text, as a record has no host name. The port goes through fromValue
    // to stay a quint16; plain assignment would make it an int and change its D-Bus type.
    static QVariant Property(const Record& record, const QString& name)
    {
        QVariant value;
        if (name == QLatin1String("ServiceType"))
            value = record.device.type;
        else if (name == QLatin1String("Name"))
            value = record.device.name;
        else if (name == QLatin1String("Domain"))
            value = record.device.domain;
        else if (name == QLatin1String("Host"))
            value = record.address.address;
        else if (name == QLatin1String("Port"))
            value = QVariant::fromValue(record.address.port);
        else if (name == QLatin1String("Addresses"))
            value = QVariant::fromValue(QList<PeerAddress>{record.address});
        else if (name == QLatin1String("Txt"))
            value = QVariant::fromValue(record.txt);
        return value;
    }

    const Record* Find(const QString& type, const QString& name) const
    {
        for (const Record& record : m_records) {
            if (record.device.type == type && record.device.name == name)
                return &record;
        }
        return nullptr;
    }

    // Fixed after construction but for the ports, which Move changes.
    std::vector<Record> m_records;
    // From the client's unique bus name to its browses, each a path with its type.
    std::map<QString, std::map<QString, QString>> m_browses; // per client
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_lastBrowse; // made by the call being answered
    std::map<QString, unsigned> m_calls; // answered, by member; "" all
    unsigned m_browseCount = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // One argument beside the program's name: the records file.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvr_static_discovery_peer RECORDS_FILE\n");
        return 2;
    }
    // Each type, and each list of it, needs its own registration before it is sent; QtDBus cannot
    // marshal a type it does not know.
    qDBusRegisterMetaType<PeerDevice>();
    qDBusRegisterMetaType<PeerAddress>();
    qDBusRegisterMetaType<QList<PeerDevice>>();
    qDBusRegisterMetaType<QList<PeerAddress>>();
    qDBusRegisterMetaType<PeerFound>();
    qDBusRegisterMetaType<QList<PeerFound>>();
    qDBusRegisterMetaType<TxtItems>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "kvr_static_discovery_peer: no session bus\n");
        return 1;
    }
    // Lives on main's stack until exec returns, so it outlasts the serving of calls.
    CPeerObject object(ReadRecords(QString::fromLocal8Bit(argv[1])));
    // The object is registered before the name is taken, so a client that sees the name appear
    // finds something to answer it. SubPath extends it to the browse and device paths below kPath.
    if (!bus.registerVirtualObject(kPath, &object, QDBusConnection::SubPath) || !bus.registerService(kBusName)) {
        std::fprintf(stderr, "kvr_static_discovery_peer: cannot own %s\n", qPrintable(kBusName));
        return 1;
    }
    std::printf("ready\n");
    // Standard output to a pipe is buffered in blocks, so without the flush the waiting reader
    // would not get the line while exec runs.
    std::fflush(stdout);
    return application.exec();
}
