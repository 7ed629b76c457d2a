// The built service on the bus of namespace B, over its own mDNS server on
// B's veth, with real peers in namespace A: the order of a new device's
// signals, announcements, and TXT bytes that are not UTF-8. Skipped, with
// ip's reason, where namespaces are refused.
#include "tests/netns/netns_pair.h"
#include "tests/service/dbus/client_process.h"
#include "tests/service/support/child_process.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cctype>
#include <csignal>
#include <cstdio>

using namespace qrntest;
using namespace qrntest::netns;

namespace {

const QString kType = QStringLiteral("_quarn-0E._udp");
const QString kDevice = QStringLiteral("0E:1234");

// A sanitizer's allocator keeps freed memory a while: its figures say
// nothing of the service's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif

// Lines of a peer's output read so far, and more until one holds the text
// (false at once where the output holds the failure instead).
bool WaitForLineWith(QProcess& peer, QString& seen, const QString& text, std::chrono::milliseconds bound,
                     const QString& failure = QString())
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!seen.contains(text)) {
        if (std::chrono::steady_clock::now() >= deadline || (!failure.isEmpty() && seen.contains(failure)))
            return false;
        peer.waitForReadyRead(100);
        seen += QString::fromUtf8(peer.readAll());
    }
    return true;
}

class NetnsBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString refused = NamespacesRefused();
        if (!refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        m_pair = std::make_unique<CNetnsPair>();
        ASSERT_TRUE(m_pair->Error().isEmpty()) << m_pair->Error().toStdString();
        ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::A)) << m_pair->Error().toStdString();
        if (DaemonBesideTheService()) {
            m_pair->SetAvahiObjectsPerClient(CNetnsPair::B, DaemonObjectsPerClient());
            ASSERT_TRUE(m_pair->StartAvahi(CNetnsPair::B)) << m_pair->Error().toStdString();
        }
        m_indexB = m_pair->InterfaceIndex(CNetnsPair::B);
        ASSERT_GT(m_indexB, 0);
        // The test program's sanitizer settings, so a report fails the service.
        QProcessEnvironment extra = ChildEnvironment(m_pair->Folder());
        for (const char* bus : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"})
            extra.remove(QString::fromLatin1(bus));
        m_errorFile = QDir(m_pair->Folder()).filePath("service.stderr");
        m_service = m_pair->Start(CNetnsPair::B, QStringLiteral(QRN_DISCOVERY_PROGRAM),
                                  {"--system", "--allow-interfaces=" + m_pair->Interface(CNetnsPair::B)}, extra,
                                  QProcess::SeparateChannels, m_errorFile);
        m_client = NewClient();
        ASSERT_TRUE(WaitUntil([&] { return m_client->Outcome("ListDevices") == "ok"; }, std::chrono::seconds(20)))
            << ServiceErrors();
    }
    void TearDown() override
    {
        m_client.reset();
        for (const auto& peer : m_peers)
            Stop(*peer);
        if (m_service) {
            // It ends cleanly: no sanitizer report, no crash.
            m_service->terminate();
            EXPECT_TRUE(m_service->waitForFinished(20000));
            EXPECT_EQ(m_service->exitStatus(), QProcess::NormalExit) << ServiceErrors();
            EXPECT_EQ(m_service->exitCode(), 0) << ServiceErrors();
        }
        m_service.reset();
        m_pair.reset();
    }

    // The service's route: the system's daemon in its namespace, else its own server.
    virtual bool DaemonBesideTheService() const { return false; }
    // The objects that daemon holds for one client; 0: its own bound.
    virtual int DaemonObjectsPerClient() const { return 0; }

    std::unique_ptr<CClientProcess> NewClient()
    {
        auto client = std::make_unique<CClientProcess>(m_pair->BusAddress(CNetnsPair::B),
                                                       ChildEnvironment(m_pair->Folder()));
        EXPECT_FALSE(client->Name().isEmpty());
        return client;
    }
    QProcess& Peer(const QString& program, const QStringList& arguments)
    {
        m_peers.push_back(m_pair->Start(CNetnsPair::A, program, arguments, {}, QProcess::MergedChannels));
        return *m_peers.back();
    }
    QString Location(int protocol) const { return QStringLiteral("%1:%2").arg(m_indexB).arg(protocol); }
    std::string ServiceErrors() const
    {
        QFile file(m_errorFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // The client hears its browses and browses the type.
    void Watch(CClientProcess& client)
    {
        client.Listen();
        ASSERT_EQ(client.Outcome("AddServiceType", "s", {kType}), "ok");
    }
    // The device's object, as the service names it.
    static QString DevicePath(const QString& name)
    {
        QString path = QStringLiteral("/org/quarn/Discovery2/device/");
        for (const QString& text : {kType, name}) {
            for (const char c : text.toUtf8()) {
                if (std::isalnum(static_cast<unsigned char>(c)))
                    path += QLatin1Char(c);
                else
                    path += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
            }
            path += QLatin1Char('/');
        }
        path.chop(1);
        return path;
    }
    // One of the device's properties as the client reads it.
    QString Property(const QString& name, const QString& property)
    {
        m_client->Command("target " + DevicePath(name) + " org.freedesktop.DBus.Properties");
        const QStringList reply = m_client->Call("Get", "ss", {"org.quarn.Discovery2.Device", property});
        m_client->Command("target " + kObjectPath + " " + kServiceInterface);
        return reply.value(0) == "reply" ? reply.mid(3).join(' ') : reply.value(2);
    }
    // Both of the device's locations on B's link resolved.
    bool WaitForResolves(CClientProcess& client, const QString& name)
    {
        return WaitUntil(
            [&] {
                const QStringList heard = client.Signals().filter("DeviceChanged " + DevicePath(name) + " ");
                return !heard.isEmpty() && heard.back().contains("(" + Location(0) + ",") &&
                       heard.back().contains("(" + Location(1) + ",") && heard.back().count(",true,") >= 2;
            },
            kFound);
    }

    std::unique_ptr<CNetnsPair> m_pair;
    int m_indexB = 0;
    QString m_errorFile;
    std::unique_ptr<QProcess> m_service;
    std::unique_ptr<CClientProcess> m_client;
    std::vector<std::unique_ptr<QProcess>> m_peers;
};

TEST_F(NetnsBusTest, ANewDevicesSignalsComeInTheServicesOrder)
{
    Watch(*m_client);
    Peer("avahi-publish", {"-s", kDevice, kType, "5000", "k=v"});
    ASSERT_TRUE(WaitForResolves(*m_client, kDevice)) << m_client->Signals().join('\n').toStdString();
    const QStringList heard = m_client->Signals();
    const QString path = DevicePath(kDevice);
    ASSERT_GE(heard.size(), 3) << heard.join('\n').toStdString();
    // What the service knew when the browse began, then the device, then its
    // changes: at most one per location added and resolved, fewer where the
    // service took several at once (each carries the device as it then is).
    EXPECT_EQ(heard.mid(0, 2), (QStringList{"AllForNow", "DeviceAdded " + path + " " + kType + " " + kDevice + " local"}));
    const QStringList changes = heard.filter("DeviceChanged " + path + " " + kType + " " + kDevice + " local ");
    EXPECT_GE(changes.size(), 1);
    EXPECT_LE(changes.size(), 4) << heard.join('\n').toStdString();
    EXPECT_EQ(heard.mid(2), changes);
    for (const int protocol : {0, 1}) {
        const QString added = "(" + Location(protocol) + "," + QString::number(m_indexB) + ",";
        EXPECT_TRUE(changes.back().contains(added)) << added.toStdString();
    }
    EXPECT_TRUE(changes.back().endsWith(" {k=v}")) << changes.back().toStdString();
    // The device as busctl, another client, sees it.
    QString output;
    ASSERT_EQ(m_pair->Run(CNetnsPair::B, "busctl",
                          {"--address=" + m_pair->BusAddress(CNetnsPair::B), "get-property", kServiceName, path,
                           "org.quarn.Discovery2.Device", "Txt"},
                          &output),
              0)
        << output.toStdString();
    EXPECT_EQ(output.trimmed(), R"(a{say} 1 "k" 1 118)");
}

TEST_F(NetnsBusTest, OnlyTheClientThatAnnouncedCanWithdrawTheName)
{
    QProcess& watcher = Peer("avahi-browse", {"-rp", "_qt._udp"});
    const QStringList announced = m_client->Call("Announce", "ssqi", {"_qt._udp", "inst", "4242", "-1"});
    ASSERT_EQ(announced.value(2), "u") << announced.join(' ').toStdString();
    const QString id = announced.value(3);
    ASSERT_GT(id.toUInt(), 0u);
    QString seen;
    ASSERT_TRUE(WaitForLineWith(watcher, seen, "=;vA;IPv6;inst;_qt._udp;local;", kFound)) << seen.toStdString();

    const auto other = NewClient();
    EXPECT_EQ(other->Outcome("Revoke", "u", {id}), "ok");
    QString browsed;
    ASSERT_EQ(m_pair->Run(CNetnsPair::A, "avahi-browse", {"-rpt", "_qt._udp"}, &browsed), 0);
    EXPECT_TRUE(browsed.contains("=;vA;IPv6;inst;_qt._udp;local;")) << browsed.toStdString();

    EXPECT_EQ(m_client->Outcome("Revoke", "u", {id}), "ok");
    EXPECT_TRUE(WaitForLineWith(watcher, seen, "-;vA;IPv6;inst;_qt._udp;local", kRemoved)) << seen.toStdString();
}

TEST_F(NetnsBusTest, TxtBytesThatAreNotUtf8ReachTheClientRepaired)
{
    Watch(*m_client);
    Peer(QStringLiteral(QRN_TEST_PUBLISHER), {kType, "6001", "bad", "--txt-hex", "6b3dff"});
    ASSERT_TRUE(WaitForResolves(*m_client, "bad")) << m_client->Signals().join('\n').toStdString();
    EXPECT_EQ(Property("bad", "Txt"), QString::fromUtf8("{k=\xEF\xBF\xBD}"));
    // The connection stays up for the client and the service.
    EXPECT_EQ(m_client->Call("GetDevice", "ss", {kType, "bad"}).value(2), "o");
    EXPECT_EQ(m_service->state(), QProcess::Running);
}

// Both routes: the records that change on the network reach the clients.
class NetnsRecordsTest : public NetnsBusTest, public ::testing::WithParamInterface<bool> {
protected:
    bool DaemonBesideTheService() const override { return GetParam(); }
    QString Properties(const QString& name) { return Property(name, "Txt"); }
    // The service's resident memory, or -1.
    long RssKilobytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_service->processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromUtf8(status.readAll()));
        return match.hasMatch() ? match.captured(1).toLong() : -1;
    }
};

