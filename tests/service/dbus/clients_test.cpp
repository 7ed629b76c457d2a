// Clients on the bus over the fake route: a device and its locations, what a
// client leaves when it goes, calls from inside a signal handler, and the
// clients that keep the process.
#include "tests/service/dbus/bus_service_fixture.h"

#include "tests/service/support/wait.h"

using namespace qrntest;
using namespace std::chrono_literals;

namespace {

const QString kDevice = QStringLiteral("dev");
const QString kDevicePath = QStringLiteral("/org/quarn/Discovery2/device/_5fquarn_2d0E_2e_5fudp/dev");
const QString kDeviceInterface = QStringLiteral("org.quarn.Discovery2.Device");
// The library's browse events.
constexpr int kBrowseNew = 0;

class ClientsTest : public BusServiceTest {
protected:
    // A property of the device "dev", as the client reads it.
    static QString DeviceProperty(CClientProcess& client, const QString& name)
    {
        client.Command(QStringLiteral("target %1 org.freedesktop.DBus.Properties").arg(kDevicePath));
        const QStringList reply = client.Call("Get", "ss", {kDeviceInterface, name});
        client.Command(QStringLiteral("target %1 %2").arg(kObjectPath, kServiceInterface));
        return reply.value(0) == "reply" ? reply.mid(3).join(' ') : reply.value(2);
    }
};

TEST_F(ClientsTest, ADeviceAndItsLocationsOverTheBus)
{
    const auto client = NewClient();
    ASSERT_EQ(client->Outcome("AddServiceType", "s", {kType}), "ok");
    Browse(kBrowseNew, kDevice, 15, 0);
    Browse(kBrowseNew, kDevice, 12, 1);
    ASSERT_TRUE(Answer(kDevice, 15, 0, 5001, {"k=v", "a=b"}));

    EXPECT_EQ(client->Call("GetDevice", "ss", {kType, kDevice}), (QStringList{"reply", "GetDevice", "o", kDevicePath}));
    EXPECT_EQ(client->Call("ListDevices"),
              (QStringList{"reply", "ListDevices", "a(ssso)", "[(" + kType + ",dev,local," + kDevicePath + ")]"}));
    // Every location in key order: 12:1 is not resolved, 15:0 is.
    EXPECT_EQ(DeviceProperty(*client, "Addresses"), "[(12:1,12,,false,,0),(15:0,15,,true,192.0.2.15,5001)]");
    EXPECT_EQ(DeviceProperty(*client, "Host"), "192.0.2.15");
    EXPECT_EQ(DeviceProperty(*client, "Port"), "5001");
    // The TXT of the first location, which has none yet.
    EXPECT_EQ(DeviceProperty(*client, "Txt"), "{}");
    // An unknown device is a named error.
    EXPECT_EQ(client->Outcome("GetDevice", "ss", {kType, "nobody"}), "NotFound");
}

// A paddock holds hundreds of loggers of one type: the list has them all.
TEST_F(ClientsTest, TheListHoldsEveryDeviceOfAType)
{
    constexpr int kDevices = 300;
    const auto client = NewClient();
    ASSERT_EQ(client->Outcome("AddServiceType", "s", {kType}), "ok");
    for (int i = 0; i < kDevices; ++i)
        Browse(kBrowseNew, QStringLiteral("logger%1").arg(i), 15, 0);
    ASSERT_TRUE(WaitUntil([&] { return client->Outcome("GetDevice", "ss", {kType, "logger299"}) == "ok"; }));
    const QStringList reply = client->Call("ListDevices");
    ASSERT_EQ(reply.value(0), "reply");
    const QString list = reply.mid(3).join(' ');
    for (int i : {0, 127, 128, 255, 256, kDevices - 1})
        EXPECT_TRUE(list.contains(QStringLiteral("(%1,logger%2,").arg(kType).arg(i))) << i;
    EXPECT_EQ(list.count(QStringLiteral("(") + kType + QStringLiteral(",")), kDevices);
}

// The list carries the names as UTF-8; a name whose bytes are not UTF-8
// goes out as the engine repaired it, its path escaping the repaired text.
TEST_F(ClientsTest, TheListCarriesNamesAsUtf8)
{
    const auto client = NewClient();
    ASSERT_EQ(client->Outcome("AddServiceType", "s", {kType}), "ok");
    Browse(kBrowseNew, QStringLiteral("caf%C3%A9"), 15, 0);
    Browse(kBrowseNew, QStringLiteral("bad%FF"), 15, 0);
    const QString cafe = QStringLiteral("caf\u00e9");
    ASSERT_TRUE(WaitUntil([&] { return client->Outcome("GetDevice", "ss", {kType, cafe}) == "ok"; }));
    const QStringList reply = client->Call("ListDevices");
    ASSERT_EQ(reply.value(0), "reply");
    const QString list = reply.mid(3).join(' ');
    const QString prefix = QStringLiteral("/org/quarn/Discovery2/device/_5fquarn_2d0E_2e_5fudp/");
    EXPECT_TRUE(list.contains("(" + kType + "," + cafe + ",local," + prefix + "caf_c3_a9)")) << qPrintable(list);
    EXPECT_TRUE(list.contains("(" + kType + QStringLiteral(",bad\ufffd,local,") + prefix + "bad_ef_bf_bd)"))
        << qPrintable(list);
}

TEST_F(ClientsTest, AKilledClientLeavesNothingBehindAndTheOtherKeepsItsOwn)
{
    const auto killed = NewClient();
    const auto other = NewClient();
    ASSERT_EQ(other->Outcome("AddServiceType", "s", {"_y._udp"}), "ok");
    ASSERT_EQ(other->Outcome("EnableQCBDiscovery", "b", {"true"}), "ok");
    const QStringList announced = other->Call("Announce", "ssqi", {"_qt._udp", "theirs", "4001", "-1"});
    ASSERT_EQ(announced.value(2), "u");
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(killed->Outcome("AddServiceType", "s", {"_x._udp"}), "ok");
    ASSERT_EQ(killed->Outcome("EnableQCBDiscovery", "b", {"true"}), "ok");
    ASSERT_EQ(killed->Outcome("Announce", "ssqi", {"_qt._udp", "mine", "4000", "-1"}), "ok");
    EXPECT_TRUE(HasBrowser("_x._udp"));
    EXPECT_EQ(RunningManagers(), 1);
    EXPECT_EQ(PublishedServices(), 2);

    killed->Kill();
    ASSERT_TRUE(killed->WaitForExit(10s));
    ASSERT_TRUE(m_bus.WaitForNoOwner(killed->Name()));
    EXPECT_TRUE(WaitUntil([&] { return !HasBrowser("_x._udp") && PublishedServices() == 1; }, 1s));
    // The other's: its browse, its enable (one give-back stops the manager)
    // and its announcement.
    EXPECT_TRUE(HasBrowser("_y._udp"));
    EXPECT_EQ(RunningManagers(), 1);
    EXPECT_EQ(other->Outcome("EnableQCBDiscovery", "b", {"false"}), "ok");
    EXPECT_EQ(RunningManagers(), 0);
    EXPECT_EQ(other->Outcome("Revoke", "u", {announced.value(3)}), "ok");
    EXPECT_EQ(PublishedServices(), 0);
}

TEST_F(ClientsTest, AClientCallingAWaitingMemberFromItsHandlerGetsItsReply)
{
    const auto client = NewClient();
    client->Listen();
    client->ResolveWhenAdded();
    ASSERT_EQ(client->Outcome("AddServiceType", "s", {kType}), "ok");
    for (int i = 0; i < 3; ++i)
        Browse(kBrowseNew, QStringLiteral("dev-%1").arg(i), 4, 0);
    // AllForNow, and per device DeviceAdded and DeviceChanged.
    ASSERT_TRUE(client->WaitForSignals(7));
    ASSERT_TRUE(WaitUntil([&] { return client->HandlerReplies().size() >= 3; }));
    EXPECT_EQ(client->HandlerReplies(), QStringList(3, "reply Resolve "));
    EXPECT_EQ(client->Outcome("Ping", "ssu", {kType, "dev-0", "10"}), "Timeout");
}

// A resolve is answered before it starts, which waits for the engine: while
// the engine is busy the first 64 are answered at once, the rest only once
// theirs start, so the bus's bound on a caller's calls in progress still
// holds a flood of them back. Each is carried out in the end.
TEST_F(ClientsTest, ResolvesAreAnsweredBeforeTheyStartUpToABound)
{
    const auto client = NewClient();
    ASSERT_EQ(client->Outcome("AddServiceType", "s", {kType}), "ok");
    Browse(kBrowseNew, kDevice, 4, 0);
    ASSERT_EQ(Host("hold"), "1");
    EXPECT_EQ(client->Command(QStringLiteral("resolves 70 1000 %1 %2").arg(kType, kDevice)),
              QStringList({"answered", "64"}));
    ASSERT_EQ(Host("release"), "");
    EXPECT_EQ(client->Command(QStringLiteral("answered 20000")), QStringList({"answered", "70"}));
    // The engine takes calls again.
    EXPECT_EQ(client->Outcome("Resolve", "ss", {kType, kDevice}), "ok");
}

TEST_F(ClientsTest, EachClientKeepsTheProcessFromItsFirstCallUntilItLeaves)
{
    const long before = LiveObjects();
    const auto first = NewClient();
    auto second = NewClient();
    ASSERT_EQ(first->Outcome("ListDevices"), "ok");
    ASSERT_EQ(second->Outcome("ListDevices"), "ok");
    EXPECT_EQ(LiveObjects(), before + 2);
    second.reset();
    EXPECT_TRUE(WaitUntil([&] { return LiveObjects() == before + 1; }));
}

// Any peer may send a signal to the service alone: one that says another
// client left, though the bus did not, changes nothing of that client's.
TEST_F(ClientsTest, AForgedLeavingSignalEndsNothing)
{
    const auto client = NewClient();
    const QStringList browse = client->Call("AddServiceType", "s", {kType});
    ASSERT_EQ(browse.value(0), "reply");
    ASSERT_EQ(client->Outcome("EnableQCBDiscovery", "b", {"true"}), "ok");
    ASSERT_EQ(client->Outcome("Announce", "ssqi", {"_qt._udp", "inst", "4242", "-1"}), "ok");
    ASSERT_EQ(RunningManagers(), 1);
    ASSERT_EQ(PublishedServices(), 1);
    // busctl, another connection, sends the daemon's signal to the service.
    QString output;
    ASSERT_EQ(m_bus.Busctl({"emit", "--destination=" + kServiceName, "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameOwnerChanged", "sss", client->Name(), client->Name(), ""},
                           &output),
              0)
        << output.toStdString();
    // The daemon hands the service the calls below after the signal: by
    // their answers it has been read.
    client->Command(QStringLiteral("target %1 org.quarn.Discovery2.Browser").arg(browse.value(3)));
    EXPECT_EQ(client->Call("Free"), (QStringList{"reply", "Free", ""}));
    client->Command(QStringLiteral("target %1 %2").arg(kObjectPath, kServiceInterface));
    EXPECT_EQ(RunningManagers(), 1);
    EXPECT_EQ(PublishedServices(), 1);
    // The enable and the announcement are still the client's to give back.
    EXPECT_EQ(client->Outcome("EnableQCBDiscovery", "b", {"false"}), "ok");
    EXPECT_TRUE(WaitUntil([&] { return RunningManagers() == 0; }));
    // The bus's own signal still ends a client: what it left goes back.
    const auto other = NewClient();
    ASSERT_EQ(other->Outcome("EnableQCBDiscovery", "b", {"true"}), "ok");
    other->Kill();
    client->Kill();
    EXPECT_TRUE(WaitUntil([&] { return RunningManagers() == 0 && PublishedServices() == 0; }));
}

} // namespace
