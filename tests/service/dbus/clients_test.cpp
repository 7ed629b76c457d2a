// Clients on the bus over the fake route: events per client, devices and
// their locations, options, what a client leaves when it goes, and calls
// from inside a signal handler.
#include "tests/service/dbus/bus_service_fixture.h"

#include "tests/service/support/wait.h"

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

const QString kDevice = QStringLiteral("dev");
// The library's browse events.
constexpr int kBrowseNew = 0;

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
        Browse(kBrowseNew, name, 12, 0);
        ASSERT_TRUE(Answer(name, 12, 0, 5000, {"k=v"}));
    }
    // Hears both event interfaces.
    std::unique_ptr<CClientProcess> Listener()
    {
        auto client = NewClient();
        client->Listen(kEvents);
        client->Listen(kEvents2);
        return client;
    }
};

TEST_F(ClientsTest, EachClientGetsTheEventsItAdvisedAndNoOthers)
{
    const auto first = Listener();
    const auto second = Listener();
    const auto both = Listener();
    const auto none = Listener();
    EXPECT_EQ(first->Status("Advise", "s", {kEvents}), kOk);
    EXPECT_EQ(second->Status("Advise", "s", {kEvents2}), kOk);
    EXPECT_EQ(both->Status("Advise", "s", {kEvents}), kOk);
    EXPECT_EQ(both->Status("Advise", "s", {kEvents2}), kOk);
    EXPECT_EQ(none->Status("AddServiceType", "s", {kType}), kOk);
    NewDevice();
    ASSERT_TRUE(both->WaitForSignals(6));
    // A last event to every advised client: what came before it is all there is.
    EXPECT_EQ(first->Status("Advise", "s", {kEvents2}), kOk);
    EXPECT_EQ(none->Status("Advise", "s", {kEvents2}), kOk);
    Browse(kBrowseNew, "last", 1, 0);
    // Each client's last signal comes last: what it has then is all it gets.
    ASSERT_TRUE(first->WaitForSignals(7));
    ASSERT_TRUE(second->WaitForSignals(5));
    ASSERT_TRUE(both->WaitForSignals(10));
    ASSERT_TRUE(none->WaitForSignals(2));
    const QStringList lastOnBoth = {"OnDevicesChanged", "OnDeviceAdded _quarn-0E._udp last",
                                    "OnDeviceChanged _quarn-0E._udp last",
                                    "OnDeviceLocationAdded _quarn-0E._udp last 1:0"};
    const QStringList lastOnEvents2 = {"OnDeviceAdded _quarn-0E._udp last",
                                       "OnDeviceLocationAdded _quarn-0E._udp last 1:0"};
    EXPECT_EQ(first->TakeSignals(), kHeardOnEvents + lastOnBoth);
    EXPECT_EQ(second->TakeSignals(), kHeardOnEvents2 + lastOnEvents2);
    EXPECT_EQ(both->TakeSignals(), kHeardOnBoth + lastOnBoth);
    EXPECT_EQ(none->TakeSignals(), lastOnEvents2);
}

TEST_F(ClientsTest, AClientThatReleasesLeavesTheEngineRunningForTheOther)
{
    const auto leaving = Listener();
    const auto staying = Listener();
    ASSERT_EQ(leaving->Status("AddServiceType", "s", {kType}), kOk);
    ASSERT_EQ(staying->Status("AddServiceType", "s", {kType}), kOk);
    ASSERT_EQ(leaving->Status("Advise", "s", {kEvents2}), kOk);
    ASSERT_EQ(staying->Status("Advise", "s", {kEvents2}), kOk);
    EXPECT_EQ(leaving->Status("Release"), kOk);
    EXPECT_EQ(leaving->Status("Release"), kFalse);
    NewDevice();
    ASSERT_TRUE(staying->WaitForSignals(3));
    EXPECT_EQ(staying->TakeSignals(), kHeardOnEvents2);
    EXPECT_EQ(staying->Call("Devices").value(2), "ia(sss)");
    // A released client starts again with nothing advised.
    EXPECT_EQ(leaving->Status("GetQCBBitrate"), kOk);
    Browse(kBrowseNew, "more", 2, 0);
    ASSERT_TRUE(staying->WaitForSignals(2));
    EXPECT_EQ(leaving->Signals(), QStringList{});
    // Unadvised, the other hears nothing more either.
    EXPECT_EQ(staying->Status("Unadvise", "su", {kEvents2, "1"}), kOk);
    EXPECT_EQ(staying->Status("Unadvise", "su", {kEvents2, "1"}), kFail);
    EXPECT_EQ(staying->Status("Advise", "s", {kEvents}), kOk);
    Browse(kBrowseNew, "after", 3, 0);
    ASSERT_TRUE(staying->WaitForSignals(4));
    EXPECT_EQ(staying->TakeSignals().mid(2),
              (QStringList{"OnDevicesChanged", "OnDeviceChanged _quarn-0E._udp after"}));
}

TEST_F(ClientsTest, ADeviceAndItsLocationsOverTheBus)
{
    const auto client = NewClient();
    ASSERT_EQ(client->Status("AddServiceType", "s", {kType}), kOk);
    Browse(kBrowseNew, kDevice, 15, 0);
    Browse(kBrowseNew, kDevice, 12, 1);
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
        EXPECT_EQ(client->Call(member, "ss", {kType, "nobody"}),
                  (QStringList{"reply", member, "i", QString::number(kFail)}));
    }
}

