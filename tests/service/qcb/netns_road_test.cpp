// The whole road of the USB-CAN bridge. Namespace B runs the service program
// over the fake USB library, whose one interface holds the simulated logger
// as CAN device 0E:1234, and the test keeps QCB discovery enabled on B's bus.
// Namespace A runs a service of its own and kvrmanager's side
// (tests/discovery/bridge_road_peer), which finds the device through the
// program's discovery client and reads it through the bridge. Skipped where
// namespaces are refused.
#include "tests/netns/netns_pair.h"
#include "tests/service/support/child_process.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

using namespace qrntest::netns;

const QString kBusName = QStringLiteral("org.quarn.Discovery2");

QString FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class NetnsRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString refused = NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        m_pair = std::make_unique<CNetnsPair>();
        ASSERT_TRUE(m_pair->Error().isEmpty()) << m_pair->Error().toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::A)) << m_pair->Error().toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::B)) << m_pair->Error().toStdString();
        // Only B's service finds the fake interface library.
        QProcessEnvironment withInterface = ChildEnvironment("service-b");
        withInterface.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(QRN_FAKE_USB_LIBRARY_DIR));
        for (const CNetnsPair::Side side : {CNetnsPair::A, CNetnsPair::B}) {
            m_services[side] = m_pair->Start(
                side, QStringLiteral(QRN_DISCOVERY_PROGRAM),
                {QStringLiteral("--session"), QStringLiteral("--allow-interfaces=") + m_pair->Interface(side)},
                side == CNetnsPair::B ? withInterface : ChildEnvironment("service-a"), QProcess::SeparateChannels,
                ErrorFile(side));
        }
        for (const CNetnsPair::Side side : {CNetnsPair::A, CNetnsPair::B})
            ASSERT_TRUE(WaitForService(side)) << ServiceErrors(side).toStdString();
    }
    void TearDown() override
    {
        if (m_peer)
            Stop(*m_peer);
        m_peer.reset();
        if (m_pair)
            QDBusConnection::disconnectFromBus(kEnabler);
        for (auto& service : m_services) {
            if (service)
                Stop(*service);
            service.reset();
        }
        m_pair.reset();
    }

    // The test's child settings (sanitizers among them) in folders of the
    // child's own, with the side's bus, which the pair sets.
    QProcessEnvironment ChildEnvironment(const QString& name)
    {
        const QString scratch = QDir(m_pair->Folder()).filePath(name);
        QDir().mkpath(scratch);
        QProcessEnvironment environment = qrntest::ChildEnvironment(scratch);
        // Each service holds its own instance lock and settings.
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = QDir(scratch).filePath(QString::fromLatin1(variable).toLower());
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(variable), folder);
        }
        environment.remove(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return environment;
    }
    QString ErrorFile(CNetnsPair::Side side) const
    {
        return QDir(m_pair->Folder()).filePath(side == CNetnsPair::A ? "service-a.stderr" : "service-b.stderr");
    }
    QString ServiceErrors(CNetnsPair::Side side) const
    {
        return QStringLiteral("service %1: ").arg(side == CNetnsPair::A ? 'A' : 'B') + FileText(ErrorFile(side));
    }
    bool WaitForService(CNetnsPair::Side side)
    {
        const QString connection = QStringLiteral("road-probe");
        bool owned = false;
        {
            QDBusConnection bus = QDBusConnection::connectToBus(m_pair->BusAddress(side), connection);
            qrntest::WaitUntil(
                [&] {
                    QDBusMessage call = QDBusMessage::createMethodCall(
                        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
                    call << kBusName;
                    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
                    owned = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
                    return owned || !bus.isConnected() || m_services[side]->state() == QProcess::NotRunning;
                },
                std::chrono::seconds(20));
        }
        QDBusConnection::disconnectFromBus(connection);
        return owned;
    }
    // The test's own client on B's bus: it stays connected, so its enable
    // holds while the test runs.
    int EnableQCBDiscovery(int enable)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_pair->BusAddress(CNetnsPair::B), kEnabler);
        QDBusMessage call = QDBusMessage::createMethodCall(kBusName, "/org/quarn/Discovery2",
                                                           "org.quarn.Discovery2", "EnableQCBDiscovery");
        call << (enable == 1);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 20000);
        return reply.type() == QDBusMessage::ReplyMessage ? 0 : -1;
    }

    inline static const QString kEnabler = QStringLiteral("road-qcb-enabler");
    std::unique_ptr<CNetnsPair> m_pair;
    std::unique_ptr<QProcess> m_services[2];
    std::unique_ptr<QProcess> m_peer;
};