TEST_P(NetnsRecordsTest, ADevicesNewTxtReachesTheClientsWithoutAResolve)
{
    Watch(*m_client);
    QProcess& peer = Peer(QStringLiteral(QRN_TEST_PUBLISHER), {kType, "6002", "moving", "--txt-hex", "6b3d31"});
    ASSERT_TRUE(WaitForResolves(*m_client, "moving")) << m_client->Signals().join('\n').toStdString();
    EXPECT_EQ(Properties("moving"), "{k=1}");
    const QString resolved = "DeviceChanged " + DevicePath("moving") + " ";
    const auto heard = [&] {
        return m_client->Signals().filter(resolved).size();
    };
    const qsizetype before = heard();
    // k=2, in place: the peer's new record flushes the caches.
    peer.write("txt-hex 6b3d32\n");
    EXPECT_TRUE(WaitUntil([&] { return Properties("moving") == "{k=2}"; }, kFound)) << Properties("moving").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return heard() > before; }, kFound)) << m_client->Signals().join('\n').toStdString();
    EXPECT_EQ(m_client->Signals().filter("DeviceRemoved").size(), 0);
}

// Each step a line to the peer, the device's property it changes, and the
// value the clients then read.
TEST_P(NetnsRecordsTest, ADevicesNewPortAndHostReachTheClientsInPlace)
{
    Watch(*m_client);
    QProcess& peer = Peer(QStringLiteral(QRN_TEST_PUBLISHER),
                          {kType, "6003", "porting", "--txt-hex", "6b3d31", "--host", "moved", "192.0.2.11"});
    ASSERT_TRUE(WaitForResolves(*m_client, "porting")) << m_client->Signals().join('\n').toStdString();
    EXPECT_EQ(Property("porting", "Port"), "6003");
    EXPECT_EQ(Property("porting", "Host"), m_pair->Ipv4(CNetnsPair::A));
    struct Step {
        const char* line;
        const char* property;
        QString value;
    };
    const std::vector<Step> steps = {
        {"port 6004\n", "Port", "6004"},
        {"host moved\n", "Host", "192.0.2.11"},
    };
    const QString changed = "DeviceChanged " + DevicePath("porting") + " ";
    for (const Step& step : steps) {
        const qsizetype before = m_client->Signals().filter(changed).size();
        peer.write(step.line);
        EXPECT_TRUE(WaitUntil([&] { return Property("porting", step.property) == step.value; }, kFound))
            << step.line << Property("porting", step.property).toStdString() << "\n" << ServiceErrors();
        EXPECT_TRUE(WaitUntil([&] { return m_client->Signals().filter(changed).size() > before; }, kFound))
            << step.line;
    }
    // The other records stay as they were, and the device was never gone.
    EXPECT_EQ(Property("porting", "Port"), "6004");
    EXPECT_EQ(Property("porting", "Txt"), "{k=1}");
    EXPECT_EQ(m_client->Signals().filter("DeviceRemoved").size(), 0);
}

