#include "tests/service/dbus/bus_service_fixture.h"

#include "service/engine/discovery_log.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonDocument>

#include <atomic>

namespace qrntest {

void BusServiceTest::SetUp()
{
    ASSERT_TRUE(m_bus.IsRunning());
    qrn::EngineOptions options;
    options.makeBackend = [this](const AvahiPoll*, qrn::mdns::IBackendListener* listener) {
        auto backend = std::make_unique<CFakeBackend>(listener);
        m_fake = backend.get();
        return backend;
    };
    qrn::SetDiscoveryOptions(std::move(options));
    m_engine = qrn::com::CRef<qrn::CQrnDiscovery>::Adopt(qrn::GetDiscovery());
    m_logPath = qrn::DiscoveryLogPath();
    ASSERT_TRUE(OnEngine([] { return true; }));

    static std::atomic<int> made{0};
    m_connectionName = QStringLiteral("bus-service-%1").arg(made++);
    QDBusConnection connection = QDBusConnection::connectToBus(m_bus.Address(), m_connectionName);
    ASSERT_TRUE(connection.isConnected());
    m_host = std::make_unique<qrn::bus::CDiscoveryBusHost>(connection);
    ASSERT_TRUE(m_host->IsServing());
    ASSERT_TRUE(connection.registerService(kServiceName));
}

void BusServiceTest::TearDown()
{
    m_host.reset();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    qrn::ReleaseDiscovery();
    m_engine = {};
    qrn::SetDiscoveryOptions({});
    if (!m_logPath.empty())
        QFile::remove(QString::fromStdString(m_logPath));
}

void BusServiceTest::Browse(int event, const QString& name, int interface, int protocol, const QString& type)
{
    ASSERT_TRUE(OnEngine([&] {
        m_fake->Browse(type.toStdString(), event, name.toStdString(), interface, protocol);
        return true;
    }));
}

bool BusServiceTest::Answer(const QString& name, int interface, int protocol, std::uint16_t port,
                            const std::vector<std::string>& txt)
{
    qrn::mdns::Address address;
    address.protocol = protocol;
    address.bytes = {192, 0, 2, std::uint8_t(interface)};
    return OnEngine([&] { return m_fake->Resolved(name.toStdString(), interface, protocol, &address, port, txt); });
}

int BusServiceTest::PublishedServices()
{
    int count = 0;
    OnEngine([&] {
        for (const CFakeBackend::Group* group : m_fake->groups)
            count += int(group->services.size());
        return true;
    });
    return count;
}

QJsonObject BusServiceTest::Busctl(const QString& member, const QStringList& signatureAndArguments)
{
    QString output;
    // "--" so that negative numbers are arguments, not options.
    const int status = m_bus.Busctl(QStringList{"--json=short", "--", "call", kServiceName, kObjectPath,
                                                kServiceInterface, member} +
                                        signatureAndArguments,
                                    &output);
    if (status != 0)
        return {};
    return QJsonDocument::fromJson(output.toUtf8()).object();
}

} // namespace qrntest
