// The program's discovery client against the built service: the service on
// the bus of namespace B, over its own mDNS server on B's veth, and a logger
// announced from namespace A. Skipped, with ip's reason, where namespaces are
// refused.
#include "discovery/discovery_client.h"
#include "discovery/library_discovery_manager.h"
#include "tests/netns/netns_pair.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QXmlStreamReader>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

using namespace qrntest::netns;

namespace {

const QString kBusName = QStringLiteral("org.quarn.Discovery2");

// The process's buses for the object's lifetime.
class BusesAt {
public:
    BusesAt(const QString& system, const QString& session)
        : m_system(qgetenv("DBUS_SYSTEM_BUS_ADDRESS")), m_session(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", session.toUtf8());
    }
    ~BusesAt()
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_system);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_session);
    }

private:
    QByteArray m_system;
    QByteArray m_session;
};

class ServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString refused = NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        m_pair = std::make_unique<CNetnsPair>();
        ASSERT_TRUE(m_pair->Error().isEmpty()) << m_pair->Error().toStdString();
        // A announces over IPv6 only, so the device's first location is its IPv6 one.
        QString output;
        ASSERT_EQ(m_pair->Run(CNetnsPair::A, "ip", {"-4", "addr", "flush", "dev", "vA"}, &output), 0)
            << output.toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::A)) << m_pair->Error().toStdString();
        m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
        ASSERT_GT(m_indexB, 0);
        m_buses = std::make_unique<BusesAt>(m_pair->BusAddress(CNetnsPair::B),
                                            QStringLiteral("unix:path=") + m_pair->Folder() + "/no-bus");
        StartService();
        m_peer = m_pair->Start(CNetnsPair::A, "avahi-publish",
                               {"-s", "KVR-4321", "_quarn-0E._udp", "5000", "ser=4321", "hw=0x0E000102", "gw_set=1024"},
                               {}, QProcess::MergedChannels);
    }
    void TearDown() override
    {
        // What the service said, for a failure's reader.
        if (HasFailure() && m_service)
            std::fprintf(stderr, "the service's output:\n%s\n", m_service->readAll().constData());
        if (m_peer) {
            m_peer->terminate();
            m_peer->waitForFinished(10000);
        }
        StopService();
        m_buses.reset();
        m_pair.reset();
    }

    void StartService()
    {
        m_service = m_pair->Start(CNetnsPair::B, QStringLiteral(QRN_DISCOVERY_PROGRAM),
                                  {"--session", "--allow-interfaces=" + m_pair->Interface(CNetnsPair::B)}, {},
                                  QProcess::MergedChannels);
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Owned(); }, std::chrono::seconds(20)));
    }
    void StopService()
    {
        if (!m_service)
            return;
        m_service->kill();
        m_service->waitForFinished(10000);
        m_service.reset();
    }
    // Asked over a connection of the test's own, not the client's.
    bool Owned()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_pair->BusAddress(CNetnsPair::B), "service-client-test");
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", "NameHasOwner");
        call << kBusName;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        QDBusConnection::disconnectFromBus("service-client-test");
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }
    // The logger found by its serial number, over IPv6 and with its TXT
    // items: its name alone finds it before the resolver has told them.
    bool Found(CLibraryDiscoveryManager& manager, CEthernetDevice& device)
    {
        std::string hardware;
        return kvrtest::WaitFor(
            [&] {
                return manager.FindDeviceBySerial("4321", device, false) && device.IsIPv6() &&
                       device.GetHardwareText(hardware);
            },
            std::chrono::seconds(20));
    }

    std::unique_ptr<CNetnsPair> m_pair;
    std::unique_ptr<BusesAt> m_buses;
    int m_indexB = 0;
    std::unique_ptr<QProcess> m_service;
    std::unique_ptr<QProcess> m_peer;
};

