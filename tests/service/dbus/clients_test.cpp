// Clients on the bus over the fake route: events per client, devices and
// their locations, options, what a client leaves when it goes, and calls
// from inside a signal handler.
#include "tests/service/dbus/bus_service_fixture.h"

#include "service/common/module_lock.h"
#include "tests/service/support/child_process.h"
#include "tests/service/support/wait.h"

#include <QDBusArgument>
#include <QDBusVariant>

#include <csignal>

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

const QString kDevice = QStringLiteral("dev");

// The service's events for a new device on location 12:0 and its resolve.
const QStringList kHeardOnEvents = {"OnDevicesChanged", "OnDeviceChanged _quarn-0E._udp dev",
                                    "OnDeviceChanged _quarn-0E._udp dev"};
const QStringList kHeardOnEvents2 = {"OnDeviceAdded _quarn-0E._udp dev",
                                     "OnDeviceLocationAdded _quarn-0E._udp dev 12:0",
                                     "OnDeviceLocationResolved _quarn-0E._udp dev 12:0"};
const QStringList kHeardOnBoth = {"OnDevicesChanged",
                                  "OnDeviceAdded _quarn-0E._udp dev",
                                  "OnDeviceChanged _quarn-0E._udp dev",
                                  "OnDeviceLocationAdded _quarn-0E._udp dev 12:0",
                                  "OnDeviceChanged _quarn-0E._udp dev",
                                  "OnDeviceLocationResolved _quarn-0E._udp dev 12:0"};

class ClientsTest : public BusServiceTest {
protected:
    void NewDevice(const QString& name = kDevice)
    {
        Browse(qrn::mdns::kBrowseNew, name, 12, 0);
        ASSERT_TRUE(Answer(name, 12, 0, 5000, {"k=v"}));
    }
};

TEST_F(ClientsTest, EachClientGetsTheEventsItAdvisedAndNoOthers)
{
    CBusClient first(m_bus.Address());
    CBusClient second(m_bus.Address());
    CBusClient both(m_bus.Address());
    CBusClient none(m_bus.Address());
    for (CBusClient* client : {&first, &second, &both, &none}) {
        client->Listen(kEvents);
        client->Listen(kEvents2);
    }
    EXPECT_EQ(first.Status("Advise", {kEvents}), kOk);
    EXPECT_EQ(second.Status("Advise", {kEvents2}), kOk);
    EXPECT_EQ(both.Status("Advise", {kEvents}), kOk);
    EXPECT_EQ(both.Status("Advise", {kEvents2}), kOk);
    EXPECT_EQ(none.Status("AddServiceType", {kType}), kOk);
    NewDevice();
    ASSERT_TRUE(both.WaitForSignals(6));
    // A last event to every advised client: what came before it is all there is.
    EXPECT_EQ(first.Status("Advise", {kEvents2}), kOk);
    EXPECT_EQ(none.Status("Advise", {kEvents2}), kOk);
    Browse(qrn::mdns::kBrowseNew, "last", 1, 0);
    // Each client's last signal comes last: what it has then is all it gets.
    ASSERT_TRUE(first.WaitForSignals(7));
    ASSERT_TRUE(second.WaitForSignals(5));
    ASSERT_TRUE(both.WaitForSignals(10));
    ASSERT_TRUE(none.WaitForSignals(2));
    const QStringList lastOnBoth = {"OnDevicesChanged", "OnDeviceAdded _quarn-0E._udp last",
                                    "OnDeviceChanged _quarn-0E._udp last",
                                    "OnDeviceLocationAdded _quarn-0E._udp last 1:0"};
    const QStringList lastOnEvents2 = {"OnDeviceAdded _quarn-0E._udp last",
                                       "OnDeviceLocationAdded _quarn-0E._udp last 1:0"};
    EXPECT_EQ(first.TakeSignals(), kHeardOnEvents + lastOnBoth);
    EXPECT_EQ(second.TakeSignals(), kHeardOnEvents2 + lastOnEvents2);
    EXPECT_EQ(both.TakeSignals(), kHeardOnBoth + lastOnBoth);
    EXPECT_EQ(none.TakeSignals(), lastOnEvents2);
}

