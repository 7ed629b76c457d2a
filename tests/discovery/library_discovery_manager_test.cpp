/*
 * Drives CLibraryDiscoveryManager against a fake service and checks both what it returns and what
 * it asks of the service. The tests put devices into the service, call the manager, then read the
 * service's call log, where the order of entries matters as much as their presence. Waiting is
 * replaced by a callback that notes the requested pause, so retries take no real time. What the
 * manager does when it ends can only be checked after its destruction, so those tests confine it
 * to an inner block or reset it.
 */
#include "discovery/library_discovery_manager.h"
#include "tests/discovery/fake_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace discoverytest;

namespace {

// Members are shared by the helpers and the test bodies. A manager made here holds a callback into
// the fixture, so it must not outlive it; as a local of the test body it does not.
struct ManagerTest : ::testing::Test {
    // With noClient the service's maker yields no client, which puts the manager into its state
    // without a service.
    std::unique_ptr<CLibraryDiscoveryManager> Make(bool noClient = false)
    {
        return std::make_unique<CLibraryDiscoveryManager>(
            service.Maker(noClient), [this](std::chrono::milliseconds pause) { pauses.push_back(pause); },
            QStringLiteral("Quarn KVR Manager"));
    }
    // Adds a device with a single address. The text holds key=value pairs separated by spaces,
    // such as "ser=4321 hw=0x0E000102".
    void Add(const std::string& type, const std::string& name, const std::string& txt, const DiscoveredAddress& address)
    {
        service.AddDevice(Device(type, name, txt, {address}));
    }

    FakeService service;
    // The pauses asked for, in order; nothing sleeps.
    std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(ManagerTest, RegistersTheFamilyInOrderAndTakesEveryAddBackAtTheEnd)
{
    std::vector<std::string> added;
    {
        // The block ends the manager, whose destructor gives the types back; the removals are read
        // after it.
        auto manager = Make();
        added = service.Calls("add ");
        ASSERT_EQ(added.size(), 23u);
        EXPECT_EQ(added, CLibraryDiscoveryManager::FamilyServiceTypes());
        EXPECT_EQ(added.front(), "_quarn-15._udp");
        EXPECT_EQ(added[8], "_quarn-0E._udp");
        EXPECT_EQ(added[16], "_quarn-gw-rqv3._tcp");
        EXPECT_EQ(added.back(), "_quarn-29._udp");
        // The main window's two.
        manager->AddServiceType("_quarn-gw-can._udp");
        // This type is already registered as one of the family's. The second add must reach the
        // service too, and be matched by a second removal.
        manager->AddServiceType("_quarn-0E._udp");
        // Read again because the first copy was taken before the two extra adds: 23 + 2 = 25.
        added = service.Calls("add ");
    }
    const std::vector<std::string> removed = service.Calls("remove ");
    ASSERT_EQ(removed.size(), 25u);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), "_quarn-0E._udp"), 2);
    // Types are given back in the order they were added, duplicates included.
    EXPECT_EQ(removed, added);
    const std::vector<std::string> calls = service.Calls();
    EXPECT_EQ(calls.front(), "make");
    EXPECT_EQ(calls.back(), "end") << "the client is ended after its browses are given back";
}

TEST_F(ManagerTest, ListingsAppendAndSayWhetherTheListHoldsAnything)
{
    auto manager = Make();
    for (int i = 0; i < 6; ++i)
        Add("_quarn-0E._udp", "0E:" + std::to_string(100 + i), "k=v", Ipv6Address(1));
    Add("_quarn-0C._udp", "0C:1", "k=v", Ipv6Address(1));
    std::vector<CEthernetDevice> records;
    EXPECT_TRUE(manager->GetServiceDevices("_quarn-0E._udp", records));
    EXPECT_EQ(records.size(), 6u);
    // A list that already held something stays true, and is appended to.
    std::vector<DiscoveredDevice> devices;
    manager->GetDevices(devices);
    EXPECT_EQ(devices.size(), 7u);
    // The service now lists nothing, yet GetDevices below still returns true, because its answer
    // covers the seven entries the list already held.
    service.SetDevices({});
    EXPECT_TRUE(manager->GetDevices(devices));
    EXPECT_EQ(devices.size(), 7u);
    std::vector<CEthernetDevice> one(1);
    // GetEthernetDevices answers differently from GetDevices: the list holds one entry, but this
    // listing brought none, so it returns false and leaves the entry alone.
    EXPECT_FALSE(manager->GetEthernetDevices(one));
    EXPECT_EQ(one.size(), 1u);
}

