// The discovery client over a real message bus: the static peer in place of
// the service, and no bus at all.
#include "discovery/library_discovery_cache.h"
#include "discovery/library_discovery_manager.h"
#include "tests/discovery/static_discovery_peer/peer_process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const char kRecords[] =
    "# a logger, its bridged peripheral and its CAN gateway\n"
    "service=_quarn-0E._udp name=KVR-4321 address=fe80::1 port=5000 ifindex=3 ser=4321 hw=0x0E000102 gw_set=1024\n"
    "service=_quarn-0C._udp name=0C:77 address=fe80::1 port=5001 ifindex=3 canif=0 comver=3 reqbase=0x7E0 "
    "resbase=0x7E8\n"
    "service=_quarn-gw-can._udp name=KVR-4321-can address=192.168.1.20 port=5002 ser=4321\n";

int g_unreachable = 0;
void CountUnreachable()
{
    ++g_unreachable;
}

TEST(BusLibrary, TheManagerFindsThePeersDevicesThroughTheClient)
{
    kvrtest::CStaticDiscoveryPeer peer(kRecords);
    ASSERT_TRUE(peer.Error().isEmpty()) << peer.Error().toStdString();
    const kvrtest::SessionBusAt bus(peer.BusAddress());
    g_unreachable = 0;
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"), &CountUnreachable);
    ASSERT_TRUE(manager.HasClient());
    EXPECT_EQ(g_unreachable, 0);

    CEthernetDevice logger;
    ASSERT_TRUE(manager.FindDeviceBySerial("4321", logger, false));
    EXPECT_EQ(logger.GetName(), "KVR-4321");
    EXPECT_EQ(logger.domain, "local");
    EXPECT_EQ(logger.GetAddressText(true), "[fe80::1%3]:5000");
    std::uint32_t set = 0;
    EXPECT_TRUE(logger.GetGatewaySetSize(set));
    EXPECT_EQ(set, 1024u);

    // The bridged device in the service's own form is found beside the logger.
    std::vector<CEthernetDevice> companions;
    ASSERT_TRUE(manager.FindCompanionDevices(14, "4321", companions));
    ASSERT_EQ(companions.size(), 1u);
    EXPECT_EQ(companions[0].GetSerialNumberText(), "77");
    EXPECT_TRUE(IsCanBridgedDevice(companions[0]));
    std::uint16_t request = 0;
    EXPECT_TRUE(companions[0].GetRequestBase(request));
    EXPECT_EQ(request, 0x7E0);

    // Types the program did not add are not listed until it adds them.
    std::vector<CEthernetDevice> all;
    ASSERT_TRUE(manager.GetEthernetDevices(all));
    EXPECT_EQ(all.size(), 2u);
    manager.AddServiceType("_quarn-gw-can._udp");
    all.clear();
    ASSERT_TRUE(manager.GetEthernetDevices(all));
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.back().GetAddressText(false), "192.168.1.20");
}

// The Connected Devices window's cache lists only when the service says its
// devices changed: the peer must say so once a type is added.
TEST(BusLibrary, TheCacheListsThePeersDevicesOnceItsTypeIsAdded)
{
    kvrtest::CStaticDiscoveryPeer peer(kRecords);
    ASSERT_TRUE(peer.Error().isEmpty()) << peer.Error().toStdString();
    const kvrtest::SessionBusAt bus(peer.BusAddress());
    CLibraryDiscoveryCache cache;
    cache.AddServiceType("_quarn-0E._udp");
    std::vector<CEthernetDevice> devices;
    ASSERT_TRUE(kvrtest::WaitFor([&] {
        devices.clear();
        cache.GetDevices(devices);
        return !devices.empty();
    }));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].GetName(), "KVR-4321");
    EXPECT_EQ(devices[0].GetSerialNumberText(), "4321");
}