TEST_F(ClientsTest, AClientThatReleasesLeavesTheEngineRunningForTheOther)
{
    CBusClient leaving(m_bus.Address());
    CBusClient staying(m_bus.Address());
    for (CBusClient* client : {&leaving, &staying}) {
        client->Listen(kEvents);
        client->Listen(kEvents2);
    }
    ASSERT_EQ(leaving.Status("AddServiceType", {kType}), kOk);
    ASSERT_EQ(staying.Status("AddServiceType", {kType}), kOk);
    ASSERT_EQ(leaving.Status("Advise", {kEvents2}), kOk);
    ASSERT_EQ(staying.Status("Advise", {kEvents2}), kOk);
    EXPECT_EQ(leaving.Status("Release"), kOk);
    EXPECT_EQ(leaving.Status("Release"), kFalse);
    NewDevice();
    ASSERT_TRUE(staying.WaitForSignals(3));
    EXPECT_EQ(staying.TakeSignals(), kHeardOnEvents2);
    const QDBusMessage devices = staying.Call("Devices");
    ASSERT_EQ(CBusClient::StatusOf(devices), kOk);
    EXPECT_EQ(devices.signature(), "ia(sss)");
    // A released client starts again with nothing advised.
    EXPECT_EQ(leaving.Status("GetQCBBitrate"), kOk);
    Browse(qrn::mdns::kBrowseNew, "more", 2, 0);
    ASSERT_TRUE(staying.WaitForSignals(2));
    EXPECT_EQ(leaving.Signals(), QStringList{});
    // Unadvised, the other hears nothing more either.
    EXPECT_EQ(staying.Status("Unadvise", {kEvents2, 1u}), kOk);
    EXPECT_EQ(staying.Status("Unadvise", {kEvents2, 1u}), kFail);
    EXPECT_EQ(staying.Status("Advise", {kEvents}), kOk);
    Browse(qrn::mdns::kBrowseNew, "after", 3, 0);
    ASSERT_TRUE(staying.WaitForSignals(4));
    EXPECT_EQ(staying.TakeSignals().mid(2), (QStringList{"OnDevicesChanged", "OnDeviceChanged _quarn-0E._udp after"}));
}

