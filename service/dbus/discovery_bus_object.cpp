/*
 * Answers D-Bus calls on a small tree of objects (the service, browses, devices, units) and turns
 * the discovery engine's events into signals. HandleCall routes a call through Serve to a table
 * row, whose checks run before its function does. Engine calls that may take long go through Held
 * to a worker, and their result comes back as a Done function that makes the reply on the object's
 * thread. Workers leave the client, browse and held-call tables alone, so these have no lock. What
 * a client adds is recorded under its bus name, and EndClient gives it back when that name leaves.
 */
#include "service/dbus/discovery_bus_object.h"

#include "service/common/debug_trace.h"
#include "service/dbus/bus_types.h"
#include "service/dbus/call_bounds.h"
#include "service/dbus/interface_description.h"
#include "service/engine/location_key.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QCoreApplication>

#include <arpa/inet.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace qrn::bus {

namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kPeer = QStringLiteral("org.freedesktop.DBus.Peer");
// Both prefixes keep their final slash, so what follows is directly the browse number or the
// escaped type and name.
const QString kBrowsePrefix = QStringLiteral("/org/quarn/Discovery2/browse/");
const QString kDevicePrefix = QStringLiteral("/org/quarn/Discovery2/device/");
// Resolves answered before they have started, at most.
constexpr int kMaxResolvesAhead = 64;
// No user has it: (uid_t) -1 stands for none.
constexpr std::uint32_t kUnknownUser = 0xFFFFFFFF;

// What an engine event is reduced to: a location added, resolved or removed counts as kChanged of
// its device.
enum EventKind { kAdded, kChanged, kRemoved };

// For errors under the service's own prefix. Unknown objects and methods are answered with
// createErrorReply and a full error name instead.
CBusMessage Error(const CBusMessage& call, const char* name, const QString& text)
{
    return call.createErrorReply(QLatin1String(kErrorPrefix) + QLatin1String(name), text);
}

// Every listing escapes every device's path: byte by byte into room made
// once, no formatting.
void AppendEscaped(std::string_view bytes, std::string& out)
{
    // A D-Bus path element may not be empty, so an empty text becomes a lone underscore. No other
    // text yields that, as an escaped byte has two hex digits after its underscore.
    if (bytes.empty()) {
        out += '_';
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    const auto start = out.size();
    // Three characters are the most one byte can take, so room is made for that and cut to the
    // used length at the end. The 10 bytes of "_http._tcp" get room for 30 and come out as the 16
    // characters "_5fhttp_2e_5ftcp".
    out.resize(start + 3 * bytes.size());
    char* at = out.data() + start;
    for (const char c : bytes) {
        // Made unsigned first: a plain char may be negative from 0x80 on, and the shift below
        // would then index outside kHex.
        const auto byte = static_cast<unsigned char>(c);
        // The ranges are spelled out, so the locale plays no part. The underscore is not among
        // them: it marks an escape, and Unescape could not tell the two apart if it were left as
        // it is.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
            *at++ = c;
        } else {
            *at++ = '_';
            *at++ = kHex[byte >> 4];
            *at++ = kHex[byte & 0xF];
        }
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

// The path of the device of that type and name, given as UTF-8.
std::string DevicePathOf(std::string_view type, std::string_view name)
{
    // Made once for the many paths of a listing. Prefix and escaped text are plain ASCII, which
    // lets DevicePath read the result with fromLatin1.
    static const std::string prefix = kDevicePrefix.toStdString();
    std::string path;
    path.reserve(prefix.size() + 3 * (type.size() + name.size()) + 2);
    path += prefix;
    AppendEscaped(type, path);
    path += '/';
    AppendEscaped(name, path);
    return path;
}

// Undoes AppendEscaped. The bytes are gathered first and decoded as UTF-8 together, since one
// character may be spread over several escapes: "_c3_a4" is two bytes but one letter. When it
// returns false, *out is untouched.
bool Unescape(QStringView text, QString* out)
{
    if (text == QLatin1String("_")) {
        out->clear();
        return true;
    }
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('_')) {
            bytes += char(text[i].toLatin1());
            continue;
        }
        bool ok = false;
        const int byte = text.mid(i + 1, 2).toInt(&ok, 16);
        // Two digits must follow the underscore. In "ab_5" it stands at 2, and 2 + 2 reaches the
        // size of 4, so the text is refused although "5" alone reads as a number.
        if (!ok || i + 2 >= text.size())
            return false;
        bytes += char(byte);
        i += 2;
    }
    *out = QString::fromUtf8(bytes);
    return true;
}

// The engine keeps a location's TXT as its quoted items: "k=v" "k2=v2". A
// key's first item counts, its case aside, as DNS-SD has it.
TxtItems ParseTxt(const std::string& text)
{
    TxtItems items;
    const QByteArray all = QByteArray::fromStdString(text);
    // Text not enclosed in quotes gives no items at all. The length is tested because a single
    // quote character would pass as both the first and the last.
    if (all.size() < 2 || !all.startsWith('"') || !all.endsWith('"'))
        return items;
    std::set<QByteArray> keys;
    // Without its outer quotes, "k=v" "k2=v2" splits into k=v, a lone space and k2=v2. The space
    // between items is dropped, and so are empty items.
    for (const QByteArray& item : all.mid(1, all.size() - 2).split('"')) {
        if (item == " " || item.isEmpty())
            continue;
        // The first equals sign ends the key, so a value may hold more of them: a=b=c is key a
        // with value b=c. An item without one is a key with an empty value.
        const qsizetype equals = item.indexOf('=');
        const QString key = QString::fromUtf8(equals < 0 ? item : item.left(equals));
        // The folded key serves the duplicate test alone; the item is kept under the spelling it
        // came with.
        if (keys.insert(CDeviceLookup::FoldedKey(key)).second)
            items.insert(key, equals < 0 ? QByteArray() : item.mid(equals + 1));
    }
    return items;
}

