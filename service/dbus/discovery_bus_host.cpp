#include "service/dbus/discovery_bus_host.h"

#include "service/common/debug_trace.h"
#include "service/dbus/discovery_bus_object.h"
#include "service/dbus/interface_description.h"

#include <dbus/dbus.h>

namespace qrn::bus {

namespace {

const QString kBusDaemon = QStringLiteral("org.freedesktop.DBus");
const QString kBusDaemonPath = QStringLiteral("/org/freedesktop/DBus");
// Received messages the connection keeps before it stops reading until
// they are handled: beyond it a flood of calls waits in the bus daemon,
// which refuses its senders once its own limit is reached.
constexpr long kReceivedBytesBound = 4L * 1024 * 1024;

} // namespace

CDiscoveryBusHost::CDiscoveryBusHost(const QDBusConnection& connection, const CallerRule& rule)
    : m_connection(connection)
{
    if (auto* raw = static_cast<DBusConnection*>(m_connection.internalPointer()))
        dbus_connection_set_max_received_size(raw, kReceivedBytesBound);
    m_thread.setObjectName(QStringLiteral("CDiscoveryBusHost"));
    m_object = new CDiscoveryBusObject(m_connection, rule);
    // Before the object is served: a client that leaves after its first call
    // is always seen leaving.
    m_connection.connect(kBusDaemon, kBusDaemonPath, kBusDaemon, QStringLiteral("NameOwnerChanged"), m_object,
                         SLOT(OnNameOwnerChanged(QString, QString, QString)));
    // Registered with its whole tree before it moves: the registration gives
    // it a helper object of its own, which moves with it.
    m_serving = m_connection.registerVirtualObject(QLatin1String(kObjectPath), m_object, QDBusConnection::SubPath);
    m_object->moveToThread(&m_thread);
    m_thread.start();
    if (!m_serving)
        DebugTrace("CDiscoveryBusHost: the connection refused %s\n", kObjectPath);
}

CDiscoveryBusHost::~CDiscoveryBusHost()
{
    m_connection.unregisterObject(QLatin1String(kObjectPath), QDBusConnection::UnregisterTree);
    m_connection.disconnect(kBusDaemon, kBusDaemonPath, kBusDaemon, QStringLiteral("NameOwnerChanged"), m_object,
                            SLOT(OnNameOwnerChanged(QString, QString, QString)));
    QMetaObject::invokeMethod(
        m_object,
        [this] { delete m_object; },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

} // namespace qrn::bus
