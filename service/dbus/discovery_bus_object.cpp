#include "service/dbus/discovery_bus_object.h"

#include "service/common/debug_trace.h"
#include "service/dbus/bus_event_sink.h"
#include "service/dbus/bus_types.h"
#include "service/dbus/call_bounds.h"
#include "service/dbus/interface_description.h"
#include "service/objects/interface_table.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <malloc.h>
#include <memory>

namespace qrn::bus {

// A member's status and, unless it failed, its results.
struct CallResult {
    com::HRESULT status = com::S_OK;
    QVariantList values;
};

namespace {

using namespace qrn::com;

struct CallContext {
    QDBusConnection connection;
    QString client;
    QVariantList arguments;

    std::wstring Text(int index) const { return arguments.value(index).toString().toStdWString(); }
};

using Handler = CallResult (*)(CComDiscoveryService& service, const CallContext& call);

// A member of the contract: its name, the signature of its arguments,
// whether it waits for the engine thread, what its arguments are (for their
// bounds), and whether it acts for the whole machine (only callers the rule
// lets act may call it).
struct Member {
    const char* name;
    const char* signature;
    bool waits;
    Handler handler;
    const char* kinds = "";
    bool acts = false;
};

// The status, then the results unless it is a failure.
QDBusMessage ReplyTo(const QDBusMessage& call, const CallResult& result)
{
    QVariantList values{QVariant::fromValue<qint32>(result.status)};
    if (Succeeded(result.status))
        values += result.values;
    return call.createReply(values);
}

QString Text(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

DeviceKey KeyOf(IQrnDiscoveryServiceDevice& device)
{
    std::wstring type;
    std::wstring name;
    std::wstring domain;
    device.get_ServiceType(&type);
    device.get_Name(&name);
    device.get_Domain(&domain);
    return {Text(type), Text(name), Text(domain)};
}

AddressRecord RecordOf(const CQrnDiscoveryDeviceAddress& address)
{
    AddressRecord record;
    record.family = address.m_family;
    record.port = address.m_port;
    record.address = QByteArray(reinterpret_cast<const char*>(address.m_addr), sizeof(address.m_addr));
    record.interface = address.m_interface;
    return record;
}

QList<NamedValue> ValuesOf(IQrnProperties& properties)
{
    QList<NamedValue> values;
    std::int32_t count = 0;
    properties.get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
        IQrnProperty* made = nullptr;
        if (!Succeeded(properties.get_Index(i, &made)))
            continue;
        const auto property = CRef<IQrnProperty>::Adopt(made);
        std::wstring name;
        Variant value;
        property->get_Name(&name);
        property->get_Value(&value);
        values.append({Text(name), Text(value.AsString())});
    }
    return values;
}

InterfaceEntry InterfaceOf(IQrnDiscoveryServiceDeviceInterface& interface)
{
    InterfaceEntry entry;
    std::wstring text;
    interface.get_Name(&text);
    entry.name = Text(text);
    interface.get_Location(&text);
    entry.location = Text(text);
    interface.get_Metric(&entry.metric);
    IQrnProperties* made = nullptr;
    if (Succeeded(interface.get_Properties(&made)))
        entry.properties = ValuesOf(*CRef<IQrnProperties>::Adopt(made));
    return entry;
}

AddressEntry EntryOf(IQrnDiscoveryServiceDeviceAddress& address)
{
    AddressEntry entry;
    VARIANT_BOOL valid = VARIANT_FALSE;
    address.get_Valid(&valid);
    entry.valid = valid != VARIANT_FALSE;
    // An unresolved location keeps the all-zero record.
    CQrnDiscoveryDeviceAddress record;
    if (Succeeded(address.get_Address(&record)))
        entry.record = RecordOf(record);
    std::wstring txt;
    address.get_Properties(&txt);
    entry.txt = Text(txt);
    IQrnDiscoveryServiceDeviceInterface* made = nullptr;
    if (Succeeded(address.get_Interface(&made)))
        entry.interface = InterfaceOf(*CRef<IQrnDiscoveryServiceDeviceInterface>::Adopt(made));
    return entry;
}

// The device the call's first two arguments name.
HRESULT DeviceOf(CComDiscoveryService& service, const CallContext& call, CRef<IQrnDiscoveryServiceDevice>& out)
{
    IQrnDiscoveryServiceDevice* made = nullptr;
    const HRESULT status = service.get_Device(call.Text(0).c_str(), call.Text(1).c_str(), &made);
    if (Succeeded(status))
        out = CRef<IQrnDiscoveryServiceDevice>::Adopt(made);
    return status;
}

HRESULT AnnounceOf(CComDiscoveryService& service, CRef<IQrnDiscoveryServiceAnnounce>& out)
{
    IQrnDiscoveryServiceAnnounce* made = nullptr;
    const HRESULT status = service.get_Announce(&made);
    if (Succeeded(status))
        out = CRef<IQrnDiscoveryServiceAnnounce>::Adopt(made);
    return status;
}

const IID* EventsOf(const QString& interface)
{
    if (interface == QLatin1String(kEventsInterface))
        return &IID__IQrnDiscoveryServiceEvents;
    if (interface == QLatin1String(kEvents2Interface))
        return &IID__IQrnDiscoveryServiceEvents2;
    return nullptr;
}

HRESULT PointOf(CComDiscoveryService& service, const QString& interface, CRef<IConnectionPoint>& out)
{
    const IID* events = EventsOf(interface);
    if (!events)
        return E_FAIL;
    IConnectionPoint* point = nullptr;
    const HRESULT status = service.FindConnectionPoint(*events, &point);
    if (Succeeded(status))
        out = CRef<IConnectionPoint>::Adopt(point);
    return status;
}

CallResult Devices(CComDiscoveryService& service, const CallContext&)
{
    IQrnDiscoveryServiceDevices* made = nullptr;
    const HRESULT status = service.get_Devices(&made);
    if (!Succeeded(status))
        return {status, {}};
    const auto devices = CRef<IQrnDiscoveryServiceDevices>::Adopt(made);
    std::int32_t count = 0;
    devices->get_Count(&count);
    QList<DeviceKey> keys;
    for (std::int32_t i = 0; i < count; ++i) {
        IQrnDiscoveryServiceDevice* device = nullptr;
        if (Succeeded(devices->get_Index(i, &device)))
            keys.append(KeyOf(*CRef<IQrnDiscoveryServiceDevice>::Adopt(device)));
    }
    return {status, {QVariant::fromValue(keys)}};
}

CallResult Device(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IQrnDiscoveryServiceDevice> device;
    const HRESULT status = DeviceOf(service, call, device);
    if (!Succeeded(status))
        return {status, {}};
    return {status, {QVariant::fromValue(KeyOf(*device))}};
}

CallResult DeviceProperties(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IQrnDiscoveryServiceDevice> device;
    HRESULT status = DeviceOf(service, call, device);
    if (!Succeeded(status))
        return {status, {}};
    std::wstring properties;
    status = device->get_Properties(&properties);
    return {status, {Text(properties)}};
}

CallResult DeviceAddress(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IQrnDiscoveryServiceDevice> device;
    HRESULT status = DeviceOf(service, call, device);
    if (!Succeeded(status))
        return {status, {}};
    CQrnDiscoveryDeviceAddress address;
    status = device->get_Address(&address);
    return {status, {QVariant::fromValue(RecordOf(address))}};
}

CallResult DeviceAddresses(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IQrnDiscoveryServiceDevice> device;
    HRESULT status = DeviceOf(service, call, device);
    if (!Succeeded(status))
        return {status, {}};
    IQrnDiscoveryServiceDevice2* second = nullptr;
    status = HandOut(device.Get(), IID_IQrnDiscoveryServiceDevice2, &second);
    if (!Succeeded(status))
        return {status, {}};
    IQrnDiscoveryServiceDeviceAddresses* made = nullptr;
    status = CRef<IQrnDiscoveryServiceDevice2>::Adopt(second)->get_Addresses(&made);
    if (!Succeeded(status))
        return {status, {}};
    const auto addresses = CRef<IQrnDiscoveryServiceDeviceAddresses>::Adopt(made);
    std::int32_t count = 0;
    addresses->get_Count(&count);
    QList<AddressEntry> entries;
    for (std::int32_t i = 0; i < count; ++i) {
        IQrnDiscoveryServiceDeviceAddress* address = nullptr;
        if (Succeeded(addresses->get_Index(i, &address)))
            entries.append(EntryOf(*CRef<IQrnDiscoveryServiceDeviceAddress>::Adopt(address)));
    }
    return {status, {QVariant::fromValue(entries)}};
}

CallResult AddServiceType(CComDiscoveryService& service, const CallContext& call)
{
    return {service.AddServiceType(call.Text(0).c_str()), {}};
}

CallResult RemoveServiceType(CComDiscoveryService& service, const CallContext& call)
{
    return {service.RemoveServiceType(call.Text(0).c_str()), {}};
}

CallResult Resolve(CComDiscoveryService& service, const CallContext& call)
{
    return {service.Resolve(call.Text(0).c_str(), call.Text(1).c_str()), {}};
}

CallResult Ping(CComDiscoveryService& service, const CallContext& call)
{
    return {service.Ping(call.Text(0).c_str(), call.Text(1).c_str(), call.arguments.value(2).toUInt()), {}};
}

CallResult EnableQCBDiscovery(CComDiscoveryService& service, const CallContext& call)
{
    return {service.EnableQCBDiscovery(call.arguments.value(0).toInt()), {}};
}

CallResult GetQCBBitrate(CComDiscoveryService& service, const CallContext&)
{
    std::uint8_t bitrate = 0;
    const HRESULT status = service.get_QCBBitrate(&bitrate);
    return {status, {QVariant::fromValue<uchar>(bitrate)}};
}

CallResult SetQCBBitrate(CComDiscoveryService& service, const CallContext& call)
{
    return {service.put_QCBBitrate(call.arguments.value(0).value<uchar>()), {}};
}

CallResult GetAutoResolveDevices(CComDiscoveryService& service, const CallContext& call)
{
    VARIANT_BOOL value = VARIANT_FALSE;
    const HRESULT status = service.get_AutoResolveDevices(call.Text(0).c_str(), &value);
    return {status, {value != VARIANT_FALSE}};
}

CallResult SetAutoResolveDevices(CComDiscoveryService& service, const CallContext& call)
{
    const VARIANT_BOOL value = call.arguments.value(1).toBool() ? VARIANT_TRUE : VARIANT_FALSE;
    return {service.put_AutoResolveDevices(call.Text(0).c_str(), value), {}};
}

CallResult ResolveDeviceLocation(CComDiscoveryService& service, const CallContext& call)
{
    return {service.ResolveDeviceLocation(call.Text(0).c_str(), call.Text(1).c_str(), call.Text(2).c_str()), {}};
}

CallResult Announce(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IQrnDiscoveryServiceAnnounce> announce;
    HRESULT status = AnnounceOf(service, announce);
    if (!Succeeded(status))
        return {status, {}};
    std::uint32_t id = 0;
    status = announce->Announce(call.Text(0).c_str(), call.Text(1).c_str(), call.arguments.value(2).value<ushort>(),
                                call.arguments.value(3).toInt(), &id);
    return {status, {QVariant::fromValue<uint>(id)}};
}

CallResult Revoke(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IQrnDiscoveryServiceAnnounce> announce;
    const HRESULT status = AnnounceOf(service, announce);
    if (!Succeeded(status))
        return {status, {}};
    return {announce->Revoke(call.arguments.value(0).toUInt()), {}};
}

CallResult GetAnnounceProperties(CComDiscoveryService& service, const CallContext&)
{
    CRef<IQrnDiscoveryServiceAnnounce> announce;
    HRESULT status = AnnounceOf(service, announce);
    if (!Succeeded(status))
        return {status, {}};
    IQrnProperties* made = nullptr;
    status = announce->get_Properties(&made);
    if (!Succeeded(status))
        return {status, {}};
    return {status, {QVariant::fromValue(ValuesOf(*CRef<IQrnProperties>::Adopt(made)))}};
}

CallResult SetAnnounceProperties(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IQrnDiscoveryServiceAnnounce> announce;
    const HRESULT status = AnnounceOf(service, announce);
    if (!Succeeded(status))
        return {status, {}};
    const auto values = qdbus_cast<QList<NamedValue>>(call.arguments.value(0));
    const auto properties = CRef<CComProperties>::Adopt(CComProperties::Create());
    for (const NamedValue& value : values) {
        IQrnProperty* added = nullptr;
        if (Succeeded(properties->Add(value.name.toStdWString().c_str(), Variant(value.value.toStdWString()), &added)))
            added->Release();
    }
    return {announce->put_Properties(properties.Get()), {}};
}

CallResult Advise(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IConnectionPoint> point;
    HRESULT status = PointOf(service, call.arguments.value(0).toString(), point);
    if (!Succeeded(status))
        return {status, {}};
    const auto sink = CRef<CBusEventSink>::Adopt(CBusEventSink::Create(call.connection, call.client));
    std::uint32_t cookie = 0;
    status = point->Advise(static_cast<IQrnDiscoveryServiceEvents*>(sink.Get()), &cookie);
    return {status, {QVariant::fromValue<uint>(cookie)}};
}

CallResult Unadvise(CComDiscoveryService& service, const CallContext& call)
{
    CRef<IConnectionPoint> point;
    const HRESULT status = PointOf(service, call.arguments.value(0).toString(), point);
    if (!Succeeded(status))
        return {status, {}};
    return {point->Unadvise(call.arguments.value(1).toUInt()), {}};
}

constexpr const char* kRelease = "Release";

// In the contract's order.
const Member kMembers[] = {
    {"Devices", "", false, &Devices, ""},
    {"Device", "ss", false, &Device, "TN"},
    {"AddServiceType", "s", true, &AddServiceType, "T"},
    {"RemoveServiceType", "s", true, &RemoveServiceType, "T"},
    {"Resolve", "ss", true, &Resolve, "TN"},
    {"Ping", "ssu", true, &Ping, "TNP"},
    {"EnableQCBDiscovery", "i", false, &EnableQCBDiscovery, ".", true},
    {"GetQCBBitrate", "", false, &GetQCBBitrate, ""},
    {"SetQCBBitrate", "y", false, &SetQCBBitrate, ".", true},
    {"GetAutoResolveDevices", "s", false, &GetAutoResolveDevices, "T"},
    {"SetAutoResolveDevices", "sb", false, &SetAutoResolveDevices, "T.", true},
    {"ResolveDeviceLocation", "sss", true, &ResolveDeviceLocation, "TNL"},
    {"Announce", "ssqi", true, &Announce, "TN..", true},
    {"Revoke", "u", true, &Revoke, ".", true},
    {"GetAnnounceProperties", "", false, &GetAnnounceProperties, ""},
    {"SetAnnounceProperties", "a(ss)", false, &SetAnnounceProperties, "X", true},
    {"DeviceProperties", "ss", false, &DeviceProperties, "TN"},
    {"DeviceAddress", "ss", false, &DeviceAddress, "TN"},
    {"DeviceAddresses", "ss", false, &DeviceAddresses, "TN"},
    {"Advise", "s", false, &Advise, "."},
    {"Unadvise", "su", false, &Unadvise, ".."},
    {kRelease, "", false, nullptr},
};

const Member* FindMember(const QString& name)
{
    for (const Member& member : kMembers) {
        if (name == QLatin1String(member.name))
            return &member;
    }
    return nullptr;
}

} // namespace

CDiscoveryBusObject::CDiscoveryBusObject(const QDBusConnection& connection, CallerRule rule, QObject* parent)
    : QDBusVirtualObject(parent), m_connection(connection), m_access(connection, std::move(rule))
{
    // The connection's own objects live on its thread; a connection without
    // a bus daemon has none.
    if (QDBusConnectionInterface* daemon = m_connection.interface())
        m_connectionThread = daemon;
    else
        m_connectionThread = this;
    RegisterBusTypes();
    // Waiting calls of many clients at once; the engine runs one at a time.
    m_workers.setMaxThreadCount(16);
}

CDiscoveryBusObject::~CDiscoveryBusObject()
{
    while (!m_clients.empty())
        EndClient(m_clients.begin()->first);
    m_workers.waitForDone();
}

QString CDiscoveryBusObject::introspect(const QString& path) const
{
    return path == QLatin1String(kObjectPath) ? IntrospectionText() : QString();
}

bool CDiscoveryBusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    bool refused = false;
    const bool handled = Serve(message, connection, &refused);
    if (handled)
        GiveBack(message, refused);
    return handled;
}