TEST_F(ManagerTest, AFilteredListingKeepsTheListingsOrderAndSaysWhetherAnyDeviceWasListed)
{
    auto manager = Make();
    // Builds a predicate that keeps its own copy of the wanted serial number, so it can outlive
    // the argument.
    const auto serial = [](const std::string& wanted) {
        return [wanted](const CEthernetDevice& device) { return device.GetSerialNumberText() == wanted; };
    };
    std::vector<CEthernetDevice> kept;
    // Nothing is listed yet, so the answer is false.
    EXPECT_FALSE(manager->GetEthernetDevicesWhere(serial("7"), kept));
    Add("_quarn-0E._udp", "KVR-7", "ser=7", Ipv4Address(1));
    Add("_quarn-0C._udp", "0C:8", "", Ipv6Address(2));
    Add("_quarn-gw-can._udp", "KVR-7", "ser=7", Ipv6Address(3));
    // Devices are listed but none has serial 9: the answer is true with an empty result, so
    // callers must look at the list to learn whether anything matched.
    EXPECT_TRUE(manager->GetEthernetDevicesWhere(serial("9"), kept));
    EXPECT_TRUE(kept.empty());
    // A placeholder at index 0 shows that matches are appended; they land at 1 and 2.
    kept.resize(1);
    EXPECT_TRUE(manager->GetEthernetDevicesWhere(serial("7"), kept));
    ASSERT_EQ(kept.size(), 3u) << "appended to what the list held";
    EXPECT_EQ(kept[1].GetServiceType(), "_quarn-0E._udp");
    EXPECT_EQ(kept[2].GetServiceType(), "_quarn-gw-can._udp");
    // The same devices as the whole listing, filtered.
    std::vector<CEthernetDevice> all;
    manager->GetEthernetDevices(all);
    // Filtering the whole listing by hand gives the reference that the filtered call must agree
    // with, in content and order.
    std::erase_if(all, [](const CEthernetDevice& device) { return device.GetSerialNumberText() != "7"; });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].GetName(), kept[1].GetName());
    EXPECT_EQ(all[1].GetAddressText(false), kept[2].GetAddressText(false));
}

TEST_F(ManagerTest, ResolveDevicesPicksTheFirstIpv6RecordOfTheTypeCode)
{
    auto manager = Make();
    // The four records share the serial and differ in one condition at a time: this one has the
    // right code, 0x0E = 14, but an IPv4 address.
    Add("_quarn-0E._udp", "KVR-4321", "ser=4321 hw=0x0E000102", Ipv4Address(20));
    // IPv6, but 0x0C is code 12.
    Add("_quarn-0E._udp", "KVR-4321b", "ser=4321 hw=0x0C000102", Ipv6Address(7));
    // The first to meet both conditions. The next one, whose hw=14 also gives code 14, comes too
    // late and is not even resolved.
    Add("_quarn-0E._udp", "KVR-4321c", "ser=4321 hw=0x0E000102", Ipv6Address(8));
    Add("_quarn-0E._udp", "KVR-4321d", "ser=4321 hw=14", Ipv6Address(9));
    CEthernetDevice device;
    ASSERT_TRUE(manager->ResolveDevices(14, "4321", device));
    EXPECT_EQ(device.GetName(), "KVR-4321c");
    // Every record before the chosen one, and the chosen one, was resolved.
    EXPECT_EQ(service.Calls("resolve "), (std::vector<std::string>{"_quarn-0E._udp KVR-4321", "_quarn-0E._udp KVR-4321b",
                                                                  "_quarn-0E._udp KVR-4321c"}));
    // A failed search must leave the caller's record untouched, which the name set here shows.
    CEthernetDevice unchanged;
    unchanged.name = "kept";
    EXPECT_FALSE(manager->ResolveDevices(14, "9999", unchanged));
    EXPECT_EQ(unchanged.GetName(), "kept");

    // Leaves only the IPv4 record, whose serial and code both match, so the address family alone
    // decides.
    service.SetDevices({service.Listed().front()});
    EXPECT_FALSE(manager->ResolveDevices(14, "4321", unchanged)) << "an IPv4 record is never chosen";
}