// A peripheral whose serial number is only in its name, beside the logger:
// the service's lookup answers each, by its own serial number.
TEST_F(ServiceClientTest, FindsADeviceByTheSerialNumberInItsName)
{
    const auto peripheral = m_pair->Start(CNetnsPair::A, "avahi-publish",
                                          {"-s", "0C:77", "_quarn-0C._udp", "5001", "canif=0", "comver=3"}, {},
                                          QProcess::MergedChannels);
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"));
    CEthernetDevice device;
    ASSERT_TRUE(kvrtest::WaitFor([&] { return manager.FindDeviceBySerial("77", device, false) && device.IsIPv6(); },
                                 std::chrono::seconds(20)));
    EXPECT_EQ(device.GetName(), "0C:77");
    EXPECT_EQ(device.GetServiceType(), "_quarn-0C._udp");
    EXPECT_EQ(device.GetPort(), 5001);
    ASSERT_TRUE(Found(manager, device));
    EXPECT_EQ(device.GetName(), "KVR-4321");
    std::vector<CEthernetDevice> bySerial;
    EXPECT_TRUE(manager.GetEthernetDevicesBySerial("77", bySerial));
    EXPECT_EQ(bySerial.size(), 1u);
    peripheral->terminate();
    peripheral->waitForFinished(10000);
}

TEST_F(ServiceClientTest, FindsTheLoggerAndFindsItAgainAfterTheServiceRestarts)
{
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"));
    ASSERT_TRUE(manager.HasClient());
    CEthernetDevice device;
    ASSERT_TRUE(Found(manager, device));
    EXPECT_EQ(device.GetName(), "KVR-4321");
    EXPECT_EQ(device.GetServiceType(), "_quarn-0E._udp");
    EXPECT_EQ(device.GetInterfaceIndex(), static_cast<std::uint32_t>(m_indexB));
    EXPECT_EQ(device.GetPort(), 5000);
    std::string hardware;
    EXPECT_TRUE(device.GetHardwareText(hardware));
    EXPECT_EQ(hardware, "0x0E000102");
    std::uint32_t set = 0;
    EXPECT_TRUE(device.GetGatewaySetSize(set));
    EXPECT_EQ(set, 1024u);
    EXPECT_NE(device.GetAddressText(false).find("%" + std::to_string(m_indexB)), std::string::npos)
        << device.GetAddressText(false);
    CEthernetDevice resolved;
    EXPECT_TRUE(manager.ResolveDevices(14, "4321", resolved));

    // The service gone: every call finds nothing, and soon.
    StopService();
    const auto start = std::chrono::steady_clock::now();
    CEthernetDevice none;
    EXPECT_FALSE(manager.FindDeviceBySerial("4321", none, false));
    EXPECT_FALSE(manager.ResolveDevices(14, "4321", none));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // Back again: the client adds its types to the new service, and the logger is found.
    StartService();
    CEthernetDevice again;
    ASSERT_TRUE(Found(manager, again));
    EXPECT_EQ(again.GetName(), "KVR-4321");
}

// A browse from now on, the manager's, hears nothing of the devices the
// service knew before it, yet lists them and finds them by serial number as
// a browse told of them does.
TEST_F(ServiceClientTest, ABrowseFromNowIsToldNothingOfTheDevicesKnownButListsAndFindsThem)
{
    CLibraryDiscoveryManager keeper({}, {}, QStringLiteral("test"));
    CEthernetDevice device;
    ASSERT_TRUE(Found(keeper, device));
    for (const bool tells : {true, false}) {
        SCOPED_TRACE(tells ? "told of the devices known" : "from now on");
        const std::unique_ptr<CDiscoveryClient> client = MakeDiscoveryClient();
        ASSERT_TRUE(client && client->IsConnected());
        client->SetTellsKnownDevices(tells);
        int changes = 0;
        QObject::connect(client.get(), &CDiscoveryClient::DevicesChanged, client.get(), [&] { ++changes; });
        client->Browse("_quarn-0E._udp");
        // What the browse tells comes before the listing's answer.
        const std::vector<DiscoveredDevice> listed = client->Devices("_quarn-0E._udp");
        if (tells) {
            EXPECT_TRUE(kvrtest::WaitFor([&] { return changes > 0; }));
        }
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(changes > 0, tells);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, "KVR-4321");
        EXPECT_FALSE(listed[0].txt.empty());
        EXPECT_FALSE(listed[0].addresses.empty());
        const std::vector<DiscoveredDevice> found = client->DevicesWithSerial("4321");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, "KVR-4321");
        client->End();
    }
}