TEST(BusLibrary, TheClientHandsOutItsDevicesAsValuesAndFindsThemBySerial)
{
    kvrtest::CStaticDiscoveryPeer peer(kRecords);
    ASSERT_TRUE(peer.Error().isEmpty()) << peer.Error().toStdString();
    const kvrtest::SessionBusAt bus(peer.BusAddress());
    std::unique_ptr<CDiscoveryClient> client = MakeDiscoveryClient();
    ASSERT_NE(client, nullptr);
    client->Browse("_quarn-0E._udp");
    const std::vector<DiscoveredDevice> devices = client->Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(client->Devices("_quarn-0C._udp").empty());
    const DiscoveredDevice& device = devices[0];
    EXPECT_EQ(device.name, "KVR-4321");
    EXPECT_EQ(device.domain, "local");
    // The items by key, as the service carries them.
    EXPECT_EQ(device.txt, (TxtItems{{"gw_set", "1024"}, {"hw", "0x0E000102"}, {"ser", "4321"}}));
    ASSERT_EQ(device.addresses.size(), 1u);
    EXPECT_TRUE(device.addresses[0].resolved);
    EXPECT_EQ(device.addresses[0].address, "fe80::1");
    EXPECT_EQ(device.addresses[0].interfaceIndex, 3);
    EXPECT_EQ(device.addresses[0].port, 5000);

    // Only its browses' devices are found; a type browsed later's are.
    EXPECT_EQ(client->DevicesWithSerial("4321").size(), 1u);
    EXPECT_TRUE(client->DevicesWithSerial("77").empty());
    client->Browse("_quarn-gw-can._udp");
    // The new browse tells its devices as they come, after its answer.
    std::vector<DiscoveredDevice> both;
    ASSERT_TRUE(kvrtest::WaitFor([&] {
        both = client->DevicesWithSerial("4321");
        return both.size() == 2u;
    })) << both.size();
    EXPECT_EQ(both[0].type, "_quarn-0E._udp") << "in the order of the browses";
    EXPECT_EQ(both[1].name, "KVR-4321-can");
    EXPECT_EQ(client->Device("_quarn-0C._udp", "0C:77").value_or(DiscoveredDevice{}).txt.size(), 4u)
        << "a device of no browse here is read from the service";
    // A type no longer browsed is not searched.
    EXPECT_TRUE(client->StopBrowse("_quarn-gw-can._udp"));
    EXPECT_FALSE(client->StopBrowse("_quarn-gw-can._udp"));
    EXPECT_EQ(client->DevicesWithSerial("4321").size(), 1u);

    // The service going and a new instance coming are said; the new one's
    // devices are found.
    int lost = 0, back = 0, changed = 0;
    QObject::connect(client.get(), &CDiscoveryClient::ServiceLost, [&] { ++lost; });
    QObject::connect(client.get(), &CDiscoveryClient::ServiceBack, [&] { ++back; });
    QObject::connect(client.get(), &CDiscoveryClient::DevicesChanged, [&] { ++changed; });
    peer.KillPeer();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return lost == 1; }));
    EXPECT_TRUE(client->DevicesWithSerial("4321").empty());
    ASSERT_TRUE(peer.StartPeer());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return back == 1; }));
    EXPECT_EQ(lost, 1);
    // The new instance's browse tells its devices after it is back.
    EXPECT_TRUE(kvrtest::WaitFor([&] { return client->DevicesWithSerial("4321").size() == 1u; }));
    EXPECT_GE(changed, 2);

    // Once the client has ended, it finds nothing.
    client->End();
    EXPECT_TRUE(client->Devices().empty());
    EXPECT_TRUE(client->DevicesWithSerial("4321").empty());
    EXPECT_FALSE(client->Device("_quarn-0E._udp", "KVR-4321").has_value());
}