TEST_F(ManagerTest, HardwareCodesAreTheFirstFourCharacters)
{
    struct Case {
        const char* hw;
        int code;
    };
    // Cutting at four characters turns "0x0E000102" into "0x0E", which is 14, and "140099" into
    // "1400". Text without a usable number gives 0, as does a negative one; "0E" without its
    // prefix is not read as hexadecimal.
    for (const Case c : {Case{"0x0E000102", 14}, Case{"14", 14}, Case{"1400", 1400}, Case{"140099", 1400},
                         Case{"0E", 0}, Case{"GEX", 0}, Case{"", 0}, Case{"0x", 0}, Case{"-1", 0}})
        EXPECT_EQ(HardwareTypeCode(c.hw), c.code) << c.hw;
}

TEST_F(ManagerTest, CompanionsShareTheAddressAndSkipTheDevicesOwnSerial)
{
    auto manager = Make();
    Add("_quarn-0E._udp", "KVR-4321", "ser=4321 hw=0x0E000102", Ipv6Address(7));
    Add("_quarn-0C._udp", "0C:55", "canif=0 comver=3 reqbase=0x7E0 resbase=0x7E8", Ipv6Address(7, 3, 6000));
    Add("_quarn-0C._udp", "0C:56", "k=v", Ipv6Address(8)); // another address
    Add("_quarn-0C._udp", "0C:57", "k=v", Ipv4Address(7)); // another family
    // The text has no ser key, so the serial that excludes this record can only come from its
    // name, after the colon.
    Add("_quarn-12._udp", "12:4321", "k=v", Ipv6Address(7)); // the device's own serial
    // Announced under two of the family's types: once per type.
    Add("_quarn-15._udp", "15:60", "k=v", Ipv6Address(7));
    Add("_quarn-16._udp", "15:60", "k=v", Ipv6Address(7));
    // Not one of the family's types: never searched.
    Add("_quarn-gw-can._udp", "KVR-4321-can", "ser=61", Ipv6Address(7));
    std::vector<CEthernetDevice> companions;
    ASSERT_TRUE(manager->FindCompanionDevices(14, "4321", companions));
    std::vector<std::string> names;
    for (const auto& d : companions)
        names.push_back(d.GetServiceType() + " " + d.GetName());
    // Results follow the order of the family's types, not the order of announcement: 15:60
    // precedes 0C:55 although it was added later.
    EXPECT_EQ(names, (std::vector<std::string>{"_quarn-15._udp 15:60", "_quarn-0C._udp 0C:55",
                                               "_quarn-16._udp 15:60"}));
    EXPECT_TRUE(IsCanBridgedDevice(companions[1]));

    // A logger reached over IPv4 only has no companions.
    std::vector<DiscoveredDevice> devices = service.Listed();
    // The logger now has the same IPv4 address as 0C:57, and still no companion is found.
    devices[0].addresses = {Ipv4Address(7)};
    service.SetDevices(devices);
    std::vector<CEthernetDevice> none;
    EXPECT_FALSE(manager->FindCompanionDevices(14, "4321", none));
    EXPECT_TRUE(none.empty());
}