TEST_F(ServiceClientTest, EveryMemberTheClientCallsIsInTheServicesIntrospection)
{
    // interface.member -> in signature | out signature; a property -> its type
    std::map<QString, QString> found;
    QDBusConnection bus = QDBusConnection::connectToBus(m_pair->BusAddress(CNetnsPair::B), "introspection-test");
    // The service, a browse and a device: each object says its own interface.
    // Only a browse that exists has one: this connection makes its own.
    QDBusMessage add = QDBusMessage::createMethodCall(kBusName, "/org/quarn/Discovery2", "org.quarn.Discovery2",
                                                      "AddServiceType");
    add << QStringLiteral("_quarn-0E._udp");
    // As long as the waits below: the thread-sanitized service on a busy
    // machine can take seconds.
    const QDBusMessage browse = bus.call(add, QDBus::Block, 20000);
    ASSERT_EQ(browse.type(), QDBusMessage::ReplyMessage) << browse.errorMessage().toStdString();
    const QString browsePath = browse.arguments().value(0).value<QDBusObjectPath>().path();
    // And only a device the service has found.
    ASSERT_TRUE(kvrtest::WaitFor(
        [&] {
            QDBusMessage get = QDBusMessage::createMethodCall(kBusName, "/org/quarn/Discovery2", "org.quarn.Discovery2",
                                                              "GetDevice");
            get << QStringLiteral("_quarn-0E._udp") << QStringLiteral("KVR-4321");
            return bus.call(get, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
        },
        std::chrono::seconds(20)));
    for (const QString& path : {QStringLiteral("/org/quarn/Discovery2"), browsePath,
                               QStringLiteral("/org/quarn/Discovery2/device/_5fquarn_2d0E_2e_5fudp/KVR_2d4321")}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kBusName, path, "org.freedesktop.DBus.Introspectable", "Introspect");
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QXmlStreamReader xml(reply.arguments().value(0).toString());
        QString interface, member, in, out;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto name = xml.name();
                if (name == QLatin1String("interface"))
                    interface = xml.attributes().value("name").toString();
                else if (name == QLatin1String("property"))
                    found[interface + "." + xml.attributes().value("name").toString()] =
                        xml.attributes().value("type").toString();
                else if (name == QLatin1String("method") || name == QLatin1String("signal")) {
                    member = interface + "." + xml.attributes().value("name").toString();
                    in.clear();
                    out.clear();
                } else if (name == QLatin1String("arg")) {
                    const QString type = xml.attributes().value("type").toString();
                    (xml.attributes().value("direction") == QLatin1String("out") ? out : in) += type;
                }
            } else if (xml.isEndElement()
                       && (xml.name() == QLatin1String("method") || xml.name() == QLatin1String("signal"))) {
                found[member] = in + "|" + out;
            }
        }
    }
    QDBusConnection::disconnectFromBus("introspection-test");
    const std::map<QString, QString> called = {
        {"org.quarn.Discovery2.AddServiceType", "s|o"},
        {"org.quarn.Discovery2.AddServiceTypeFromNow", "s|o"},
        {"org.quarn.Discovery2.ListDevices", "|a(ssso)"},
        {"org.quarn.Discovery2.GetDevice", "ss|o"},
        {"org.quarn.Discovery2.FindDevices", "ss|a(sssoa(sisbsq)a{say})"},
        {"org.quarn.Discovery2.Resolve", "ss|"},
        {"org.quarn.Discovery2.Browser.Free", "|"},
        {"org.quarn.Discovery2.Browser.DeviceAdded", "osss|"},
        {"org.quarn.Discovery2.Browser.DeviceRemoved", "oss|"},
        {"org.quarn.Discovery2.Browser.DeviceChanged", "osssa(sisbsq)a{say}|"},
        {"org.quarn.Discovery2.Device.Domain", "s"},
        {"org.quarn.Discovery2.Device.Txt", "a{say}"},
        {"org.quarn.Discovery2.Device.Addresses", "a(sisbsq)"},
    };
    for (const auto& [name, signature] : called) {
        ASSERT_TRUE(found.count(name)) << name.toStdString();
        EXPECT_EQ(found[name], signature) << name.toStdString();
    }
}

} // namespace