TEST_F(ClientsTest, ADeviceAndItsLocationsOverTheBus)
{
    CBusClient client(m_bus.Address());
    ASSERT_EQ(client.Status("AddServiceType", {kType}), kOk);
    Browse(qrn::mdns::kBrowseNew, kDevice, 15, 0);
    Browse(qrn::mdns::kBrowseNew, kDevice, 12, 1);
    ASSERT_TRUE(Answer(kDevice, 15, 0, 5001, {"k=v", "a=b"}));

    const QJsonObject device = Busctl("Device", {"ss", kType, kDevice});
    EXPECT_EQ(device["data"].toArray(), (QJsonArray{kOk, QJsonArray{kType, kDevice, "local"}}));
    EXPECT_EQ(Busctl("Devices")["data"].toArray(), (QJsonArray{kOk, QJsonArray{QJsonArray{kType, kDevice, "local"}}}));
    // The first location in key order, 12:1, is not resolved.
    const QJsonArray zeros = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Busctl("DeviceAddress", {"ss", kType, kDevice})["data"].toArray(),
              (QJsonArray{kOk, QJsonArray{0, 0, zeros, 0}}));
    EXPECT_EQ(Busctl("DeviceProperties", {"ss", kType, kDevice})["data"].toArray(), QJsonArray{kFail});

    const QJsonArray addresses = Busctl("DeviceAddresses", {"ss", kType, kDevice})["data"].toArray();
    ASSERT_EQ(addresses.first().toInt(), kOk);
    const QJsonArray entries = addresses[1].toArray();
    ASSERT_EQ(entries.size(), 2);
    const QJsonArray unresolved = entries[0].toArray();
    EXPECT_EQ(unresolved[0], false);
    EXPECT_EQ(unresolved[1].toArray(), (QJsonArray{0, 0, zeros, 0}));
    EXPECT_EQ(unresolved[2], "");
    EXPECT_EQ(unresolved[3].toArray()[0], kDevice);
    EXPECT_EQ(unresolved[3].toArray()[1], "12:1");
    const QJsonArray resolved = entries[1].toArray();
    EXPECT_EQ(resolved[0], true);
    EXPECT_EQ(resolved[1].toArray(),
              (QJsonArray{2, 5001, QJsonArray{192, 0, 2, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 15}));
    EXPECT_EQ(resolved[2], "\"k=v\" \"a=b\"");
    const QJsonArray interface = resolved[3].toArray();
    EXPECT_EQ(interface[1], "15:0");
    const QJsonArray properties = interface[3].toArray();
    ASSERT_GE(properties.size(), 2);
    EXPECT_EQ(properties[0].toArray(), (QJsonArray{"loc", "15:0"}));
    EXPECT_EQ(properties[1].toArray()[0], "family");

    // An unknown device: the status and nothing else.
    for (const char* member : {"Device", "DeviceProperties", "DeviceAddress", "DeviceAddresses"}) {
        const QDBusMessage reply = client.Call(member, {kType, QString("nobody")});
        EXPECT_EQ(reply.signature(), "i") << member;
        EXPECT_EQ(CBusClient::StatusOf(reply), kFail) << member;
    }
}

TEST_F(ClientsTest, OptionsAnswerEachClientAsTheEngineHasThem)
{
    CBusClient client(m_bus.Address());
    ASSERT_EQ(client.Status("EnableQCBDiscovery", {1}), kOk);
    EXPECT_EQ(m_managers.Running(), 1);
    EXPECT_EQ(client.Status("SetQCBBitrate", {QVariant::fromValue<uchar>(3)}), kFail);
    EXPECT_EQ(client.Status("SetQCBBitrate", {QVariant::fromValue<uchar>(0)}), kOk);
    EXPECT_EQ(client.Status("EnableQCBDiscovery", {-1}), kOk);
    EXPECT_EQ(m_managers.Running(), 0);
    EXPECT_EQ(client.Status("SetQCBBitrate", {QVariant::fromValue<uchar>(3)}), kOk);
    const QDBusMessage bitrate = client.Call("GetQCBBitrate");
    EXPECT_EQ(bitrate.arguments().value(1).toUInt(), 3u);

    const QDBusMessage autoResolve = client.Call("GetAutoResolveDevices", {QString("_never._udp")});
    EXPECT_EQ(CBusClient::StatusOf(autoResolve), kOk);
    EXPECT_EQ(autoResolve.arguments().value(1), QVariant(true));
    EXPECT_EQ(client.Status("SetAutoResolveDevices", {QString("_never._udp"), false}), kFail);
    ASSERT_EQ(client.Status("AddServiceType", {QString("_never._udp")}), kOk);
    EXPECT_EQ(client.Status("SetAutoResolveDevices", {QString("_never._udp"), false}), kOk);
    EXPECT_EQ(client.Call("GetAutoResolveDevices", {QString("_never._udp")}).arguments().value(1), QVariant(false));
}