// A call to the peer's own test members, over a connection of its own.
QDBusMessage AskPeer(const kvrtest::CStaticDiscoveryPeer& peer, const QString& member, const QVariantList& arguments)
{
    const QString name = QStringLiteral("peer-test");
    QDBusMessage reply;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(peer.BusAddress(), name);
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.quarn.Discovery2"),
                                                           QStringLiteral("/org/quarn/Discovery2"),
                                                           QStringLiteral("org.quarn.StaticPeer"), member);
        call.setArguments(arguments);
        reply = bus.call(call, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

// Loggers KVR-<serial> from the first serial on, the i-th at fe80::1:<i + 1
// in hexadecimal>, port 5000.
std::string LoggerRecords(int count, int firstSerial)
{
    std::string records;
    for (int i = 0; i < count; ++i) {
        const std::string serial = std::to_string(firstSerial + i);
        char address[32];
        std::snprintf(address, sizeof address, "fe80::1:%x", i + 1);
        records += "service=_quarn-0E._udp name=KVR-" + serial + " address=" + address +
            " port=5000 ifindex=3 ser=" + serial + " hw=0x0E000102\n";
    }
    return records;
}

// Calls the peer has answered: of one member, or all for "".
unsigned PeerCalls(const kvrtest::CStaticDiscoveryPeer& peer, const QString& member)
{
    return AskPeer(peer, QStringLiteral("Calls"), {member}).arguments().value(0).toUInt();
}

// A lookup by serial number among many devices is one call to the service:
// nothing listed, no device read. Listings read each device once into the
// client's copy, however often they list.
TEST(BusLibrary, LookupsAmongManyDevicesAreOneCallEach)
{
    constexpr int kLoggers = 120; // the last at fe80::1:78
    constexpr int kFirstSerial = 5000;
    std::string records = LoggerRecords(kLoggers, kFirstSerial);
    // The last logger's bridged peripheral, at its address.
    records += "service=_quarn-0C._udp name=0C:77 address=fe80::1:78 port=5001 ifindex=3 canif=0 comver=3\n";
    kvrtest::CStaticDiscoveryPeer peer(records);
    ASSERT_TRUE(peer.Error().isEmpty()) << peer.Error().toStdString();
    const kvrtest::SessionBusAt bus(peer.BusAddress());
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"));
    const std::string first = std::to_string(kFirstSerial);
    const std::string last = std::to_string(kFirstSerial + kLoggers - 1);
    CEthernetDevice found;

    struct Lookup {
        const char* what;
        std::function<bool()> run;
        // The lookup, and each resolve asked for one.
        unsigned calls;
    };
    const Lookup lookups[] = {
        {"FindDeviceBySerial (the last)", [&] { return manager.FindDeviceBySerial(last, found, false); }, 1},
        {"FindDeviceBySerial (the first)", [&] { return manager.FindDeviceBySerial(first, found, false); }, 1},
        {"ResolveDevices", [&] { return manager.ResolveDevices(14, last, found); }, 2},
        {"FindDeviceBySerial (the peripheral, by its name)",
         [&] { return manager.FindDeviceBySerial("77", found, false) && found.GetName() == "0C:77"; }, 1},
    };
    for (const Lookup& lookup : lookups) {
        const unsigned before = PeerCalls(peer, QString());
        EXPECT_TRUE(lookup.run()) << lookup.what;
        EXPECT_EQ(PeerCalls(peer, QString()) - before, lookup.calls) << lookup.what;
    }
    EXPECT_EQ(PeerCalls(peer, QStringLiteral("ListDevices")), 0u);
    EXPECT_EQ(PeerCalls(peer, QStringLiteral("GetAll")), 0u) << "no device read for a lookup";
    ASSERT_TRUE(manager.FindDeviceBySerial(last, found, false));
    EXPECT_EQ(found.GetName(), "KVR-" + last);
    EXPECT_EQ(found.GetAddressText(false), "fe80::1:78%3");

    // The search for companions lists: each device read once, once for all.
    for (int listing = 0; listing < 2; ++listing) {
        std::vector<CEthernetDevice> companions;
        EXPECT_TRUE(manager.FindCompanionDevices(14, last, companions) && companions.size() == 1) << listing;
        EXPECT_EQ(PeerCalls(peer, QStringLiteral("GetAll")), unsigned(kLoggers + 1)) << listing;
    }

    // A Connected Devices cache over a client of its own: each device read
    // once more, for that client, whatever its refreshes; the manager's
    // peripheral, of a type the cache does not browse, with each of its few
    // listings. (Counted while the cache lives: a refresh can still come
    // between its type's removal and its end.)
    {
        CLibraryDiscoveryCache cache;
        cache.AddServiceType("_quarn-0E._udp");
        std::vector<CEthernetDevice> devices;
        // Its refreshes list the manager's peripheral too.
        ASSERT_TRUE(kvrtest::WaitFor([&] {
            devices.clear();
            cache.GetDevices(devices);
            return std::count_if(devices.begin(), devices.end(), [](const CEthernetDevice& d) {
                       return d.GetServiceType() == "_quarn-0E._udp";
                   }) == kLoggers;
        }));
        const unsigned reads = PeerCalls(peer, QStringLiteral("GetAll"));
        EXPECT_GE(reads, unsigned(2 * kLoggers + 1));
        EXPECT_LE(reads, unsigned(2 * kLoggers + 1 + 4));
    }
    EXPECT_EQ(PeerCalls(peer, QStringLiteral("Get")), 0u);

    // A new instance of the service: the lookup goes to it, still one call.
    peer.KillPeer();
    ASSERT_TRUE(peer.StartPeer());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return manager.FindDeviceBySerial(last, found, false); }));
    const unsigned before = PeerCalls(peer, QString());
    EXPECT_TRUE(manager.FindDeviceBySerial(first, found, false));
    EXPECT_EQ(PeerCalls(peer, QString()) - before, 1u);
    EXPECT_EQ(PeerCalls(peer, QStringLiteral("Get")), 0u);
}