TEST_F(ManagerTest, FindDeviceBySerialPausesBetweenPassesOnlyWhenWaiting)
{
    auto manager = Make();
    // The serial matches, but this type is not one of the family's, so the search must miss it.
    Add("_quarn-gw-can._udp", "KVR-77-can", "ser=77", Ipv6Address(7));
    CEthernetDevice device;
    EXPECT_FALSE(manager->FindDeviceBySerial("77", device, true));
    // One pause follows each of the five passes, the last included: 5 × 500 ms, so a failed search
    // that waits takes 2.5 seconds in real use.
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(5, std::chrono::milliseconds(500)));
    pauses.clear();
    EXPECT_FALSE(manager->FindDeviceBySerial("77", device, false));
    EXPECT_TRUE(pauses.empty());

    Add("_quarn-19._udp", "19:77", "ser=77", Ipv6Address(8));
    ASSERT_TRUE(manager->FindDeviceBySerial("77", device, true));
    EXPECT_EQ(device.GetName(), "19:77");
    // Found in the first pass, so waiting was allowed but not needed.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(ManagerTest, FindDeviceBySerialMakesFivePassesAndListsNothing)
{
    auto manager = Make();
    Add("_quarn-0E._udp", "KVR-1", "ser=1", Ipv6Address(7));
    CEthernetDevice device;
    EXPECT_FALSE(manager->FindDeviceBySerial("2", device, true));
    EXPECT_EQ(service.Calls("serial ").size(), 5u) << "the client's index is asked once a pass";
    // A full listing in each pass would be the costly way; the search must rely on the serial
    // lookup alone.
    EXPECT_TRUE(service.Calls("list").empty());
    EXPECT_EQ(pauses.size(), 5u);
    // The first of the family's types, in their order, wins.
    Add("_quarn-0C._udp", "KVR-1b", "ser=1", Ipv6Address(8));
    // KVR-1 was added first, but 0C stands before 0E among the family's types, so KVR-1b is
    // returned.
    ASSERT_TRUE(manager->FindDeviceBySerial("1", device, false));
    EXPECT_EQ(device.GetName(), "KVR-1b");
}

TEST_F(ManagerTest, WithoutAClientNothingIsFoundAndNothingBreaks)
{
    auto manager = Make(true);
    EXPECT_FALSE(manager->HasClient());
    // Types are still recorded without a client, and later adds are too, although none reaches the
    // service.
    EXPECT_EQ(manager->RegisteredServiceTypes().size(), 23u);
    manager->AddServiceType("_quarn-gw-can._udp");
    EXPECT_EQ(manager->RegisteredServiceTypes().size(), 24u);
    std::vector<CEthernetDevice> records(1);
    EXPECT_FALSE(manager->GetEthernetDevices(records));
    EXPECT_FALSE(manager->GetServiceDevices("_quarn-0E._udp", records));
    EXPECT_EQ(records.size(), 1u);
    CEthernetDevice device;
    EXPECT_FALSE(manager->ResolveDevices(14, "1", device));
    EXPECT_FALSE(manager->FindCompanionDevices(14, "1", records));
    EXPECT_FALSE(manager->FindDeviceBySerial("1", device, true));
    EXPECT_TRUE(pauses.empty()) << "nothing can appear, so nothing is waited for";
    manager->ResolveMatching("1");
    // Destroyed before the log is read, so that the check also covers the destructor: with no
    // client there is no removal and no end.
    manager.reset();
    EXPECT_EQ(service.Calls(), (std::vector<std::string>{"make"}));
}