// One instance announced with two hosts in turn every 50 ms, for a few
// seconds here (bench_flapping_records runs the minute): the clients read
// the latest host, and the service's memory does not grow with the flaps.
TEST_P(NetnsRecordsTest, FlappingHostsLeaveTheLatestListedAndMemoryFlat)
{
    Watch(*m_client);
    // On a loaded machine the peer's own daemon can take its updates for a
    // rival's and give the name up: the peer then tries once more under a
    // new name, since the service saw nothing wrong.
    QString name;
    QString seen;
    long warm = 0;
    bool flapped = false;
    for (const QString& candidate : {QStringLiteral("flapping"), QStringLiteral("flapping-again")}) {
        name = candidate;
        seen.clear();
        QProcess& peer = Peer(QStringLiteral(QRN_TEST_PUBLISHER), {kType, "6005", name, "--host", "flap-a",
                                                                   "192.0.2.21", "--host", "flap-b", "192.0.2.22"});
        ASSERT_TRUE(WaitForResolves(*m_client, name)) << m_client->Signals().join('\n').toStdString();
        const QString collision = "failed " + name + " Local name collision";
        peer.write("flap flap-a flap-b 50 20\n");
        flapped = WaitForLineWith(peer, seen, "flapped", 10s, collision);
        warm = RssKilobytes();
        if (flapped) {
            peer.write("flap flap-a flap-b 50 81\n");
            flapped = WaitForLineWith(peer, seen, "flapped\nflapped", 20s, collision);
        }
        if (flapped || !seen.contains(collision))
            break;
        Stop(peer);
    }
    ASSERT_TRUE(flapped) << seen.toStdString();
    // The last of the flaps named flap-a.
    EXPECT_TRUE(WaitUntil([&] { return Property(name, "Host") == "192.0.2.21"; }, kFound))
        << Property(name, "Host").toStdString() << "\n" << ServiceErrors();
    EXPECT_EQ(Property(name, "Port"), "6005");
    EXPECT_EQ(m_client->Signals().filter("DeviceRemoved " + DevicePath(name) + " ").size(), 0);
    const long after = RssKilobytes();
    std::printf("service memory through 80 flaps: %ld kB before, %ld kB after\n", warm, after);
    if (kMemoryMeasured) {
        ASSERT_GT(warm, 0);
        EXPECT_LT(after - warm, 2048);
    }
}