// Empty for an unresolved location and when inet_ntop fails. Family 2 is read as IPv4 and any
// other value as IPv6; the buffer has the length for IPv6, which is enough for both.
QString AddressText(const CQrnDiscoveryDevice::CLocation& location)
{
    if (!location.resolved)
        return {};
    const int family = location.family == 2 ? AF_INET : AF_INET6;
    char text[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(family, location.address, text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

// The first property called "name" counts; a location without one gives an empty text.
QString InterfaceName(const CQrnDiscoveryDevice::CLocation& location)
{
    for (const auto& [name, value] : location.properties) {
        if (name == L"name")
            return QString::fromStdWString(value);
    }
    return {};
}

// The short form of a device's locations, in the order the engine gives them, used for its
// properties and signals. LocationsOf adds TXT, metric and interface properties for GetAddresses.
// Unresolved locations are listed as well, with an empty address.
QList<AddressItem> AddressesOf(CQrnDiscoveryDevice& device)
{
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    device.GetLocations(locations);
    QList<AddressItem> items;
    for (const auto& location : locations) {
        items.append({QString::fromStdString(FormatLocationText(location.key)), location.key.interface,
                      InterfaceName(location), location.resolved, AddressText(location), location.port});
    }
    return items;
}

// Each property once, the first of a name kept, as a collection by name would.
TextPairs InterfacePropertiesOf(const CQrnDiscoveryDevice::CLocation& location)
{
    TextPairs pairs;
    std::set<std::wstring> seen;
    for (const auto& [name, value] : location.properties) {
        if (seen.insert(name).second)
            pairs.append({QString::fromStdWString(name), QString::fromStdWString(value)});
    }
    return pairs;
}

QList<LocationItem> LocationsOf(CQrnDiscoveryDevice& device)
{
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    device.GetLocations(locations);
    QList<LocationItem> items;
    for (const auto& location : locations) {
        const AddressItem address{QString::fromStdString(FormatLocationText(location.key)), location.key.interface,
                                  InterfaceName(location), location.resolved, AddressText(location), location.port};
        // The metric goes out unsigned, so a negative one is sent as 0 and does not wrap: -1 would
        // become 4294967295.
        items.append({address, ParseTxt(location.txt), quint32(std::max(location.metric, 0)),
                      InterfacePropertiesOf(location)});
    }
    return items;
}

// A value may come inside a QDBusVariant or already bare; one layer is taken off if it is there.
QVariant Unwrapped(const QVariant& value)
{
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// Every device the browser holds, each held once: a paddock has hundreds of
// one type, so the array grows until the browser fills it no more.
std::vector<CRef<CQrnDiscoveryDevice>> AllDevices(CQrnDiscoveryBrowser& browser)
{
    std::vector<CQrnDiscoveryDevice*> devices;
    unsigned found = 0;
    for (unsigned capacity = 256;; capacity *= 2) {
        devices.assign(capacity, nullptr);
        found = browser.GetDevices(devices.data(), capacity);
        // A full array may have left devices out, so the references it got are released and one of
        // twice the size is tried. With 300 devices the first pass gets 256 and releases them; the
        // second has room for 512 and gets 300. Exactly 256 devices also need the second pass.
        if (found < capacity)
            break;
        for (unsigned i = 0; i < found; ++i)
            devices[i]->Release();
    }
    std::vector<CRef<CQrnDiscoveryDevice>> held;
    held.reserve(found);
    // Adopt takes over the reference GetDevices gave instead of adding one, so a device is
    // released once, when the returned vector goes.
    for (unsigned i = 0; i < found; ++i)
        held.push_back(CRef<CQrnDiscoveryDevice>::Adopt(devices[i]));
    return held;
}

QString InterfaceText()
{
    return QString::fromUtf8(kInterfaceDescription);
}

// The interface elements of the description named.
QString InterfaceElement(const QString& text, const QString& interface)
{
    // The tag is found by its exact text, so the description must write it just so: one space and
    // no further attributes.
    const QString start = QStringLiteral("<interface name=\"%1\">").arg(interface);
    const qsizetype first = text.indexOf(start);
    const QLatin1String end("</interface>");
    const qsizetype last = text.indexOf(end, first);
    // One test covers both misses: without an end tag last is -1, which is below any first that
    // was found.
    if (first < 0 || last < first)
        return {};
    return text.mid(first, last + end.size() - first) + QLatin1Char('\n');
}

// The whole answer to Introspect: the standard interfaces, the object's own
// and its child nodes.
QString IntrospectDocument(const QString& element, const QStringList& children = {})
{
    QString text = QStringLiteral(
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
        "<node>\n"
        "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
        "    <method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>\n"
        "  </interface>\n"
        "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
        "    <method name=\"Ping\"/>\n"
        "    <method name=\"GetMachineId\"><arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/></method>\n"
        "  </interface>\n");
    // An empty element means a node that merely groups others, such as the browse folder. It has
    // no interface of its own, so it does not show Properties either.
    if (!element.isEmpty()) {
        text += QStringLiteral(
            "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
            "    <method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>\n"
            "    <method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>\n"
            "    <method name=\"Set\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>\n"
            "    <signal name=\"PropertiesChanged\"><arg name=\"interface_name\" type=\"s\"/>"
            "<arg name=\"changed_properties\" type=\"a{sv}\"/>"
            "<arg name=\"invalidated_properties\" type=\"as\"/></signal>\n"
            "  </interface>\n");
        text += element;
    }
    for (const QString& child : children)
        text += QStringLiteral("  <node name=\"%1\"/>\n").arg(child);
    return text + QStringLiteral("</node>\n");
}

// These read the prefixes above while the statics are set up. Statics of one source file are
// initialised in the order they are written, so these two must stay below the prefixes.
const QString kBrowseFolder = kBrowsePrefix.chopped(1);
const QString kDeviceFolder = kDevicePrefix.chopped(1);

QString Escaped(const std::string& bytes)
{
    std::string out;
    AppendEscaped(bytes, out);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace

// The path is made from the type and name alone, without asking whether such a device exists. Type
// "_http._tcp" and name "Car 7" give /org/quarn/Discovery2/device/_5fhttp_2e_5ftcp/Car_207.
QString DevicePath(const QString& type, const QString& name)
{
    const std::string path = DevicePathOf(type.toStdString(), name.toStdString());
    return QString::fromLatin1(path.data(), static_cast<qsizetype>(path.size()));
}

// The reverse of DevicePath, for exactly two elements after the prefix. True says nothing of
// whether the device exists. On false *type may already be written, when it was the second element
// that could not be read.
bool ParseDevicePath(const QString& path, QString* type, QString* name)
{
    if (!path.startsWith(kDevicePrefix))
        return false;
    const QStringList parts = path.mid(kDevicePrefix.size()).split(QLatin1Char('/'));
    return parts.size() == 2 && Unescape(parts[0], type) && Unescape(parts[1], name);
}

// The engine's device events, posted to the object's thread.
class CDiscoveryBusObject::CSink final : public IDiscoveryEvents {
public:
    explicit CSink(CDiscoveryBusObject* object) : m_object(object) {}

    // Not passed on: the events below name the device, which is what the browses need.
    void OnDevicesChanged() override {}
    void OnDeviceAdded(const char* type, const char* name) override { Post(kAdded, type, name); }
    void OnDeviceRemoved(const char* type, const char* name) override { Post(kRemoved, type, name); }
    void OnDeviceLocationAdded(const char* type, const char* name, const char*) override { Post(kChanged, type, name); }
    void OnDeviceLocationResolved(const char* type, const char* name, const char*) override
    {
        Post(kChanged, type, name);
    }
    void OnDeviceLocationRemoved(const char* type, const char* name, const char*) override
    {
        Post(kChanged, type, name);
    }

private:
    // Works from whatever thread the engine calls on. The texts are copied while the lambda is
    // made, so the event does not depend on the engine's pointers. Queued events keep their order,
    // and Qt drops those still pending when the object is destroyed.
    void Post(int kind, const char* type, const char* name)
    {
        QMetaObject::invokeMethod(
            m_object,
            [object = m_object, kind, type = QString::fromUtf8(type), name = QString::fromUtf8(name)] {
                object->OnDeviceEvent(kind, type, name);
            },
            Qt::QueuedConnection);
    }

    CDiscoveryBusObject* m_object;
};

CDiscoveryBusObject::CDiscoveryBusObject(CBusConnection& connection, CallerRule rule, CQuantityMgr& units,
                                         QObject* parent)
    : QObject(parent), m_connection(connection), m_access(connection, std::move(rule)), m_units(units)
{
    // Up to 16 engine calls run here at once and further ones queue in the pool. Pings run through
    // m_pings instead, so slow ones do not use up these threads.
    m_workers.setMaxThreadCount(16);
}

CDiscoveryBusObject::~CDiscoveryBusObject()
{
    // The calls in progress end first, and their results are applied: what
    // they added is then given back with the rest.
    m_workers.waitForDone();
    m_pings.WaitForDone();
    // The finished workers left their results as queued calls to this object. They are delivered
    // by hand, as the object will not see its event loop again. An announcement just made is thus
    // entered in its client's record and revoked below.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // EndClient erases the record it is given, so taking the first one each time empties the map.
    while (!m_clients.empty())
        EndClient(m_clients.begin()->first);
    // EndClient leaves the giving back to the workers, hence the second wait. The sink is removed
    // after that, and before m_sink is destroyed, so the engine does not keep a dangling pointer.
    m_workers.waitForDone();
    if (m_engine)
        m_engine->RemoveSink(m_sink.get());
}

// The engine is fetched by the first call that needs it and kept from then on. The sink is added
// in the same step, so device events reach this object from that moment. Code that uses m_engine
// directly either runs after a call to this or tests it for null.
CQrnDiscovery& CDiscoveryBusObject::Engine()
{
    if (!m_engine) {
        m_engine = CRef<CQrnDiscovery>::Adopt(GetDiscovery());
        m_sink = std::make_unique<CSink>(this);
        m_engine->AddSink(m_sink.get());
    }
    return *m_engine;
}

// The escaped types of the devices the engine holds, or the escaped names of
// one type's (when `type` is given), each once, in order.
QStringList CDiscoveryBusObject::DeviceNodes(const QString* type) const
{
    // The set drops repeats, as many devices share one type, and sorts the nodes by their escaped
    // text.
    std::set<QString> nodes;
    constexpr unsigned kMaxBrowsers = 128;
    CQrnDiscoveryBrowser* browsers[kMaxBrowsers] = {};
    // Introspection does not fetch the engine itself: until some other call has done so, there are
    // no device nodes.
    const unsigned count = m_engine ? m_engine->GetBrowsers(browsers, kMaxBrowsers) : 0;
    const std::string wanted = type ? type->toStdString() : std::string();
    for (unsigned i = 0; i < count; ++i) {
        const auto browser = CRef<CQrnDiscoveryBrowser>::Adopt(browsers[i]);
        for (const auto& device : AllDevices(*browser)) {
            if (!type)
                nodes.insert(Escaped(device->GetServiceType()));
            else if (device->GetServiceType() == wanted)
                nodes.insert(Escaped(device->GetName()));
        }
    }
    return QStringList(nodes.begin(), nodes.end());
}

// False means there is no such object, and *document is then untouched. The folder nodes (browses,
// device types, the names of one type) can be introspected but serve nothing else: Serve answers
// other calls to them as an unknown object.
bool CDiscoveryBusObject::Introspect(const QString& path, QString* document) const
{
    const QString text = InterfaceText();
    QString type;
    QString name;
    if (path == QLatin1String(kObjectPath)) {
        *document = IntrospectDocument(InterfaceElement(text, QLatin1String(kServiceInterface)),
                                       {QStringLiteral("browse"), QStringLiteral("device"), QStringLiteral("units")});
    } else if (path == kBrowseFolder) {
        QStringList browses;
        for (const auto& entry : m_browses)
            browses << QString::number(entry.first);
        *document = IntrospectDocument({}, browses);
    } else if (path.startsWith(kBrowsePrefix)) {
        bool number = false;
        const std::uint64_t id = path.mid(kBrowsePrefix.size()).toULongLong(&number);
        // The text must read as a number and name an open browse; the node is gone as soon as the
        // browse is freed.
        if (!number || !m_browses.count(id))
            return false;
        *document = IntrospectDocument(InterfaceElement(text, QLatin1String(kBrowserInterface)));
    } else if (path == kDeviceFolder) {
        *document = IntrospectDocument({}, DeviceNodes(nullptr));
    } else if (ParseDevicePath(path, &type, &name)) {
        // With null for the device there is no reference to give back; this asks for existence
        // alone.
        if (!m_engine || !m_engine->FindDevice(type.toStdString().c_str(), name.toStdString().c_str(), nullptr))
            return false;
        *document = IntrospectDocument(InterfaceElement(text, QLatin1String(kDeviceInterface)));
    } else if (path.startsWith(kDevicePrefix) && !path.mid(kDevicePrefix.size()).contains(QLatin1Char('/')) &&
               Unescape(QStringView(path).mid(kDevicePrefix.size()), &type)) {
        // One element after the prefix is a type. Its node exists while the engine holds a device
        // of that type, so an empty list means no such object.
        const QStringList names = DeviceNodes(&type);
        if (names.isEmpty())
            return false;
        *document = IntrospectDocument({}, names);
    } else if (path == QLatin1String(kUnitsPath)) {
        *document = IntrospectDocument(InterfaceElement(text, QLatin1String(kUnitsInterface)));
    } else {
        return false;
    }
    return true;
}

// True means the call was taken here, even if its reply is still to come; false leaves it to the
// connection. A call without an interface, which D-Bus allows, passes both interface tests and
// goes on to Serve.
bool CDiscoveryBusObject::HandleCall(const CBusMessage& message)
{
    if (message.type() != CBusMessage::MethodCallMessage)
        return false;
    const QString interface = message.interface();
    if (interface == kIntrospectable)
        return ServeIntrospect(message);
    if (interface.startsWith(QLatin1String("org.freedesktop.DBus.")) && interface != kProperties)
        return false;
    // An invalid message means there is nothing to send now: the call was handed to a worker, and
    // its Done takes care of the reply.
    const CBusMessage reply = Serve(message);
    if (reply.type() != CBusMessage::InvalidMessage)
        m_connection.Send(reply);
    return true;
}

// True once the call has been answered here. A Ping without arguments gives false, and the library
// answers it as usual.
bool CDiscoveryBusObject::FilterCall(const CBusMessage& message)
{
    // The library answers Peer's two members, which take nothing, whatever
    // a call carries.
    if (message.interface() != kPeer || message.signature().isEmpty() ||
        (message.member() != QLatin1String("Ping") && message.member() != QLatin1String("GetMachineId")))
        return false;
    m_connection.Send(Error(message, "InvalidArgs", QStringLiteral("%1 takes no arguments").arg(message.member())));
    return true;
}

// An Introspect call gets exactly one reply from here: an error for its arguments, the document,
// or an unknown object. Other members of the interface are left to the connection.
bool CDiscoveryBusObject::ServeIntrospect(const CBusMessage& message)
{
    if (message.member() != QLatin1String("Introspect"))
        return false;
    QString document;
    if (!message.signature().isEmpty())
        m_connection.Send(Error(message, "InvalidArgs", QStringLiteral("Introspect takes no arguments")));
    else if (Introspect(message.path(), &document))
        m_connection.Send(message.createReply(document));
    else
        m_connection.Send(
            message.createErrorReply(QLatin1String(kUnknownObject), QStringLiteral("No object %1").arg(message.path())));
    return true;
}

// A member of one of the objects' interfaces: the signature of its
// arguments, their kinds for the bounds, whether it acts for the whole
// machine, and the function that serves it once all of that is checked.
struct CDiscoveryBusObject::Member {
    const char* name;
    // Compared with the call's signature as text. A function can therefore index its arguments
    // without testing their number or types.
    const char* signature;
    // One letter for each argument, in the order of the signature, handed to CheckArguments.
    const char* kinds;
    // When set, the caller must also pass m_access.MayAct before the function runs.
    bool acts;
    CBusMessage (CDiscoveryBusObject::*serve)(const CBusMessage& call, const QVariantList& arguments);
};

// A new row also needs its entry in kInterfaceDescription: that is the text Introspect shows, and
// it is not made from this table.
const CDiscoveryBusObject::Member CDiscoveryBusObject::kMembers[] = {
    {"ListDevices", "", "", false, &CDiscoveryBusObject::ListDevices},
    {"GetDevice", "ss", "TN", false, &CDiscoveryBusObject::GetDevice},
    {"FindDevices", "ss", "II", false, &CDiscoveryBusObject::FindDevices},
    {"AddServiceType", "s", "T", false, &CDiscoveryBusObject::AddServiceType},
    {"AddServiceTypeFromNow", "s", "T", false, &CDiscoveryBusObject::AddServiceTypeFromNow},
    {"Resolve", "ss", "TN", false, &CDiscoveryBusObject::Resolve},
    {"ResolveLocation", "sss", "TNL", false, &CDiscoveryBusObject::ResolveLocation},
    {"Ping", "ssu", "TNP", false, &CDiscoveryBusObject::Ping},
    {"EnableQCBDiscovery", "b", ".", true, &CDiscoveryBusObject::EnableQCBDiscovery},
    {"Announce", "ssqi", "TN..", true, &CDiscoveryBusObject::Announce},
    {"Revoke", "u", ".", true, &CDiscoveryBusObject::Revoke},
    {"SetAnnounceProperties", "a{say}", "X", true, &CDiscoveryBusObject::SetAnnounceProperties},
};

const CDiscoveryBusObject::Member CDiscoveryBusObject::kBrowserMembers[] = {
    {"Free", "", "", false, &CDiscoveryBusObject::FreeBrowse},
};

const CDiscoveryBusObject::Member CDiscoveryBusObject::kDeviceMembers[] = {
    {"GetAddresses", "", "", false, &CDiscoveryBusObject::GetAddresses},
};

// Properties calls are routed first, since that interface cuts across the paths. A browse is
// looked up under its caller, so another client's browse is answered like one that does not exist.
// The service object alone passes true for holds: a browse's owner has a record already, and
// GetAddresses merely reads.
CBusMessage CDiscoveryBusObject::Serve(const CBusMessage& message)
{
    const QString path = message.path();
    if (message.interface() == kProperties)
        return ServeProperties(message);
    if (path == QLatin1String(kObjectPath))
        return ServeMember(message, kServiceInterface, kMembers, true);
    if (path.startsWith(kBrowsePrefix)) {
        if (CallersBrowse(message) == 0)
            return Error(message, "NotFound", QStringLiteral("No browse %1 of the caller's").arg(path));
        return ServeMember(message, kBrowserInterface, kBrowserMembers, false);
    }
    QString type;
    QString name;
    // The path has to be well formed here; whether the device exists is found out by the member.
    if (ParseDevicePath(path, &type, &name))
        return ServeMember(message, kDeviceInterface, kDeviceMembers, false);
    if (path == QLatin1String(kUnitsPath))
        return ServeUnits(message);
    return message.createErrorReply(QLatin1String(kUnknownObject), QStringLiteral("No object %1").arg(path));
}

// The browse number at the end of the call's path, if that browse is open and belongs to the
// caller, otherwise 0. Text that is no number reads as 0 with ok false, so the lookup may come
// before that test.
std::uint64_t CDiscoveryBusObject::CallersBrowse(const CBusMessage& message) const
{
    bool ok = false;
    const std::uint64_t id = message.path().mid(kBrowsePrefix.size()).toULongLong(&ok);
    const auto found = m_browses.find(id);
    return ok && found != m_browses.end() && found->second.owner == message.service() ? id : 0;
}

// A call passes these checks in order, and the first failure answers it: member and interface,
// signature, reading the arguments, their bounds, the caller's rights. The client's record is made
// after them, so a refused call leaves nothing in m_clients.
CBusMessage CDiscoveryBusObject::ServeMember(const CBusMessage& received, const char* interface,
                                             std::span<const Member> members, bool holds)
{
    const auto member = std::find_if(members.begin(), members.end(),
                                     [&](const Member& each) { return QLatin1String(each.name) == received.member(); });
    // An empty interface is accepted, as D-Bus lets a caller omit it; the member's name then
    // decides alone.
    if (member == members.end() || (!received.interface().isEmpty() && received.interface() != QLatin1String(interface)))
        return received.createErrorReply(QLatin1String(kUnknownMethod),
                                         QStringLiteral("No member %1 in %2").arg(received.member(), interface));
    if (received.signature() != QLatin1String(member->signature))
        return Error(received, "InvalidArgs",
                     *member->signature == '\0'
                         ? QStringLiteral("%1 takes no arguments").arg(received.member())
                         : QStringLiteral("%1 takes \"%2\", not \"%3\"")
                               .arg(received.member(), member->signature, received.signature()));
    // ReadArguments changes the message, so it gets a copy, and it runs after the signature is
    // known to fit.
    CBusMessage message = received;
    QString why = message.ReadArguments();
    if (why.isEmpty())
        why = CheckArguments(member->kinds, message.arguments());
    if (!why.isEmpty())
        return Error(message, "InvalidArgs", message.member() + QStringLiteral(": ") + why);
    const QString client = message.service();
    if (member->acts && !m_access.MayAct(client, &why))
        return Error(message, "AccessDenied",
                     QStringLiteral("%1 acts for the whole machine: %2").arg(message.member(), why));
    // The client holds the process from its first call until it leaves.
    if (holds)
        m_clients[client];
    return (this->*member->serve)(message, message.arguments());
}

CBusMessage CDiscoveryBusObject::ListDevices(const CBusMessage& call, const QVariantList&)
{
    QList<DeviceEntry> entries;
    constexpr unsigned kMaxBrowsers = 128;
    CQrnDiscoveryBrowser* browsers[kMaxBrowsers] = {};
    const unsigned count = Engine().GetBrowsers(browsers, kMaxBrowsers);
    for (unsigned i = 0; i < count; ++i) {
        const auto browser = CRef<CQrnDiscoveryBrowser>::Adopt(browsers[i]);
        // Thousands of devices in a paddock: their texts, which the engine
        // keeps as valid UTF-8, go to the reply as the bytes they are, not
        // through wide text and back.
        for (const auto& device : AllDevices(*browser)) {
            // The devices are held by the list AllDevices returned until the loop ends, so these
            // references stay good for the append.
            const std::string& deviceType = device->GetServiceType();
            const std::string& deviceName = device->GetName();
            entries.append({deviceType, deviceName, device->GetDomain(), DevicePathOf(deviceType, deviceName)});
        }
    }
    return call.createReply(QVariant::fromValue(entries));
}

CBusMessage CDiscoveryBusObject::GetDevice(const CBusMessage& call, const QVariantList& arguments)
{
    const QString type = arguments[0].toString();
    const QString name = arguments[1].toString();
    // Null asks for existence alone. The device may leave before the client uses the path; a call
    // to that path then answers NotFound.
    if (!Engine().FindDevice(type.toStdString().c_str(), name.toStdString().c_str(), nullptr))
        return Error(call, "NotFound", QStringLiteral("No device %1 of type %2").arg(name, type));
    return call.createReply(QVariant::fromValue(QDBusObjectPath(DevicePath(type, name))));
}

CBusMessage CDiscoveryBusObject::FindDevices(const CBusMessage& call, const QVariantList& arguments)
{
    const QString key = arguments[0].toString();
    const QByteArray value = arguments[1].toString().toUtf8();
    QList<FoundDevice> found;
    // The index names the few that may match; each is read as it is now.
    for (const auto& [type, name] : m_lookup.Candidates(key, value)) {
        bool exists = false;
        const QVariantMap properties = DeviceProperties(type, name, &exists);
        // The index is filled from queued events and can lag behind the engine. A device that has
        // gone meanwhile is taken out here as well.
        if (!exists) {
            m_lookup.Remove(type, name);
            continue;
        }
        const TxtItems txt = properties.value(QStringLiteral("Txt")).value<TxtItems>();
        // The index may have listed the device under an older TXT, so the one just read is
        // compared before the device is reported.
        if (!CDeviceLookup::Matches(name, txt, key, value))
            continue;
        const std::string narrowType = type.toStdString();
        const std::string narrowName = name.toStdString();
        found.append({{narrowType, narrowName, properties.value(QStringLiteral("Domain")).toString().toStdString(),
                       DevicePathOf(narrowType, narrowName)},
                      properties.value(QStringLiteral("Addresses")).value<QList<AddressItem>>(),
                      txt});
    }
    return call.createReply(QVariant::fromValue(found));
}

CBusMessage CDiscoveryBusObject::AddServiceType(const CBusMessage& call, const QVariantList& arguments)
{
    return AddBrowse(call, arguments, true);
}

CBusMessage CDiscoveryBusObject::AddServiceTypeFromNow(const CBusMessage& call, const QVariantList& arguments)
{
    return AddBrowse(call, arguments, false);
}

// There are two bounds, one on distinct types and one on browses in all. A further browse of a
// type the client already looks for passes the first bound however many types it has. StartBrowse
// counts before the engine is asked, so adds still in progress are included.
CBusMessage CDiscoveryBusObject::AddBrowse(const CBusMessage& call, const QVariantList& arguments, bool tellKnown)
{
    const QString type = arguments[0].toString();
    const Client& state = m_clients[call.service()];
    const bool newType = !state.browseTypes.count(type);
    if (newType && state.browseTypes.size() >= std::size_t(kMaxServiceTypesPerClient))
        return Error(call, "Failed",
                     QStringLiteral("AddServiceType: a client looks for at most %1 service types")
                         .arg(kMaxServiceTypesPerClient));
    if (state.browses >= kMaxBrowsesPerClient)
        return Error(call, "Failed",
                     QStringLiteral("AddServiceType: a client has at most %1 browses").arg(kMaxBrowsesPerClient));
    StartBrowse(call, type, tellKnown);
    // No reply yet: OpenBrowse sends it once the engine has answered.
    return {};
}

CBusMessage CDiscoveryBusObject::Resolve(const CBusMessage& call, const QVariantList& arguments)
{
    return StartResolve(call, arguments[0].toString().toStdString(), arguments[1].toString().toStdString(), nullptr);
}

CBusMessage CDiscoveryBusObject::ResolveLocation(const CBusMessage& call, const QVariantList& arguments)
{
    const std::string location = arguments[2].toString().toStdString();
    return StartResolve(call, arguments[0].toString().toStdString(), arguments[1].toString().toStdString(), &location);
}

CBusMessage CDiscoveryBusObject::StartResolve(const CBusMessage& call, const std::string& type,
                                               const std::string& device, const std::string* location)
{
    // The flag travels with the text because an empty location is not the same as none: the
    // workers rebuild the null pointer from all, not from at being empty. The text is copied since
    // location points to a local of ResolveLocation, which has returned by the time a worker runs.
    const bool all = location == nullptr;
    const std::string at = all ? std::string() : *location;
    // The reply says nothing of the outcome (the address comes with
    // DeviceChanged), so it goes at once: starting a resolve waits for the
    // engine's turn and a round trip to the mDNS daemon, which a busy
    // network makes long, and callers look their device up meanwhile. Past
    // a bound of resolves answered and not yet started, the answer waits for
    // the start again, and with it the bus's bound on a connection's calls
    // in progress holds a flood of them back.
    if (m_resolvesAhead.load() < kMaxResolvesAhead) {
        // Raised here alone, on the object's thread, and lowered by workers, so the count can just
        // fall between the test and this step and the bound holds. It falls after Resolve has
        // returned: with 64 such calls under way, the 65th takes the path below.
        ++m_resolvesAhead;
        CRef<CQrnDiscovery> engine(&Engine());
        m_workers.start([this, engine, type, device, at, all] {
            engine->Resolve(type.c_str(), device.c_str(), all ? nullptr : at.c_str());
            --m_resolvesAhead;
        });
        return call.createReply();
    }
    // The same engine call, but the client gets its reply after Resolve has returned.
    OnWorker(call, [type, device, at, all](CQrnDiscovery& engine) -> Done {
        engine.Resolve(type.c_str(), device.c_str(), all ? nullptr : at.c_str());
        return [](const CBusMessage& answered) { return answered.createReply(); };
    });
    return {};
}

CBusMessage CDiscoveryBusObject::Ping(const CBusMessage& call, const QVariantList& arguments)
{
    const std::string type = arguments[0].toString().toStdString();
    const std::string device = arguments[1].toString().toStdString();
    // A timeout above INT_MAX is cut to it; converted as it is, 4294967295 would turn into -1.
    const int timeout = int(std::min<uint>(arguments[2].toUInt(), INT_MAX));
    const QString client = call.service();
    // Clients whose user the daemon does not tell share one count.
    std::uint32_t user = 0;
    if (!m_access.UserOf(client, &user))
        user = kUnknownUser;
    std::shared_ptr<const CWaitableEvent> cancel;
    // Zero means no place was free. Any other number stands for this ping until Ended is called
    // with it, and cancel is the event handed to the engine's Ping.
    const std::uint64_t ping = m_pings.Take(client, user, &cancel);
    if (ping == 0)
        return Error(call, "Busy",
                     QStringLiteral("Ping: at most %1 pings of a client are in progress at once, and a user's "
                                    "pings leave as many of the service's %2 places free as they hold")
                         .arg(CPingCalls::kPerClient)
                         .arg(CPingCalls::kInAll));
    // The lambda has its own share in cancel, so the event exists as long as the engine's Ping may
    // look at it. Ended is called in the Done, on the object's thread, and not by the worker.
    m_pings.Run(Held(call, [this, ping, cancel, type, device, timeout](CQrnDiscovery& engine) -> Done {
        const bool answered = engine.Ping(type.c_str(), device.c_str(), timeout, cancel.get());
        return [this, ping, answered, timeout](const CBusMessage& pinged) -> CBusMessage {
            // Its client left: nobody waits for the answer.
            if (!m_pings.Ended(ping))
                return {};
            return answered ? pinged.createReply()
                            : Error(pinged, "Timeout",
                                    QStringLiteral("No resolved location answered within %1 ms").arg(timeout));
        };
    }));
    return {};
}

CBusMessage CDiscoveryBusObject::EnableQCBDiscovery(const CBusMessage& call, const QVariantList& arguments)
{
    const bool enable = arguments[0].toBool();
    // An enable always reaches the engine, a disable just when this client has an enable
    // outstanding. If it enables twice and disables three times, the third disable is answered as
    // a success and changes nothing, so other clients' enables stand. What is left over is undone
    // by GiveBack.
    Client& state = m_clients[call.service()];
    // Only the caller's own enables are given back.
    if (enable)
        ++state.qcbEnables;
    else if (state.qcbEnables > 0)
        --state.qcbEnables;
    else
        return call.createReply();
    Engine().EnableQCBDiscovery(enable);
    SayQCBState();
    return call.createReply();
}

CBusMessage CDiscoveryBusObject::Announce(const CBusMessage& call, const QVariantList& arguments)
{
    const QString client = call.service();
    const std::string type = arguments[0].toString().toStdString();
    const std::string name = arguments[1].toString().toStdString();
    const auto port = arguments[2].value<ushort>();
    const int interface = arguments[3].toInt();
    // The client is captured by name, not by reference, because its record may be gone when the
    // worker is done. EndClient could not know of this id then, so the Done makes a record for it
    // alone and gives that back.
    OnWorker(call, [this, client, type, name, port, interface](CQrnDiscovery& engine) -> Done {
        const std::uint32_t id = engine.Announce(type.c_str(), name.c_str(), port, interface);
        return [this, client, id](const CBusMessage& announced) {
            // Zero is the engine's failure; there is no announcement to record.
            if (id == 0)
                return Error(announced, "Failed", QStringLiteral("Announce: the service could not announce it"));
            const auto found = m_clients.find(client);
            if (found == m_clients.end()) {
                // The client left meanwhile.
                Client left;
                left.announced.insert(id);
                GiveBack(std::move(left));
            } else {
                found->second.announced.insert(id);
            }
            return announced.createReply(QVariant::fromValue<uint>(id));
        };
    });
    return {};
}

CBusMessage CDiscoveryBusObject::Revoke(const CBusMessage& call, const QVariantList& arguments)
{
    const std::uint32_t id = arguments[0].toUInt();
    // An id this client did not announce, or has already revoked, is answered as a success and
    // left alone. Erasing it before the worker runs keeps EndClient from revoking it a second time
    // if the client leaves meanwhile.
    if (m_clients[call.service()].announced.erase(id) == 0)
        return call.createReply();
    OnWorker(call, [id](CQrnDiscovery& engine) -> Done {
        engine.Revoke(id);
        return [](const CBusMessage& revoked) { return revoked.createReply(); };
    });
    return {};
}

CBusMessage CDiscoveryBusObject::SetAnnounceProperties(const CBusMessage& call, const QVariantList&)
{
    // Reached after the checks in ServeMember, so a wrong signature or a caller without the right
    // gets that error instead.
    return Error(call, "NotSupported", QStringLiteral("Announcements carry no TXT data"));
}

// Takes back what StartBrowse counted. A type that falls to zero is erased, since AddBrowse takes
// the size of this map as the number of types. With two browses of one type, the first leave
// brings its count to 1 and the second removes the entry.
void CDiscoveryBusObject::LeaveBrowse(Client& client, const QString& type)
{
    --client.browses;
    const auto found = client.browseTypes.find(type);
    if (found != client.browseTypes.end() && --found->second <= 0)
        client.browseTypes.erase(found);
}

void CDiscoveryBusObject::StartBrowse(const CBusMessage& call, const QString& type, bool tellKnown)
{
    const QString client = call.service();
    Client& state = m_clients[client];
    // Counted at once, not when the engine has answered, so calls sent in quick succession cannot
    // pass the bounds together. OpenBrowse takes the counts back if the add fails.
    ++state.browses;
    ++state.browseTypes[type];
    const std::string wanted = type.toStdString();
    OnWorker(call, [this, client, type, wanted, tellKnown](CQrnDiscovery& engine) -> Done {
        const bool added = engine.AddServiceType(wanted.c_str());
        return [this, client, type, added, tellKnown](const CBusMessage& started) {
            return OpenBrowse(started, client, type, added, tellKnown);
        };
    });
}

// The Done of StartBrowse. It runs on the object's thread, so no device event comes between its
// steps. The client gets the reply with the path, then DeviceAdded for the known devices if it
// asked for them, then AllForNow. The invalid message returned at the end tells Held that the
// reply has already gone.
CBusMessage CDiscoveryBusObject::OpenBrowse(const CBusMessage& call, const QString& client, const QString& type,
                                            bool added, bool tellKnown)
{
    const auto found = m_clients.find(client);
    if (found == m_clients.end()) {
        // The client left meanwhile: its add goes back.
        if (added) {
            // This add was not in typeAdds when EndClient ran, so it is given back through a
            // record that holds nothing else.
            Client left;
            left.typeAdds[type] = 1;
            GiveBack(std::move(left));
        }
        return CBusMessage();
    }
    if (!added) {
        // The engine added nothing, so just the counts of StartBrowse are undone.
        LeaveBrowse(found->second, type);
        return Error(call, "Failed", QStringLiteral("AddServiceType: the service is stopping"));
    }
    // browseTypes counts the browses asked for, typeAdds the adds the engine accepted. The second
    // is what must be removed again when the client leaves.
    ++found->second.typeAdds[type];
    // Counted up before use and not lowered by a free, so the path of a freed browse is not given
    // to a new one and a late signal cannot be mistaken for the new one's.
    const std::uint64_t id = ++m_lastBrowse;
    // The empty set will hold the names the browse has been told of. The last field marks a browse
    // from now on, which SendToBrowses treats differently.
    m_browses.emplace(id, Browse{client, type, {}, !tellKnown});
    // The reply goes first: the client knows the path when the first signal comes.
    const QString path = kBrowsePrefix + QString::number(id);
    m_connection.Send(call.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    // A browse from now on costs the same however many devices are known.
    if (tellKnown)
        TellKnownDevices(id);
    m_connection.Send(
        CBusMessage::createTargetedSignal(client, path, QLatin1String(kBrowserInterface), QStringLiteral("AllForNow")));
    return CBusMessage();
}

void CDiscoveryBusObject::TellKnownDevices(std::uint64_t id)
{
    // OpenBrowse has just entered this number, so at finds it. m_engine is set too, because the
    // add went through Held, which calls Engine().
    Browse& browse = m_browses.at(id);
    const QString path = kBrowsePrefix + QString::number(id);
    CQrnDiscoveryBrowser* made = nullptr;
    if (!m_engine->FindBrowser(browse.type.toStdString().c_str(), &made))
        return;
    const auto browser = CRef<CQrnDiscoveryBrowser>::Adopt(made);
    for (const auto& device : AllDevices(*browser)) {
        const QString name = QString::fromStdString(device->GetName());
        // The set records what has been told. An event for a device listed here may still be
        // queued; SendToBrowses then finds the name and does not announce the device twice.
        if (!browse.devices.insert(name).second)
            continue;
        CBusMessage signal = CBusMessage::createTargetedSignal(browse.owner, path, QLatin1String(kBrowserInterface),
                                                               QStringLiteral("DeviceAdded"));
        signal << QVariant::fromValue(QDBusObjectPath(DevicePath(browse.type, name))) << browse.type << name
               << QString::fromStdString(device->GetDomain());
        m_connection.Send(signal);
    }
}

CBusMessage CDiscoveryBusObject::FreeBrowse(const CBusMessage& message, const QVariantList&)
{
    // Serve has checked that the browse is open and the caller's, so this lookup succeeds.
    const auto found = m_browses.find(CallersBrowse(message));
    // Type and owner are read before the erase, which makes the iterator invalid. The browse goes
    // before the engine is asked, so its signals stop at once and do not wait for the worker.
    const QString type = found->second.type;
    Client& state = m_clients[found->second.owner];
    m_browses.erase(found);
    LeaveBrowse(state, type);
    // The add is struck off the record because the worker below removes it from the engine. Left
    // in, it would be removed again when the client leaves.
    const auto add = state.typeAdds.find(type);
    if (add != state.typeAdds.end() && --add->second == 0)
        state.typeAdds.erase(add);
    const std::string wanted = type.toStdString();
    OnWorker(message, [wanted](CQrnDiscovery& engine) -> Done {
        engine.RemoveServiceType(wanted.c_str());
        return [](const CBusMessage& call) { return call.createReply(); };
    });
    return {};
}

CBusMessage CDiscoveryBusObject::GetAddresses(const CBusMessage& message, const QVariantList&)
{
    QString type;
    QString name;
    // Serve reached this member by parsing the same path, so the result needs no test.
    ParseDevicePath(message.path(), &type, &name);
    CQrnDiscoveryDevice* made = nullptr;
    if (!Engine().FindDevice(type.toStdString().c_str(), name.toStdString().c_str(), &made))
        return Error(message, "NotFound", QStringLiteral("No device %1 of type %2").arg(name, type));
    const auto device = CRef<CQrnDiscoveryDevice>::Adopt(made);
    return message.createReply(QVariant::fromValue(LocationsOf(*device)));
}

CBusMessage CDiscoveryBusObject::ServeUnits(const CBusMessage& message)
{
    // Null means there is no such member. The order is that of ServeMember (member and interface,
    // signature, arguments), but the call makes no client record.
    const char* signature = CUnitsBusObject::Signature(message.member());
    if (!signature || (!message.interface().isEmpty() && message.interface() != QLatin1String(kUnitsInterface)))
        return message.createErrorReply(QLatin1String(kUnknownMethod),
                                        QStringLiteral("No member %1 in %2").arg(message.member(), kUnitsInterface));
    if (message.signature() != QLatin1String(signature))
        return Error(message, "InvalidArgs",
                     QStringLiteral("%1 takes \"%2\", not \"%3\"").arg(message.member(), signature, message.signature()));
    CBusMessage read = message;
    const QString why = read.ReadArguments();
    if (!why.isEmpty())
        return Error(message, "InvalidArgs", message.member() + QStringLiteral(": ") + why);
    return m_units.Serve(read, read.arguments());
}

// The object a Properties call is about: its own interface and, for a
// browse or a device, its type (and name).
struct CDiscoveryBusObject::PropertyTarget {
    // The one interface name a caller may give at this object; an empty name is taken to mean it.
    QString own;
    QString type;
    QString name;
    bool device = false;
    bool browse = false;
    bool units = false; // which has no properties
};

// A member of the Properties interface and the function that serves it, the
// object's values read.
struct CDiscoveryBusObject::PropertiesMember {
    const char* name;
    const char* signature;
    // The last parameter holds the target's properties as they were read for this call.
    CBusMessage (CDiscoveryBusObject::*serve)(const CBusMessage& call, const QVariantList& arguments,
                                              const PropertyTarget& target, const QVariantMap& all);
};

// The signatures are compared as in kMembers. Set takes its value as a variant, so the type inside
// is left for SetProperty to check.
const CDiscoveryBusObject::PropertiesMember CDiscoveryBusObject::kPropertiesMembers[] = {
    {"Get", "ss", &CDiscoveryBusObject::GetProperty},
    {"GetAll", "s", &CDiscoveryBusObject::GetAllProperties},
    {"Set", "ssv", &CDiscoveryBusObject::SetProperty},
};

// Works from the path and, for a browse, its table entry; a device is not looked up before
// PropertiesOf. On false, *error is the reply to send. A browse of another client is reported like
// a missing one, as in Serve.
bool CDiscoveryBusObject::FindPropertyTarget(const CBusMessage& message, PropertyTarget* target,
                                             CBusMessage* error) const
{
    const QString path = message.path();
    if (ParseDevicePath(path, &target->type, &target->name)) {
        target->own = QLatin1String(kDeviceInterface);
        target->device = true;
    } else if (path.startsWith(kBrowsePrefix)) {
        const std::uint64_t id = CallersBrowse(message);
        if (id == 0) {
            *error = Error(message, "NotFound", QStringLiteral("No browse %1 of the caller's").arg(path));
            return false;
        }
        target->own = QLatin1String(kBrowserInterface);
        target->type = m_browses.at(id).type;
        target->browse = true;
    } else if (path == QLatin1String(kObjectPath)) {
        target->own = QLatin1String(kServiceInterface);
    } else if (path == QLatin1String(kUnitsPath)) {
        target->own = QLatin1String(kUnitsInterface);
        target->units = true;
    } else {
        *error = message.createErrorReply(QLatin1String(kUnknownObject), QStringLiteral("No object %1").arg(path));
        return false;
    }
    return true;
}

CBusMessage CDiscoveryBusObject::ServeProperties(const CBusMessage& received)
{
    PropertyTarget target;
    CBusMessage error;
    if (!FindPropertyTarget(received, &target, &error))
        return error;
    const auto member = std::find_if(std::begin(kPropertiesMembers), std::end(kPropertiesMembers),
                                     [&](const PropertiesMember& each) { return QLatin1String(each.name) == received.member(); });
    if (member == std::end(kPropertiesMembers))
        return received.createErrorReply(QLatin1String(kUnknownMethod),
                                         QStringLiteral("No member %1 in %2").arg(received.member(), kProperties));
    if (received.signature() != QLatin1String(member->signature))
        return Error(received, "InvalidArgs", QStringLiteral("%1 takes \"%2\"").arg(received.member(), member->signature));
    CBusMessage message = received;
    const QString why = message.ReadArguments();
    if (!why.isEmpty())
        return Error(message, "InvalidArgs", message.member() + QStringLiteral(": ") + why);
    const QVariantList arguments = message.arguments();
    const QString interface = arguments.value(0).toString();
    // An empty name stands for the object's own interface. Any other name is refused, those of the
    // standard interfaces included.
    if (!interface.isEmpty() && interface != target.own)
        return Error(message, "NotFound", QStringLiteral("No interface %1 at %2").arg(interface, message.path()));
    bool found = true;
    // Read once for whichever member follows: Get picks from the map, GetAll sends it, and Set
    // takes its keys as the list of properties the object has. This is also where a device that
    // has left is noticed.
    const QVariantMap all = PropertiesOf(target, &found);
    if (!found)
        return Error(message, "NotFound", QStringLiteral("No device %1 of type %2").arg(target.name, target.type));
    return (this->*member->serve)(message, arguments, target, all);
}

// Writes *found for a device alone, so the caller sets it to true beforehand.
QVariantMap CDiscoveryBusObject::PropertiesOf(const PropertyTarget& target, bool* found)
{
    if (target.device)
        return DeviceProperties(target.type, target.name, found);
    // With an empty map GetAll returns no entries, and Get and Set answer NotFound.
    if (target.units)
        return {};
    if (target.browse)
        return {{QStringLiteral("ServiceType"), target.type},
                {QStringLiteral("AutoResolve"), Engine().GetAutoResolve(target.type.toStdString().c_str())}};
    // The bitrate code stays a uchar inside the variant, so it goes out as "y"; an int would go
    // out as "i".
    return {{QStringLiteral("QCBEnabled"), Engine().IsQCBManagerRunning()},
            {QStringLiteral("QCBBitrate"), QVariant::fromValue<uchar>(Engine().GetQCBBitrate())}};
}

CBusMessage CDiscoveryBusObject::GetAllProperties(const CBusMessage& call, const QVariantList&, const PropertyTarget&,
                                                  const QVariantMap& all)
{
    return call.createReply(QVariant::fromValue(all));
}

CBusMessage CDiscoveryBusObject::GetProperty(const CBusMessage& call, const QVariantList& arguments,
                                             const PropertyTarget& target, const QVariantMap& all)
{
    const QString property = arguments.value(1).toString();
    if (!all.contains(property))
        return Error(call, "NotFound", QStringLiteral("No property %1 in %2").arg(property, target.own));
    // Get returns a variant. Without the wrapping the value would go out under its own type, "q"
    // for Port for example.
    return call.createReply(QVariant::fromValue(QDBusVariant(all.value(property))));
}

QVariantMap CDiscoveryBusObject::DeviceProperties(const QString& type, const QString& name, bool* found)
{
    CQrnDiscoveryDevice* made = nullptr;
    *found = Engine().FindDevice(type.toStdString().c_str(), name.toStdString().c_str(), &made);
    if (!*found)
        return {};
    const auto device = CRef<CQrnDiscoveryDevice>::Adopt(made);
    std::vector<CQrnDiscoveryDevice::CLocation> locations;
    device->GetLocations(locations);
    QString host;
    quint16 port = 0;
    // Host and Port come from the first resolved location, the host being its address as text;
    // without one they stay empty and 0. Txt comes from the very first location, resolved or not.
    // If the first is unresolved and the second resolved, Host is the second's and Txt the
    // first's.
    for (const auto& location : locations) {
        if (location.resolved) {
            host = AddressText(location);
            port = location.port;
            break;
        }
    }
    return {{QStringLiteral("ServiceType"), type},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Domain"), QString::fromStdString(device->GetDomain())},
            {QStringLiteral("Host"), host},
            {QStringLiteral("Port"), QVariant::fromValue(port)},
            {QStringLiteral("Addresses"), QVariant::fromValue(AddressesOf(*device))},
            {QStringLiteral("Txt"), QVariant::fromValue(locations.empty() ? TxtItems() : ParseTxt(locations[0].txt))}};
}

// A property clients may set: its value's type, and the function that sets it.
struct CDiscoveryBusObject::Writable {
    const char* name;
    // The value must have exactly this metatype; the signature beside it is used for the error
    // text.
    int type;
    const char* signature;
    CBusMessage (CDiscoveryBusObject::*set)(const CBusMessage& call, const PropertyTarget& target,
                                            const QVariant& value);
};

// Properties of two interfaces share this table. SetProperty first looks for the name among the
// target's own properties, so AutoResolve at the service object is NotFound.
const CDiscoveryBusObject::Writable CDiscoveryBusObject::kWritable[] = {
    {"QCBBitrate", QMetaType::UChar, "y", &CDiscoveryBusObject::SetQCBBitrate},
    {"AutoResolve", QMetaType::Bool, "b", &CDiscoveryBusObject::SetAutoResolve},
};

CBusMessage CDiscoveryBusObject::SetProperty(const CBusMessage& call, const QVariantList& arguments,
                                             const PropertyTarget& target, const QVariantMap& all)
{
    const QString property = arguments.value(1).toString();
    if (!all.contains(property))
        return Error(call, "NotFound", QStringLiteral("No property %1 in %2").arg(property, target.own));
    const auto writable = std::find_if(std::begin(kWritable), std::end(kWritable),
                                       [&](const Writable& each) { return QLatin1String(each.name) == property; });
    // The property exists but has no row, such as QCBEnabled or a device's Host.
    if (writable == std::end(kWritable))
        return Error(call, "AccessDenied", QStringLiteral("%1 is read-only").arg(property));
    const QVariant value = Unwrapped(arguments.value(2));
    // Compared, not converted: an integer 300 for the byte QCBBitrate is refused and not narrowed.
    if (value.metaType().id() != writable->type)
        return Error(call, "InvalidArgs", QStringLiteral("%1 takes \"%2\"").arg(property, writable->signature));
    QString why;
    if (!m_access.MayAct(call.service(), &why))
        return Error(call, "AccessDenied", QStringLiteral("%1 acts for the whole machine: %2").arg(property, why));
    return (this->*writable->set)(call, target, value);
}

CBusMessage CDiscoveryBusObject::SetQCBBitrate(const CBusMessage& call, const PropertyTarget& target,
                                               const QVariant& value)
{
    const auto code = value.value<uchar>();
    // Compared before the set, as the old value is gone afterwards. Setting the same code again
    // can succeed but sends no signal. Calling Engine() here also makes sure that m_engine is set
    // for the next step.
    const bool changed = Engine().GetQCBBitrate() != code;
    if (!m_engine->SetQCBBitrate(code))
        return Error(call, "Failed", QStringLiteral("While QCB discovery runs only its bitrate code is accepted"));
    if (changed)
        SendPropertiesChanged(call.path(), target.own, {{QStringLiteral("QCBBitrate"), QVariant::fromValue<uchar>(code)}});
    return call.createReply();
}

CBusMessage CDiscoveryBusObject::SetAutoResolve(const CBusMessage& call, const PropertyTarget& target,
                                                const QVariant& value)
{
    // The setting belongs to the service type, not to one browse. That is why a change is
    // signalled below on the path of each open browse of the type, whichever client owns it.
    const std::string type = target.type.toStdString();
    const bool changed = Engine().GetAutoResolve(type.c_str()) != value.toBool();
    if (!m_engine->SetAutoResolve(type.c_str(), value.toBool()))
        return Error(call, "Failed", QStringLiteral("The service no longer browses %1").arg(target.type));
    if (changed) {
        for (const auto& [id, browse] : m_browses) {
            if (browse.type == target.type)
                SendPropertiesChanged(kBrowsePrefix + QString::number(id), target.own,
                                      {{QStringLiteral("AutoResolve"), value.toBool()}});
        }
    }
    return call.createReply();
}

// For engine calls that may take long. The work runs on a pool thread and must leave the object's
// tables alone; the Done it returns runs on the object's thread and may use them.
void CDiscoveryBusObject::OnWorker(const CBusMessage& call, std::function<Done(CQrnDiscovery&)> work)
{
    m_workers.start(Held(call, std::move(work)));
}

// Parks the call under a number and splits its handling in two. The work runs on the thread that
// calls the returned function, and its Done is posted to the object's thread, where the reply is
// made and sent. For Announce, the first part obtains the id and the second enters it in the
// client's record.
std::function<void()> CDiscoveryBusObject::Held(const CBusMessage& call, std::function<Done(CQrnDiscovery&)> work)
{
    const std::uint64_t id = ++m_lastHeld;
    m_held.emplace(id, call);
    // Fetched here, on the object's thread, because Engine() may still have to set m_engine and
    // the sink. The lambda takes its own CRef to the worker.
    CRef<CQrnDiscovery> engine(&Engine());
    return [this, id, engine, work = std::move(work)] {
        Done done = work(*engine);
        // The number travels with the work while the message stays in m_held. The queued call is
        // delivered by the event loop or, at the end, by the destructor's sendPostedEvents.
        QMetaObject::invokeMethod(
            this,
            [this, id, done = std::move(done)] {
                const auto found = m_held.find(id);
                if (found == m_held.end())
                    return;
                const CBusMessage reply = done(found->second);
                // Nothing is sent if the Done has replied itself, as OpenBrowse does, or if a
                // ping's client has left. The parked call is dropped in either case.
                if (reply.type() != CBusMessage::InvalidMessage)
                    m_connection.Send(reply);
                m_held.erase(found);
            },
            Qt::QueuedConnection);
    };
}

// The name is taken by value: the destructor passes a key of m_clients, which the erase below
// destroys while the name is still needed. A name without a record, such as that of a client that
// merely read properties, is ignored.
void CDiscoveryBusObject::EndClient(QString client)
{
    const auto found = m_clients.find(client);
    if (found == m_clients.end())
        return;
    // The record leaves the map before anything else happens, so a Done that arrives later finds
    // no client and gives back its own result.
    Client left = std::move(found->second);
    m_clients.erase(found);
    for (auto browse = m_browses.begin(); browse != m_browses.end();) {
        // The engine is not called for each browse: typeAdds already counts their adds, and
        // GiveBack removes those. Erase returns the next entry, so that branch takes no step of
        // its own.
        if (browse->second.owner == client)
            browse = m_browses.erase(browse);
        else
            ++browse;
    }
    DebugTrace("CDiscoveryBusObject: %s leaves; what it changed goes back\n", qPrintable(client));
    GiveBack(std::move(left));
}

void CDiscoveryBusObject::GiveBack(Client client)
{
    // A client that changed nothing costs no worker, and the engine is not fetched on its account.
    if (client.typeAdds.empty() && client.qcbEnables == 0 && client.announced.empty())
        return;
    CRef<CQrnDiscovery> engine(&Engine());
    m_workers.start([this, engine, client = std::move(client)] {
        for (const auto& [type, count] : client.typeAdds) {
            const std::string narrow = type.toStdString();
            // One removal for each add the engine accepted: a client that leaves with three
            // browses of one type open causes three.
            for (int i = 0; i < count; ++i)
                engine->RemoveServiceType(narrow.c_str());
        }
        for (int i = 0; i < client.qcbEnables; ++i)
            engine->EnableQCBDiscovery(false);
        // Watchers hear QCB discovery stop when the last enable went with a client.
        if (client.qcbEnables > 0)
            QMetaObject::invokeMethod(this, [this] { SayQCBState(); }, Qt::QueuedConnection);
        for (const std::uint32_t id : client.announced)
            engine->Revoke(id);
    });
}

void CDiscoveryBusObject::SayQCBState()
{
    const bool running = Engine().IsQCBManagerRunning();
    // m_qcbRunning is what watchers were last told, so a signal goes out per change of state and
    // not per call. A second client's enable while discovery runs says nothing.
    if (running == m_qcbRunning)
        return;
    m_qcbRunning = running;
    SendPropertiesChanged(QLatin1String(kObjectPath), QLatin1String(kServiceInterface),
                          {{QStringLiteral("QCBEnabled"), running}});
}

// Also gets names that never called, for which EndClient finds no record. After Leave, the
// client's pings that are still running end without a reply.
void CDiscoveryBusObject::OnNameLeft(const QString& name)
{
    m_access.Forget(name);
    m_pings.Leave(name);
    EndClient(name);
}

void CDiscoveryBusObject::OnDeviceEvent(int kind, const QString& type, const QString& name)
{
    const QDBusObjectPath path(DevicePath(type, name));
    // The device is not read for a removal; the signal is made from the texts of the event.
    if (kind == kRemoved) {
        m_lookup.Remove(type, name);
        SendToBrowses(type, name, Heard::Removed, QStringLiteral("DeviceRemoved"), {QVariant::fromValue(path), type, name});
        return;
    }
    bool found = false;
    // These are the values of now, not of the moment of the event. After several quick changes,
    // each queued event reports the latest state.
    const QVariantMap properties = DeviceProperties(type, name, &found);
    // The device left before its event was handled. No signal goes out here; the removal is left
    // to the kRemoved event.
    if (!found) {
        m_lookup.Remove(type, name);
        return;
    }
    m_lookup.Update(type, name, properties.value(QStringLiteral("Txt")).value<TxtItems>());
    const QString domain = properties.value(QStringLiteral("Domain")).toString();
    if (kind == kAdded) {
        SendToBrowses(type, name, Heard::Added, QStringLiteral("DeviceAdded"), {QVariant::fromValue(path), type, name, domain});
        return;
    }
    // A change is told in two ways: to the owner of each concerned browse as DeviceChanged, and as
    // PropertiesChanged from the device's own path for those who watch the device.
    SendToBrowses(type, name, Heard::Changed, QStringLiteral("DeviceChanged"),
                  {QVariant::fromValue(path), type, name, domain, properties.value(QStringLiteral("Addresses")),
                   properties.value(QStringLiteral("Txt"))});
    SendPropertiesChanged(path.path(), QLatin1String(kDeviceInterface),
                          {{QStringLiteral("Host"), properties.value(QStringLiteral("Host"))},
                           {QStringLiteral("Port"), properties.value(QStringLiteral("Port"))},
                           {QStringLiteral("Addresses"), properties.value(QStringLiteral("Addresses"))},
                           {QStringLiteral("Txt"), properties.value(QStringLiteral("Txt"))}});
}

void CDiscoveryBusObject::SendToBrowses(const QString& type, const QString& name, Heard heard, const QString& member,
                                        const QVariantList& arguments)
{
    for (auto& [id, browse] : m_browses) {
        if (browse.type != type)
            continue;
        const bool known = browse.devices.count(name) != 0;
        // An addition is skipped if the browse knows the device, a change or removal if it does
        // not. A browse from now on is the exception: it was not told of older devices, yet hears
        // of their changes and removal. If it opens while device A is known, a later change of A
        // and its removal are both sent, though no DeviceAdded for A ever was.
        if (heard == Heard::Added ? known : !known && !browse.fromNow)
            continue;
        // A change does not enter the name, so the set holds just the devices DeviceAdded was sent
        // for.
        if (heard == Heard::Added)
            browse.devices.insert(name);
        else if (heard == Heard::Removed)
            browse.devices.erase(name);
        CBusMessage signal = CBusMessage::createTargetedSignal(browse.owner, kBrowsePrefix + QString::number(id),
                                                                 QLatin1String(kBrowserInterface), member);
        signal.setArguments(arguments);
        m_connection.Send(signal);
    }
}

void CDiscoveryBusObject::SendPropertiesChanged(const QString& path, const QString& interface,
                                                 const QVariantMap& changed)
{
    // Sent without a destination, so it reaches whoever subscribed, unlike the targeted browse
    // signals. The list of properties that changed without their value stays empty, as the new
    // values are in the message.
    CBusMessage signal = CBusMessage::createSignal(path, kProperties, QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList();
    m_connection.Send(signal);
}

} // namespace qrn::bus
