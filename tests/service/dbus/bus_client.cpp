/*
 * Carries calls and signals over a separate Qt D-Bus connection for each client. A call blocks
 * until its reply, which can be boiled down to a status number. Signals instead pass through the
 * slot into a list that a test waits on and empties, and those sent before Listen are not
 * recorded.
 */
#include "tests/service/dbus/bus_client.h"

#include "tests/service/support/wait.h"

#include <atomic>

namespace qrntest {

namespace {

QString NextName()
{
    // Qt keeps connections by name for the whole process, and a name already in use would give
    // back the existing connection.
    static std::atomic<int> made{0};
    return QStringLiteral("test-client-%1").arg(made++);
}

QStringList SignalsOf(const QString& interface)
{
    if (interface == kEvents)
        return {QStringLiteral("OnDevicesChanged"), QStringLiteral("OnDeviceChanged")};
    return {QStringLiteral("OnDeviceAdded"), QStringLiteral("OnDeviceRemoved"), QStringLiteral("OnDeviceLocationAdded"),
            QStringLiteral("OnDeviceLocationResolved"), QStringLiteral("OnDeviceLocationRemoved")};
}

} // namespace

CBusClient::CBusClient(const QString& address)
    : m_name(NextName()), m_connection(QDBusConnection::connectToBus(address, m_name))
{
}

CBusClient::~CBusClient()
{
    Disconnect();
}

void CBusClient::Disconnect()
{
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
    // With the name emptied, the destructor skips the bus after an explicit Disconnect. Qt closes
    // the connection only when nothing refers to it, so the member is replaced as well.
    m_name.clear();
    m_connection = QDBusConnection(QString());
}

QDBusMessage CBusClient::Call(const QString& member, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kServiceName, kObjectPath, kServiceInterface, member);
    call.setArguments(arguments);
    return m_connection.call(call, QDBus::Block, 30000);
}

int CBusClient::Status(const QString& member, const QVariantList& arguments)
{
    return StatusOf(Call(member, arguments));
}

int CBusClient::StatusOf(const QDBusMessage& reply)
{
    // An "ias" reply starting with 0 gives 0; an error, such as a timeout, gives 1000.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        reply.signature().left(1) != QLatin1String("i"))
        return 1000;
    return reply.arguments().first().toInt();
}

void CBusClient::Listen(const QString& interface)
{
    for (const QString& member : SignalsOf(interface))
        m_connection.connect(QString(), kObjectPath, interface, member, this, SLOT(OnSignal(QDBusMessage)));
}

QStringList CBusClient::TakeSignals()
{
    return std::exchange(m_signals, {});
}

bool CBusClient::WaitForSignals(int count, std::chrono::milliseconds bound)
{
    // Signals recorded earlier and not yet taken count too.
    return WaitUntil([&] { return m_signals.size() >= count; }, bound);
}

void CBusClient::OnSignal(const QDBusMessage& message)
{
    if (onSignal)
        onSignal(message);
    QStringList text{message.member()};
    for (const QVariant& argument : message.arguments())
        text << argument.toString();
    m_signals << text.join(QLatin1Char(' '));
}

} // namespace qrntest