// Gives a device of the peer a new port; the peer says so to its browses.
void MovePeerDevice(const kvrtest::CStaticDiscoveryPeer& peer, const QString& type, const QString& name, unsigned port)
{
    AskPeer(peer, QStringLiteral("Move"), {type, name, port});
}

// A connection's road looks its logger up several times within a few
// milliseconds, and a listing carries every device on the network: its
// lookups by serial number list nothing, yet each sees what the service has
// said since; only the search for companions lists.
TEST(BusLibrary, LookupsBySerialListNothingAndSeeWhatChanged)
{
    constexpr int kLoggers = 40;
    std::string records = LoggerRecords(kLoggers, 5000);
    // The first logger's bridged peripheral, at its address.
    records += "service=_quarn-0C._udp name=0C:77 address=fe80::1:1 port=5001 ifindex=3 canif=0 comver=3\n";
    kvrtest::CStaticDiscoveryPeer peer(records);
    ASSERT_TRUE(peer.Error().isEmpty()) << peer.Error().toStdString();
    const kvrtest::SessionBusAt bus(peer.BusAddress());
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"));
    CEthernetDevice found;
    ASSERT_TRUE(manager.FindDeviceBySerial("5000", found, false));
    EXPECT_EQ(found.GetPort(), 5000);

    const unsigned listings = PeerCalls(peer, QStringLiteral("ListDevices"));
    CEthernetDevice resolved;
    EXPECT_TRUE(manager.ResolveDevices(14, "5000", resolved));
    std::vector<CEthernetDevice> bySerial;
    EXPECT_TRUE(manager.GetEthernetDevicesBySerial("5000", bySerial));
    EXPECT_EQ(bySerial.size(), 1u);
    EXPECT_EQ(PeerCalls(peer, QStringLiteral("ListDevices")), listings);
    std::vector<CEthernetDevice> companions;
    EXPECT_TRUE(manager.FindCompanionDevices(14, "5000", companions));
    EXPECT_EQ(companions.size(), 1u);
    EXPECT_EQ(PeerCalls(peer, QStringLiteral("ListDevices")) - listings, 1u);

    // A device the service says has changed is found as it is now.
    MovePeerDevice(peer, QStringLiteral("_quarn-0E._udp"), QStringLiteral("KVR-5001"), 6001);
    ASSERT_TRUE(manager.FindDeviceBySerial("5001", found, false));
    EXPECT_EQ(found.GetPort(), 6001);
    ASSERT_TRUE(manager.FindDeviceBySerial("5002", found, false));
    EXPECT_EQ(found.GetPort(), 5000);

    // A new instance of the service: its devices are indexed anew.
    peer.KillPeer();
    ASSERT_TRUE(peer.StartPeer());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return manager.FindDeviceBySerial("5001", found, false); }));
    EXPECT_EQ(found.GetPort(), 5000);
}