// The daemon beside the service holds a few objects for one client, as it
// holds a thousand for one on a paddock of thousands of services: past its
// bound each service is still resolved, and its records still followed.
class NetnsFewDaemonObjectsTest : public NetnsBusTest {
protected:
    bool DaemonBesideTheService() const override { return true; }
    int DaemonObjectsPerClient() const override { return 8; }
};

TEST_F(NetnsFewDaemonObjectsTest, ServicesPastTheBoundAreResolvedAndFollowed)
{
    Watch(*m_client);
    // Two locations each (IPv4 and IPv6): three times the bound in resolves.
    constexpr int kServices = 12;
    QProcess& peer = Peer(QStringLiteral(QRN_TEST_PUBLISHER),
                          {kType, "6010", "many", "--count", QString::number(kServices), "--txt-hex", "6b3d31"});
    const auto name = [](int i) { return QStringLiteral("many-%1").arg(i); };
    for (int i = 1; i <= kServices; ++i)
        EXPECT_TRUE(WaitForResolves(*m_client, name(i)))
            << name(i).toStdString() << "\n" << m_client->Signals().filter(name(i)).join('\n').toStdString();
    peer.write("txt-hex 6b3d32\n");
    for (int i = 1; i <= kServices; ++i)
        EXPECT_TRUE(WaitUntil([&] { return Property(name(i), "Txt") == "{k=2}"; }, kFound))
            << name(i).toStdString() << " " << Property(name(i), "Txt").toStdString();
}

