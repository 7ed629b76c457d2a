#include "discovery/firewall/firewalld_bus.h"

#include "discovery/bus_connection.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <algorithm>
#include <atomic>

namespace {

const QString kName = QStringLiteral("org.fedoraproject.FirewallD1");
const QString kPath = QStringLiteral("/org/fedoraproject/FirewallD1");
const QString kInterface = QStringLiteral("org.fedoraproject.FirewallD1");
const QString kZoneInterface = QStringLiteral("org.fedoraproject.FirewallD1.zone");
const QString kConfigPath = QStringLiteral("/org/fedoraproject/FirewallD1/config");
const QString kConfigInterface = QStringLiteral("org.fedoraproject.FirewallD1.config");
const QString kConfigZoneInterface = QStringLiteral("org.fedoraproject.FirewallD1.config.zone");
// What polkit must allow for any change, and for the reads of the settings.
const QString kConfigAction = QStringLiteral("org.fedoraproject.FirewallD1.config");
// Applying a zone's rules takes firewalld a moment; a firewall that does not
// answer within this is taken for none.
constexpr int kCallTimeoutMs = 5000;

std::atomic<int> g_connections{0};

// firewalld's error for a change that is already made.
bool AlreadyEnabled(const QDBusError& error)
{
    return error.message().startsWith(QLatin1String("ALREADY_ENABLED"));
}

} // namespace

CFirewalldBus::CFirewalldBus(const QString& busAddress)
    : m_name(QStringLiteral("kvr-firewall-%1").arg(++g_connections)), m_connection(ConnectToBus(busAddress, m_name))
{
}

CFirewalldBus::~CFirewalldBus()
{
    QDBusConnection::disconnectFromBus(m_name);
}

bool CFirewalldBus::LastErrorIsUnknownService() const
{
    return m_error.message().startsWith(QLatin1String("INVALID_SERVICE"));
}

QDBusMessage CFirewalldBus::Send(const QDBusMessage& message)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_waitLeft);
    if (left.count() <= 0)
        return message.createErrorReply(QDBusError::Timeout, QStringLiteral("firewalld took too long"));
    const auto start = std::chrono::steady_clock::now();
    const QDBusMessage reply =
        m_connection.call(message, QDBus::Block, static_cast<int>(std::min<long long>(left.count(), kCallTimeoutMs)));
    m_waitLeft -= std::chrono::steady_clock::now() - start;
    return reply;
}

bool CFirewalldBus::IsPresent()
{
    if (!m_connection.isConnected()) {
        m_error = m_connection.lastError();
        return false;
    }
    // Asked of the bus itself, which starts nothing.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("NameHasOwner"));
    ask << kName;
    const QDBusMessage reply = Send(ask);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QDBusError(reply);
        return false;
    }
    if (!reply.arguments().value(0).toBool()) {
        m_error = QDBusError(QDBusError::ServiceUnknown, QStringLiteral("firewalld is not on the bus"));
        return false;
    }
    return true;
}

std::optional<QVariantList> CFirewalldBus::Call(const QString& path, const QString& interface, const QString& method,
                                                const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kName, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    const QDBusMessage reply = Send(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QDBusError(reply);
        return std::nullopt;
    }
    return reply.arguments();
}

std::optional<QVariant> CFirewalldBus::First(const QString& path, const QString& interface, const QString& method,
                                             const QVariantList& arguments)
{
    const auto reply = Call(path, interface, method, arguments);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return reply->front();
}

bool CFirewalldBus::MayConfigure()
{
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name") << QVariantMap{{QStringLiteral("name"), m_connection.baseService()}};
    subject.endStructure();
    QDBusArgument details;
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.PolicyKit1"), QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
        QStringLiteral("org.freedesktop.PolicyKit1.Authority"), QStringLiteral("CheckAuthorization"));
    // Flags 0: no interaction.
    ask << QVariant::fromValue(subject) << kConfigAction << QVariant::fromValue(details) << 0u << QString();
    const QDBusMessage reply = Send(ask);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = QDBusError(reply);
        return m_error.type() == QDBusError::ServiceUnknown;
    }
    const QDBusArgument result = reply.arguments().value(0).value<QDBusArgument>();
    bool authorized = false;
    result.beginStructure();
    result >> authorized;
    result.endStructure();
    return authorized;
}

std::optional<QString> CFirewalldBus::State()
{
    const auto reply = First(kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                             {kInterface, QStringLiteral("state")});
    if (!reply)
        return std::nullopt;
    return reply->value<QDBusVariant>().variant().toString();
}

std::optional<QString> CFirewalldBus::DefaultZone()
{
    const auto reply = First(kPath, kInterface, QStringLiteral("getDefaultZone"), {});
    if (!reply)
        return std::nullopt;
    return reply->toString();
}

std::optional<QString> CFirewalldBus::ZoneTarget(const QString& zone)
{
    const auto reply = First(kPath, kZoneInterface, QStringLiteral("getZoneSettings2"), {zone});
    if (!reply)
        return std::nullopt;
    // a{sv}: the map's values come out of their variants.
    QVariantMap settings;
    reply->value<QDBusArgument>() >> settings;
    return settings.value(QStringLiteral("target"), QStringLiteral("default")).toString();
}

std::optional<QStringList> CFirewalldBus::Services()
{
    const auto reply = First(kPath, kInterface, QStringLiteral("listServices"), {});
    if (!reply)
        return std::nullopt;
    return reply->toStringList();
}

std::optional<bool> CFirewalldBus::QueryService(const QString& zone, const QString& service)
{
    const auto reply = First(kPath, kZoneInterface, QStringLiteral("queryService"), {zone, service});
    if (!reply)
        return std::nullopt;
    return reply->toBool();
}

std::optional<QString> CFirewalldBus::PermanentZonePath(const QString& zone)
{
    const auto reply = First(kConfigPath, kConfigInterface, QStringLiteral("getZoneByName"), {zone});
    if (!reply)
        return std::nullopt;
    return reply->value<QDBusObjectPath>().path();
}

std::optional<bool> CFirewalldBus::QueryPermanentService(const QString& zone, const QString& service)
{
    const auto path = PermanentZonePath(zone);
    if (!path)
        return std::nullopt;
    const auto reply = First(*path, kConfigZoneInterface, QStringLiteral("queryService"), {service});
    if (!reply)
        return std::nullopt;
    return reply->toBool();
}

bool CFirewalldBus::AddService(const QString& zone, const QString& service)
{
    // 0: for as long as firewalld runs.
    return Call(kPath, kZoneInterface, QStringLiteral("addService"), {zone, service, 0}).has_value()
        || AlreadyEnabled(m_error);
}

bool CFirewalldBus::AddPermanentService(const QString& zone, const QString& service)
{
    const auto path = PermanentZonePath(zone);
    if (!path)
        return false;
    return Call(*path, kConfigZoneInterface, QStringLiteral("addService"), {service}).has_value()
        || AlreadyEnabled(m_error);
}