// The service lists the devices of every client's browses. Those of a type
// another client browses, which this client's copy never holds, are read with
// the listing, all together: before, each made two calls of its own, so a
// listing among many loggers' CAN gateways took a round trip per property.
TEST(BusLibrary, DevicesOfAnotherClientsTypesAreReadWithTheListing)
{
    constexpr int kGateways = 100;
    std::string records = "service=_quarn-0E._udp name=KVR-4999 address=fe80::1 port=5000 ifindex=3 ser=4999\n";
    for (int i = 0; i < kGateways; ++i) {
        const std::string serial = std::to_string(5000 + i);
        records += "service=_quarn-gw-can._udp name=KVR-" + serial + "-can address=192.168.1." +
            std::to_string(i + 1) + " port=5002 ser=" + serial + "\n";
    }
    kvrtest::CStaticDiscoveryPeer peer(records);
    ASSERT_TRUE(peer.Error().isEmpty()) << peer.Error().toStdString();
    const kvrtest::SessionBusAt bus(peer.BusAddress());
    // Another client browses the gateways' type; the manager does not.
    std::unique_ptr<CDiscoveryClient> other = MakeDiscoveryClient();
    ASSERT_NE(other, nullptr);
    other->Browse("_quarn-gw-can._udp");
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"));

    for (int listing = 0; listing < 2; ++listing) {
        const unsigned gets = PeerCalls(peer, QStringLiteral("Get"));
        std::vector<CEthernetDevice> all;
        ASSERT_TRUE(manager.GetEthernetDevices(all));
        ASSERT_EQ(all.size(), std::size_t(kGateways + 1));
        // Each gateway whole, at its own address.
        for (int i = 0; i < kGateways; ++i) {
            const std::string serial = std::to_string(5000 + i);
            const auto found = std::find_if(all.begin(), all.end(),
                                            [&](const CEthernetDevice& d) { return d.GetName() == "KVR-" + serial + "-can"; });
            ASSERT_NE(found, all.end()) << serial;
            EXPECT_EQ(found->GetSerialNumberText(), serial);
            EXPECT_EQ(found->GetAddressText(false), "192.168.1." + std::to_string(i + 1));
        }
        EXPECT_EQ(PeerCalls(peer, QStringLiteral("Get")), gets) << "listing " << listing;
    }
    // The manager's own logger read once; the gateways once per listing.
    EXPECT_EQ(PeerCalls(peer, QStringLiteral("GetAll")), unsigned(1 + 2 * kGateways));

    // Once the other client has gone, nothing of its type is listed or kept.
    other->End();
    other.reset();
    std::vector<CEthernetDevice> mine;
    ASSERT_TRUE(kvrtest::WaitFor([&] {
        mine.clear();
        manager.GetEthernetDevices(mine);
        return mine.size() == 1u;
    }));
    EXPECT_EQ(mine[0].GetName(), "KVR-4999");
}

// A bus with no service on it (none running, none the bus can start): the
// user hears that the service cannot be reached, and a service that comes
// later is found through the same object.
TEST(BusLibrary, ABusWithoutTheServiceIsSaid)
{
    kvrtest::CStaticDiscoveryPeer bus(kRecords, false);
    ASSERT_TRUE(bus.Error().isEmpty()) << bus.Error().toStdString();
    const kvrtest::SessionBusAt session(bus.BusAddress());
    g_unreachable = 0;
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"), &CountUnreachable);
    EXPECT_TRUE(manager.HasClient());
    EXPECT_EQ(g_unreachable, 1);
    CEthernetDevice device;
    EXPECT_FALSE(manager.FindDeviceBySerial("4321", device, false));

    ASSERT_TRUE(bus.StartPeer());
    EXPECT_TRUE(kvrtest::WaitFor([&] { return manager.FindDeviceBySerial("4321", device, false); }));
    EXPECT_EQ(g_unreachable, 1) << "said once";
}

TEST(BusLibrary, WithoutABusNothingIsFoundAndItIsSaidOnce)
{
    // The test's buses point where nothing listens.
    EXPECT_EQ(MakeDiscoveryClient(), nullptr);
    g_unreachable = 0;
    CLibraryDiscoveryManager manager({}, {}, QStringLiteral("test"), &CountUnreachable);
    EXPECT_FALSE(manager.HasClient());
    EXPECT_EQ(g_unreachable, 1);
    CEthernetDevice device;
    EXPECT_FALSE(manager.FindDeviceBySerial("4321", device, false));
}

} // namespace