TEST_F(ClientsTest, AKilledClientLeavesNothingBehindAndTheOtherKeepsItsOwn)
{
    CBusClient other(m_bus.Address());
    ASSERT_EQ(other.Status("AddServiceType", {QString("_y._udp")}), kOk);
    ASSERT_EQ(other.Status("EnableQCBDiscovery", {1}), kOk);
    const QDBusMessage announced =
        other.Call("Announce", {QString("_qt._udp"), QString("theirs"), QVariant::fromValue<quint16>(4001), -1});
    ASSERT_EQ(CBusClient::StatusOf(announced), kOk);

    QTemporaryDir scratch;
    CChildProcess killed(QStringLiteral(QRN_TEST_BUS_CLIENT),
                         {m_bus.Address(), "AddServiceType s _x._udp", "AddServiceType s _x._udp",
                          "EnableQCBDiscovery i 1", "Announce ssqi _qt._udp mine 4000 -1"},
                         ChildEnvironment(scratch.path()));
    ASSERT_TRUE(killed.Started());
    ASSERT_TRUE(WaitUntil([&] { return killed.StandardOutput().contains("ready\n"); }, 20s))
        << killed.StandardOutput().toStdString();
    const QString output = killed.StandardOutput();
    EXPECT_EQ(output.count("reply AddServiceType 0\n"), 2) << output.toStdString();
    EXPECT_TRUE(output.contains("reply EnableQCBDiscovery 0\n"));
    const QString name = output.section("name ", 1).section('\n', 0, 0);
    ASSERT_TRUE(name.startsWith(':')) << output.toStdString();
    EXPECT_TRUE(m_engine->FindBrowser("_x._udp", nullptr));
    EXPECT_EQ(m_managers.Running(), 1);
    EXPECT_EQ(PublishedServices(), 2);

    killed.Signal(SIGKILL);
    ASSERT_TRUE(killed.WaitForExit(10s));
    ASSERT_TRUE(m_bus.WaitForNoOwner(name));
    EXPECT_TRUE(WaitUntil([&] { return !m_engine->FindBrowser("_x._udp", nullptr) && PublishedServices() == 1; }, 1s));
    // The other's: its browser, its enable (one give-back stops the manager)
    // and its announcement.
    EXPECT_TRUE(m_engine->FindBrowser("_y._udp", nullptr));
    EXPECT_EQ(m_managers.Running(), 1);
    EXPECT_EQ(other.Status("EnableQCBDiscovery", {0}), kOk);
    EXPECT_EQ(m_managers.Running(), 0);
    EXPECT_EQ(other.Status("Revoke", {announced.arguments().value(1)}), kOk);
    EXPECT_EQ(PublishedServices(), 0);
}

TEST_F(ClientsTest, AClientCallingAWaitingMemberFromItsHandlerGetsItsReply)
{
    CBusClient client(m_bus.Address());
    client.Listen(kEvents2);
    QList<int> statuses;
    client.onSignal = [&](const QDBusMessage& signal) {
        if (signal.member() == "OnDeviceAdded")
            statuses << client.Status("Resolve", {kType, signal.arguments().value(1)});
    };
    ASSERT_EQ(client.Status("AddServiceType", {kType}), kOk);
    ASSERT_EQ(client.Status("Advise", {kEvents2}), kOk);
    for (int i = 0; i < 3; ++i)
        Browse(qrn::mdns::kBrowseNew, QStringLiteral("dev-%1").arg(i), 4, 0);
    ASSERT_TRUE(client.WaitForSignals(6));
    EXPECT_EQ(statuses, (QList<int>{kOk, kOk, kOk}));
    EXPECT_EQ(client.Status("Ping", {kType, QString("dev-0"), 10u}), kOk);
}

TEST_F(ClientsTest, EachClientWithAServiceObjectCountsAsLive)
{
    const long before = qrn::GetModuleLock().GetLockCount();
    CBusClient first(m_bus.Address());
    CBusClient second(m_bus.Address());
    ASSERT_EQ(first.Status("GetQCBBitrate"), kOk);
    ASSERT_EQ(second.Status("GetQCBBitrate"), kOk);
    EXPECT_EQ(qrn::GetModuleLock().GetLockCount(), before + 2);
    ASSERT_EQ(first.Status("Release"), kOk);
    EXPECT_EQ(qrn::GetModuleLock().GetLockCount(), before + 1);
    second.Disconnect();
    EXPECT_TRUE(WaitUntil([&] { return qrn::GetModuleLock().GetLockCount() == before; }));
}

} // namespace