TEST_F(NetnsRoadTest, TheProgramFindsTheLoggerBehindTheBridgeReadsItAndSeesItGoWhenDisabled)
{
    ASSERT_EQ(EnableQCBDiscovery(1), 0) << ServiceErrors(CNetnsPair::B).toStdString();
    m_peer = m_pair->Start(CNetnsPair::A, QStringLiteral(KVR_BRIDGE_ROAD_PEER), {}, ChildEnvironment("peer"));
    QString seen;
    const auto said = [&](const QString& start, std::chrono::milliseconds bound) {
        return WaitForLine(
            *m_peer, seen, [&start](const QString& line) { return line.startsWith(start); }, bound);
    };

    // kvrmanager's discovery lists the logger with the bridge's properties.
    const QString device = said("device ", 30s);
    ASSERT_FALSE(device.isEmpty()) << seen.toStdString() << m_peer->readAllStandardError().toStdString()
                                   << ServiceErrors(CNetnsPair::B).toStdString();
    EXPECT_TRUE(device.startsWith("device 0E:1234 _quarn-0E._udp ipv6 port=")) << device.toStdString();
    for (const char* property : {" txtvers=1", " canif=0", " cankbaud=1000", " reqbase=0x280", " resbase=0x200",
                                 " comver=1", " gw_set=1024", " gw_examine=1024", " gw_overlap=2", " ser=1234"})
        EXPECT_TRUE(device.contains(property)) << property << " in " << device.toStdString();
    // The gateway record of the interface, on the same port.
    const QString gateway = said("gateway ", 10s);
    EXPECT_TRUE(gateway.startsWith("gateway 0B::QCB USB-CAN 1 on qrn-peer-b _quarn-gw-can._udp ipv6 port="))
        << seen.toStdString();
    EXPECT_TRUE(gateway.contains(" gw_examine=256")) << gateway.toStdString();
    EXPECT_FALSE(gateway.contains("reqbase")) << gateway.toStdString();
    const QString port = device.section(' ', 3, 3);
    EXPECT_TRUE(gateway.contains(QLatin1Char(' ') + port + QLatin1Char(' '))) << port.toStdString();

    // The gateway-to-CAN protocol over the network driver reads 64 KiB of
    // area 16 through the bridge and the logger verifies them.
    const QString read = said("read ", 60s);
    EXPECT_TRUE(read.startsWith("read 65536 mismatches 0 verified 65536 via ")) << seen.toStdString();
    EXPECT_TRUE(read.contains("(0x280,0x200 bus 0) via UDP/IP v6 [2001:db8::2%")) << read.toStdString();
    ASSERT_FALSE(said("listening", 10s).isEmpty()) << seen.toStdString();

    // Disabling withdraws every record the program sees within 3 s.
    ASSERT_EQ(EnableQCBDiscovery(0), 0);
    m_peer->write("disabled\n");
    m_peer->waitForBytesWritten(5000);
    const QString withdrawn = said("withdrawn after ", 10s);
    EXPECT_FALSE(withdrawn.isEmpty()) << seen.toStdString();
    EXPECT_TRUE(m_peer->waitForFinished(10000));
    EXPECT_EQ(m_peer->exitCode(), 0) << m_peer->readAllStandardError().toStdString();
    // Neither service reported a fault of its own on the way.
    for (const CNetnsPair::Side side : {CNetnsPair::A, CNetnsPair::B})
        EXPECT_FALSE(ServiceErrors(side).contains("Sanitizer")) << ServiceErrors(side).toStdString();
}

} // namespace
