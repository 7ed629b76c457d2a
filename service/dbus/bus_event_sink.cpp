/*
 * Turns event calls into D-Bus signals addressed to one client. Each event method names its
 * interface and signal and hands its texts to Send, which builds the message and queues it on the
 * connection. The object lives by its reference count: Create hands out the first reference, and
 * the Release that drops the last one deletes it.
 */
#include "service/dbus/bus_event_sink.h"

#include "service/dbus/interface_description.h"

#include <QDBusMessage>

namespace qrn::bus {

CBusEventSink* CBusEventSink::Create(const QDBusConnection& connection, const QString& client)
{
    auto* sink = new CBusEventSink(connection, client);
    // Taken before the pointer is handed out, so that a matched AddRef and Release by a borrower
    // cannot bring the count to zero.
    sink->AddRef();
    return sink;
}

CBusEventSink::CBusEventSink(const QDBusConnection& connection, const QString& client)
    : m_connection(connection), m_client(client)
{
}

std::uint32_t CBusEventSink::Release()
{
    // Kept in a local, because the counter is destroyed with the object.
    const std::uint32_t left = m_references.Decrement();
    if (left == 0)
        delete this;
    return left;
}

com::HRESULT CBusEventSink::QueryInterface(const com::IID& iid, void** object)
{
    using namespace com;
    if (!object)
        return E_POINTER;
    // IID_IObject is answered with the same base each time, which keeps the object's identity
    // comparable by pointer. The second interface needs its own cast, since the two bases lie at
    // different addresses.
    if (iid == IID_IObject || iid == IID__IQrnDiscoveryServiceEvents) {
        *object = static_cast<IQrnDiscoveryServiceEvents*>(this);
    } else if (iid == IID__IQrnDiscoveryServiceEvents2) {
        *object = static_cast<IQrnDiscoveryServiceEvents2*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

com::HRESULT CBusEventSink::Send(const char* interface, const char* member,
                                 std::initializer_list<const wchar_t*> arguments)
{
    QDBusMessage signal = QDBusMessage::createTargetedSignal(m_client, QLatin1String(kObjectPath),
                                                             QLatin1String(interface), QLatin1String(member));
    // A null text goes out as an empty string, so the signal keeps its number of arguments.
    for (const wchar_t* argument : arguments)
        signal << QString::fromWCharArray(argument ? argument : L"");
    return m_connection.send(signal) ? com::S_OK : com::E_FAIL;
}

com::HRESULT CBusEventSink::OnDevicesChanged()
{
    return Send(kEventsInterface, "OnDevicesChanged", {});
}

com::HRESULT CBusEventSink::OnDeviceChanged(const wchar_t* type, const wchar_t* name)
{
    return Send(kEventsInterface, "OnDeviceChanged", {type, name});
}

com::HRESULT CBusEventSink::OnDeviceAdded(const wchar_t* type, const wchar_t* name)
{
    return Send(kEvents2Interface, "OnDeviceAdded", {type, name});
}

com::HRESULT CBusEventSink::OnDeviceRemoved(const wchar_t* type, const wchar_t* name)
{
    return Send(kEvents2Interface, "OnDeviceRemoved", {type, name});
}

com::HRESULT CBusEventSink::OnDeviceLocationAdded(const wchar_t* type, const wchar_t* name, const wchar_t* location)
{
    return Send(kEvents2Interface, "OnDeviceLocationAdded", {type, name, location});
}

com::HRESULT CBusEventSink::OnDeviceLocationResolved(const wchar_t* type, const wchar_t* name,
                                                     const wchar_t* location)
{
    return Send(kEvents2Interface, "OnDeviceLocationResolved", {type, name, location});
}

com::HRESULT CBusEventSink::OnDeviceLocationRemoved(const wchar_t* type, const wchar_t* name,
                                                    const wchar_t* location)
{
    return Send(kEvents2Interface, "OnDeviceLocationRemoved", {type, name, location});
}

} // namespace qrn::bus