TEST_F(NetnsFewDaemonObjectsTest, ATypeBrowsedAfterResolvesFilledAConnectionIsFound)
{
    Watch(*m_client);
    // Twice the bound in resolves: were they let onto the connection that
    // holds the browsers, it would have no room for another.
    constexpr int kServices = 8;
    Peer(QStringLiteral(QRN_TEST_PUBLISHER), {kType, "6010", "many", "--count", QString::number(kServices)});
    for (int i = 1; i <= kServices; ++i)
        ASSERT_TRUE(WaitForResolves(*m_client, QStringLiteral("many-%1").arg(i))) << i;
    const QString other = QStringLiteral("_quarn-0F._udp");
    Peer("avahi-publish", {"-s", "other", other, "5001"});
    ASSERT_EQ(m_client->Outcome("AddServiceType", "s", {other}), "ok");
    EXPECT_TRUE(WaitUntil(
        [&] { return !m_client->Signals().filter("DeviceAdded ").filter(" " + other + " other local").isEmpty(); },
        kFound))
        << m_client->Signals().filter(other).join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, NetnsRecordsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Daemon" : "OwnServer"; });

// A client from outside the project, GLib's bus library in Python written
// against the interface file, with the system's avahi-daemon beside the
// service.
class OutsideClientTest : public NetnsBusTest {
protected:
    bool DaemonBesideTheService() const override { return true; }
};

TEST_F(OutsideClientTest, ListsWatchesReadsAndReceivesANamedError)
{
    Peer("avahi-publish", {"-s", kDevice, kType, "5000", "ser=1234"});
    QString output;
    const int status = m_pair->Run(CNetnsPair::B, "/usr/bin/python3",
                                   {QStringLiteral(QRN_SOURCE_DIR "/tests/service/dbus/outside/outside_client.py"),
                                    m_pair->BusAddress(CNetnsPair::B), kType, kDevice},
                                   &output);
    ASSERT_EQ(status, 0) << output.toStdString() << ServiceErrors();
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("signal AllForNow")) << output.toStdString();
    EXPECT_FALSE(lines.filter("signal DeviceAdded " + DevicePath(kDevice) + " " + kType + " " + kDevice).isEmpty())
        << output.toStdString();
    EXPECT_TRUE(lines.contains("property Name " + kDevice)) << output.toStdString();
    EXPECT_TRUE(lines.contains("property Port 5000")) << output.toStdString();
    EXPECT_TRUE(lines.contains("property Txt ser=1234")) << output.toStdString();
    EXPECT_TRUE(lines.contains("error org.quarn.Discovery2.Error.NotFound No device nobody of type " + kType))
        << output.toStdString();
    EXPECT_EQ(lines.value(lines.size() - 1), "freed");
}

} // namespace