TEST_F(ManagerTest, ResolveMatchingAsksForEveryRecordWithTheSerial)
{
    auto manager = Make();
    Add("_quarn-0E._udp", "KVR-4321", "ser=4321", Ipv4Address(7));
    Add("_quarn-gw-can._udp", "KVR-4321-can", "ser=4321", Ipv6Address(7));
    Add("_quarn-0E._udp", "KVR-1", "ser=1", Ipv6Address(7));
    // Of a type only other clients browse: not the manager's to pick.
    Add("_quarn-other._udp", "KVR-4321-x", "ser=4321", Ipv6Address(7));
    // Registering the type is what makes its record eligible below; the one of the unregistered
    // type has the same serial and is passed over.
    manager->AddServiceType("_quarn-gw-can._udp");
    manager->ResolveMatching("4321");
    EXPECT_EQ(service.Calls("resolve "),
              (std::vector<std::string>{"_quarn-0E._udp KVR-4321", "_quarn-gw-can._udp KVR-4321-can"}));
    std::vector<CEthernetDevice> twice;
    // A type named twice is searched twice and its record returned twice: the call removes no
    // duplicates.
    EXPECT_TRUE(manager->FindDevicesBySerial({"_quarn-0E._udp", "_quarn-0E._udp"}, "4321", twice));
    EXPECT_EQ(twice.size(), 2u);
}

} // namespace

namespace {

// The service's answers to the manager's enable of QCB discovery.
struct QcbEnableCase {
    const char* what;
    // When false, no QCB call may reach the service, whatever the answer says.
    bool servicePresent;
    CDiscoveryClient::QcbAnswer answer;
    std::vector<std::string> calls; // what the service was asked of QCB, start to end
    int refusals;                   // times the manager said the bridge was refused
};

struct QcbEnableTest : ManagerTest, ::testing::WithParamInterface<QcbEnableCase> {
    // A static counter, so that the callback can reach it without a capture. It lasts across the
    // cases, so each one must set it back to 0 first.
    static int& Refusals()
    {
        static int refusals = 0;
        return refusals;
    }
};

TEST_P(QcbEnableTest, TheManagerEnablesQCBDiscoveryOnceAndGivesBackOnlyATakenEnable)
{
    const QcbEnableCase& c = GetParam();
    service.qcbAnswer = c.answer;
    service.present = c.servicePresent;
    Refusals() = 0;
    {
        // The manager lives in this block so that its destructor, which may give the enable back,
        // has run before the log is read.
        CLibraryDiscoveryManager manager(service.Maker(), [](std::chrono::milliseconds) {}, QStringLiteral("t"),
                                         nullptr, [] { ++Refusals(); });
        // Both conditions are needed: the case without a service has the answer Done and must
        // still report false.
        EXPECT_EQ(manager.EnabledQCB(), c.servicePresent && c.answer == CDiscoveryClient::QcbAnswer::Done) << c.what;
        // Devices are registered and listed whatever the answer.
        EXPECT_EQ(service.Calls("add ").size(), 23u) << c.what;
        Add("_quarn-0E._udp", "KVR-4321", "ser=4321", Ipv4Address(7));
        std::vector<CEthernetDevice> records;
        EXPECT_TRUE(manager.GetEthernetDevices(records)) << c.what;
    }
    std::vector<std::string> qcb;
    for (const std::string& call : service.Calls()) {
        // Keeps only the QCB calls, since the log also holds the device calls, and leaves their
        // order as it was.
        if (call.find("qcb") != std::string::npos)
            qcb.push_back(call);
    }
    EXPECT_EQ(qcb, c.calls) << c.what;
    EXPECT_EQ(Refusals(), c.refusals) << c.what;
}

using Answer = CDiscoveryClient::QcbAnswer;
// Only a taken enable is followed by a disable, and only a refusal calls the callback; any other
// failure passes without it.
INSTANTIATE_TEST_SUITE_P(
    Answers, QcbEnableTest,
    ::testing::Values(QcbEnableCase{"taken", true, Answer::Done, {"enable qcb", "disable qcb"}, 0},
                      QcbEnableCase{"refused to this user", true, Answer::Refused, {"enable qcb"}, 1},
                      QcbEnableCase{"failed otherwise", true, Answer::Failed, {"enable qcb"}, 0},
                      QcbEnableCase{"no service", false, Answer::Done, {}, 0}),
    [](const auto& info) {
        // Test names may not contain spaces, so "no service" becomes "no_service".
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