void CDiscoveryBusObject::GiveBack(QDBusMessage message, bool trim)
{
    // First here, after the bus library's own copies of the call have gone,
    // then to the connection's thread: a received message's end may let the
    // bus library read again, which only that thread may switch on.
    QMetaObject::invokeMethod(
        this,
        [this, message = std::move(message), trim]() mutable {
            QMetaObject::invokeMethod(
                m_connectionThread,
                [message = std::move(message), trim]() mutable {
                    message = QDBusMessage();
                    // A refused call may have been huge: its memory goes back at once.
                    if (trim)
                        malloc_trim(0);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

bool CDiscoveryBusObject::Serve(const QDBusMessage& message, const QDBusConnection& connection, bool* refused)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    const bool ours = message.interface() == QLatin1String(kServiceInterface);
    // Introspection and the other standard interfaces are the bus library's.
    if (!ours && !message.interface().isEmpty())
        return false;
    const Member* member = FindMember(message.member());
    if (!member) {
        if (!ours)
            return false;
        connection.send(message.createErrorReply(
            QDBusError::UnknownMethod, QStringLiteral("No member %1 in %2").arg(message.member(), kServiceInterface)));
        return true;
    }
    if (message.signature() != QLatin1String(member->signature)) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("%1 takes \"%2\", not \"%3\"")
                                                     .arg(message.member(), member->signature, message.signature())));
        return true;
    }
    QString why = CheckArguments(member->kinds, message.arguments());
    if (!why.isEmpty()) {
        *refused = true;
        connection.send(message.createErrorReply(QDBusError::InvalidArgs, message.member() + QStringLiteral(": ") + why));
        return true;
    }
    const QString client = message.service();
    if (member->acts && !m_access.MayAct(client, &why)) {
        connection.send(message.createErrorReply(QDBusError::AccessDenied,
                                                 QStringLiteral("%1 acts for the whole machine: %2")
                                                     .arg(message.member(), why)));
        return true;
    }
    if (!member->handler) {
        EndClient(client, message);
        return true;
    }
    if (!CountServiceTypes(client, message.member(), message.arguments().value(0).toString())) {
        connection.send(message.createErrorReply(
            QDBusError::LimitsExceeded,
            QStringLiteral("AddServiceType: a client looks for at most %1 service types").arg(kMaxServiceTypesPerClient)));
        return true;
    }
    CRef<CComDiscoveryService> service = ServiceOf(client);
    if (!service) {
        connection.send(ReplyTo(message, {E_FAIL, {}}));
        return true;
    }
    const CallContext call{connection, client, message.arguments()};
    if (!member->waits) {
        connection.send(ReplyTo(message, member->handler(*service, call)));
        return true;
    }
    const std::uint64_t id = Hold(message);
    // One reference the worker gives back itself, whichever copy of the
    // work ends last.
    auto held = std::make_shared<CRef<CComDiscoveryService>>(std::move(service));
    m_workers.start([this, id, held, call, handler = member->handler] {
        CallResult result = handler(**held, call);
        *held = {};
        Finish(id, std::move(result));
    });
    return true;
}

std::uint64_t CDiscoveryBusObject::Hold(const QDBusMessage& call)
{
    call.setDelayedReply(true);
    const std::uint64_t id = ++m_lastHeld;
    m_held.emplace(id, call);
    return id;
}

void CDiscoveryBusObject::Finish(std::uint64_t id, CallResult result)
{
    // Queued: this object outlives its workers, and a call's last copy ends
    // here, not on a worker.
    QMetaObject::invokeMethod(
        this,
        [this, id, result = std::move(result)] {
            const auto found = m_held.find(id);
            if (found == m_held.end())
                return;
            m_connection.send(ReplyTo(found->second, result));
            GiveBack(std::move(found->second), false);
            m_held.erase(found);
        },
        Qt::QueuedConnection);
}

bool CDiscoveryBusObject::CountServiceTypes(const QString& client, const QString& member, const QString& type)
{
    const bool adds = member == QLatin1String("AddServiceType");
    if (!adds && member != QLatin1String("RemoveServiceType"))
        return true;
    std::map<QString, int>& types = m_serviceTypes[client];
    const auto found = types.find(type);
    if (adds) {
        if (found != types.end()) {
            ++found->second;
            return true;
        }
        if (types.size() >= std::size_t(kMaxServiceTypesPerClient))
            return false;
        types.emplace(type, 1);
        return true;
    }
    if (found != types.end() && --found->second <= 0)
        types.erase(found);
    return true;
}

CRef<CComDiscoveryService> CDiscoveryBusObject::ServiceOf(const QString& client)
{
    const auto found = m_clients.find(client);
    if (found != m_clients.end())
        return found->second;
    CComDiscoveryService* made = nullptr;
    if (!Succeeded(CComDiscoveryService::Create(&made)))
        return {};
    auto service = CRef<CComDiscoveryService>::Adopt(made);
    m_clients.emplace(client, service);
    DebugTrace("CDiscoveryBusObject: %s has a service object\n", qPrintable(client));
    return service;
}

void CDiscoveryBusObject::EndClient(QString client, const QDBusMessage& call)
{
    const bool replies = call.type() == QDBusMessage::MethodCallMessage;
    const auto found = m_clients.find(client);
    if (found == m_clients.end()) {
        if (replies)
            m_connection.send(ReplyTo(call, {S_FALSE, {}}));
        return;
    }
    auto held = std::make_shared<CRef<CComDiscoveryService>>(std::move(found->second));
    m_clients.erase(found);
    m_serviceTypes.erase(client);
    DebugTrace("CDiscoveryBusObject: %s's service object ends\n", qPrintable(client));
    const std::uint64_t id = replies ? Hold(call) : 0;
    m_workers.start([this, id, held] {
        *held = {};
        if (id != 0)
            Finish(id, {S_OK, {}});
    });
}

void CDiscoveryBusObject::OnNameOwnerChanged(const QString& name, const QString&, const QString& newOwner)
{
    if (!newOwner.isEmpty())
        return;
    m_access.Forget(name);
    if (m_clients.count(name))
        EndClient(name);
}

} // namespace qrn::bus