TEST_F(ClientsTest, OptionsAnswerEachClientAsTheEngineHasThem)
{
    const auto client = NewClient();
    ASSERT_EQ(client->Status("EnableQCBDiscovery", "i", {"1"}), kOk);
    EXPECT_EQ(RunningManagers(), 1);
    EXPECT_EQ(client->Status("SetQCBBitrate", "y", {"3"}), kFail);
    EXPECT_EQ(client->Status("SetQCBBitrate", "y", {"0"}), kOk);
    EXPECT_EQ(client->Status("EnableQCBDiscovery", "i", {"-1"}), kOk);
    EXPECT_EQ(RunningManagers(), 0);
    EXPECT_EQ(client->Status("SetQCBBitrate", "y", {"3"}), kOk);
    EXPECT_EQ(client->Call("GetQCBBitrate"), (QStringList{"reply", "GetQCBBitrate", "iy", "0", "3"}));

    EXPECT_EQ(client->Call("GetAutoResolveDevices", "s", {"_never._udp"}),
              (QStringList{"reply", "GetAutoResolveDevices", "ib", "0", "true"}));
    EXPECT_EQ(client->Status("SetAutoResolveDevices", "sb", {"_never._udp", "false"}), kFail);
    ASSERT_EQ(client->Status("AddServiceType", "s", {"_never._udp"}), kOk);
    EXPECT_EQ(client->Status("SetAutoResolveDevices", "sb", {"_never._udp", "false"}), kOk);
    EXPECT_EQ(client->Call("GetAutoResolveDevices", "s", {"_never._udp"}).value(4), "false");
}

TEST_F(ClientsTest, AKilledClientLeavesNothingBehindAndTheOtherKeepsItsOwn)
{
    const auto killed = NewClient();
    const auto other = NewClient();
    ASSERT_EQ(other->Status("AddServiceType", "s", {"_y._udp"}), kOk);
    ASSERT_EQ(other->Status("EnableQCBDiscovery", "i", {"1"}), kOk);
    const QStringList announced = other->Call("Announce", "ssqi", {"_qt._udp", "theirs", "4001", "-1"});
    ASSERT_EQ(announced.value(3), "0");
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(killed->Status("AddServiceType", "s", {"_x._udp"}), kOk);
    ASSERT_EQ(killed->Status("EnableQCBDiscovery", "i", {"1"}), kOk);
    ASSERT_EQ(killed->Status("Announce", "ssqi", {"_qt._udp", "mine", "4000", "-1"}), kOk);
    EXPECT_TRUE(HasBrowser("_x._udp"));
    EXPECT_EQ(RunningManagers(), 1);
    EXPECT_EQ(PublishedServices(), 2);

    killed->Kill();
    ASSERT_TRUE(killed->WaitForExit(10s));
    ASSERT_TRUE(m_bus.WaitForNoOwner(killed->Name()));
    EXPECT_TRUE(WaitUntil([&] { return !HasBrowser("_x._udp") && PublishedServices() == 1; }, 1s));
    // The other's: its browser, its enable (one give-back stops the manager)
    // and its announcement.
    EXPECT_TRUE(HasBrowser("_y._udp"));
    EXPECT_EQ(RunningManagers(), 1);
    EXPECT_EQ(other->Status("EnableQCBDiscovery", "i", {"0"}), kOk);
    EXPECT_EQ(RunningManagers(), 0);
    EXPECT_EQ(other->Status("Revoke", "u", {announced.value(4)}), kOk);
    EXPECT_EQ(PublishedServices(), 0);
}

TEST_F(ClientsTest, AClientCallingAWaitingMemberFromItsHandlerGetsItsReply)
{
    const auto client = NewClient();
    client->Listen(kEvents2);
    client->ResolveWhenAdded();
    ASSERT_EQ(client->Status("AddServiceType", "s", {kType}), kOk);
    ASSERT_EQ(client->Status("Advise", "s", {kEvents2}), kOk);
    for (int i = 0; i < 3; ++i)
        Browse(kBrowseNew, QStringLiteral("dev-%1").arg(i), 4, 0);
    ASSERT_TRUE(client->WaitForSignals(6));
    ASSERT_TRUE(WaitUntil([&] { return client->HandlerReplies().size() >= 3; }));
    EXPECT_EQ(client->HandlerReplies(), QStringList(3, "reply Resolve i 0"));
    EXPECT_EQ(client->Status("Ping", "ssu", {kType, "dev-0", "10"}), kOk);
}

TEST_F(ClientsTest, EachClientWithAServiceObjectCountsAsLive)
{
    const long before = LiveObjects();
    const auto first = NewClient();
    auto second = NewClient();
    ASSERT_EQ(first->Status("GetQCBBitrate"), kOk);
    ASSERT_EQ(second->Status("GetQCBBitrate"), kOk);
    EXPECT_EQ(LiveObjects(), before + 2);
    ASSERT_EQ(first->Status("Release"), kOk);
    EXPECT_EQ(LiveObjects(), before + 1);
    second.reset();
    EXPECT_TRUE(WaitUntil([&] { return LiveObjects() == before; }));
}

} // namespace
