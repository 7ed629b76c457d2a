#include "discovery/library_discovery_manager.h"
#include "tests/discovery/fake_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace discoverytest;

namespace {

struct ManagerTest : ::testing::Test {
    ManagerTest()
    {
        FakeLibrary::Object() = &object;
        FakeLibrary::Calls().clear();
        LiveReferences() = 0;
    }
    ~ManagerTest() override { FakeLibrary::Object() = nullptr; }

    std::unique_ptr<CLibraryDiscoveryManager> Make()
    {
        return std::make_unique<CLibraryDiscoveryManager>(
            FakeLibrary::Entries(), [this](std::chrono::milliseconds pause) { pauses.push_back(pause); },
            QStringLiteral("Quarn KVR Manager"));
    }
    void Add(const std::string& type, const std::string& name, const std::string& txt,
             const CQrnDiscoveryDeviceAddress& address)
    {
        FakeDeviceData data;
        data.type = type;
        data.name = name;
        data.properties = txt;
        data.address = address;
        object.devices.push_back(data);
    }

    FakeLibraryObject object;
    std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(ManagerTest, RegistersTheFamilyInOrderAndTakesEveryAddBackAtTheEnd)
{
    {
        auto manager = Make();
        EXPECT_EQ(FakeLibrary::Calls(), (std::vector<std::string>{"ipv6 check", "create"}));
        ASSERT_EQ(object.added.size(), 23u);
        EXPECT_EQ(object.added, CLibraryDiscoveryManager::FamilyServiceTypes());
        EXPECT_EQ(object.added.front(), "_quarn-15._udp");
        EXPECT_EQ(object.added[8], "_quarn-0E._udp");
        EXPECT_EQ(object.added[16], "_quarn-gw-rqv3._tcp");
        EXPECT_EQ(object.added.back(), "_quarn-29._udp");
        // The main window's two.
        manager->AddServiceType("_quarn-gw-can._udp");
        manager->AddServiceType("_quarn-0E._udp");
        // Each call took a reference of its own and gave it back.
        EXPECT_EQ(object.references, 1);
    }
    ASSERT_EQ(object.removed.size(), 25u);
    EXPECT_EQ(std::count(object.removed.begin(), object.removed.end(), "_quarn-0E._udp"), 2);
    EXPECT_EQ(object.removed, object.added);
    EXPECT_EQ(FakeLibrary::Calls(), (std::vector<std::string>{"ipv6 check", "create", "destroy"}));
    // Create's reference is given back once, after destroy; nothing else is held.
    EXPECT_EQ(object.references, 0);
}

TEST_F(ManagerTest, ReferencesBalanceWhenTheCountChangesBetweenTheTwoCalls)
{
    auto manager = Make();
    for (int i = 0; i < 6; ++i)
        Add("_quarn-0E._udp", "0E:" + std::to_string(100 + i), "k=v", Ipv6Address(1));
    for (const int change : {5, -3, 0}) {
        object.countChange = change;
        LiveReferences() = 0;
        {
            DeviceInterfaceList devices;
            EXPECT_TRUE(manager->GetDevices(devices));
            EXPECT_EQ(devices.size(), 6u) << change;
            EXPECT_EQ(LiveReferences(), 6) << change;
        }
        EXPECT_EQ(LiveReferences(), 0) << change;
        std::vector<CEthernetDevice> records;
        EXPECT_TRUE(manager->GetServiceDevices("_quarn-0E._udp", records));
        EXPECT_EQ(records.size(), 6u);
        EXPECT_EQ(LiveReferences(), 0) << change;
    }
    // A list that already held something stays true, and is appended to.
    DeviceInterfaceList devices;
    manager->GetDevices(devices);
    object.devices.clear();
    EXPECT_TRUE(manager->GetDevices(devices));
    EXPECT_EQ(devices.size(), 6u);
    std::vector<CEthernetDevice> records(1);
    EXPECT_FALSE(manager->GetEthernetDevices(records));
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(ManagerTest, AFilteredListingKeepsTheListingsOrderAndSaysWhetherAnyDeviceWasListed)
{
    auto manager = Make();
    const auto serial = [](const std::string& wanted) {
        return [wanted](const CEthernetDevice& device) { return device.GetSerialNumberText() == wanted; };
    };
    std::vector<CEthernetDevice> kept;
    EXPECT_FALSE(manager->GetEthernetDevicesWhere(serial("7"), kept));
    Add("_quarn-0E._udp", "KVR-7", "ser=7", Ipv4Address(1));
    Add("_quarn-0C._udp", "0C:8", "", Ipv6Address(2));
    Add("_quarn-gw-can._udp", "KVR-7", "ser=7", Ipv6Address(3));
    EXPECT_TRUE(manager->GetEthernetDevicesWhere(serial("9"), kept));
    EXPECT_TRUE(kept.empty());
    kept.resize(1);
    EXPECT_TRUE(manager->GetEthernetDevicesWhere(serial("7"), kept));
    ASSERT_EQ(kept.size(), 3u) << "appended to what the list held";
    EXPECT_EQ(kept[1].GetServiceType(), "_quarn-0E._udp");
    EXPECT_EQ(kept[2].GetServiceType(), "_quarn-gw-can._udp");
    // The same devices as the whole listing, filtered.
    std::vector<CEthernetDevice> all;
    manager->GetEthernetDevices(all);
    std::erase_if(all, [](const CEthernetDevice& device) { return device.GetSerialNumberText() != "7"; });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].GetName(), kept[1].GetName());
    EXPECT_EQ(all[1].GetAddressText(false), kept[2].GetAddressText(false));
}

TEST_F(ManagerTest, ResolveDevicesPicksTheFirstIpv6RecordOfTheTypeCode)
{
    auto manager = Make();
    Add("_quarn-0E._udp", "KVR-4321", "ser=4321 hw=0x0E000102", Ipv4Address(20));
    Add("_quarn-0E._udp", "KVR-4321b", "ser=4321 hw=0x0C000102", Ipv6Address(7));
    Add("_quarn-0E._udp", "KVR-4321c", "ser=4321 hw=0x0E000102", Ipv6Address(8));
    Add("_quarn-0E._udp", "KVR-4321d", "ser=4321 hw=14", Ipv6Address(9));
    CEthernetDevice device;
    ASSERT_TRUE(manager->ResolveDevices(14, "4321", device));
    EXPECT_EQ(device.GetName(), "KVR-4321c");
    // Every record before the chosen one, and the chosen one, was resolved.
    EXPECT_EQ(object.resolves, (std::vector<std::string>{"_quarn-0E._udp KVR-4321", "_quarn-0E._udp KVR-4321b",
                                                         "_quarn-0E._udp KVR-4321c"}));
    CEthernetDevice unchanged;
    unchanged.name = "kept";
    EXPECT_FALSE(manager->ResolveDevices(14, "9999", unchanged));
    EXPECT_EQ(unchanged.GetName(), "kept");

    object.devices.erase(object.devices.begin() + 1, object.devices.end());
    EXPECT_FALSE(manager->ResolveDevices(14, "4321", unchanged)) << "an IPv4 record is never chosen";
}

TEST_F(ManagerTest, HardwareCodesAreTheFirstFourCharacters)
{
    struct Case {
        const char* hw;
        int code;
    };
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
    EXPECT_EQ(names, (std::vector<std::string>{"_quarn-15._udp 15:60", "_quarn-0C._udp 0C:55",
                                               "_quarn-16._udp 15:60"}));
    EXPECT_TRUE(IsCanBridgedDevice(companions[1]));

    // A logger reached over IPv4 only has no companions.
    object.devices[0].address = Ipv4Address(7);
    std::vector<CEthernetDevice> none;
    EXPECT_FALSE(manager->FindCompanionDevices(14, "4321", none));
    EXPECT_TRUE(none.empty());
}

TEST_F(ManagerTest, FindDeviceBySerialPausesBetweenPassesOnlyWhenWaiting)
{
    auto manager = Make();
    Add("_quarn-gw-can._udp", "KVR-77-can", "ser=77", Ipv6Address(7));
    CEthernetDevice device;
    EXPECT_FALSE(manager->FindDeviceBySerial("77", device, true));
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(5, std::chrono::milliseconds(500)));
    pauses.clear();
    EXPECT_FALSE(manager->FindDeviceBySerial("77", device, false));
    EXPECT_TRUE(pauses.empty());

    Add("_quarn-19._udp", "19:77", "ser=77", Ipv6Address(8));
    ASSERT_TRUE(manager->FindDeviceBySerial("77", device, true));
    EXPECT_EQ(device.GetName(), "19:77");
    EXPECT_TRUE(pauses.empty());
}

TEST_F(ManagerTest, FindDeviceBySerialMakesFivePasses)
{
    auto manager = Make();
    Add("_quarn-0E._udp", "KVR-1", "ser=1", Ipv6Address(7));
    const int before = object.listings;
    CEthernetDevice device;
    EXPECT_FALSE(manager->FindDeviceBySerial("2", device, true));
    EXPECT_EQ(object.listings - before, 5) << "the one type with a device is listed once a pass";
    EXPECT_EQ(pauses.size(), 5u);
}

TEST_F(ManagerTest, WithoutALibraryObjectNothingIsFoundAndNothingBreaks)
{
    FakeLibrary::Object() = nullptr;
    auto manager = Make();
    EXPECT_FALSE(manager->HasLibraryObject());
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
    manager.reset();
    EXPECT_EQ(FakeLibrary::Calls(), (std::vector<std::string>{"ipv6 check", "create"}));
}

TEST_F(ManagerTest, ResolveMatchingAsksForEveryRecordWithTheSerial)
{
    auto manager = Make();
    Add("_quarn-0E._udp", "KVR-4321", "ser=4321", Ipv4Address(7));
    Add("_quarn-gw-can._udp", "KVR-4321-can", "ser=4321", Ipv6Address(7));
    Add("_quarn-0E._udp", "KVR-1", "ser=1", Ipv6Address(7));
    manager->ResolveMatching("4321");
    EXPECT_EQ(object.resolves,
              (std::vector<std::string>{"_quarn-0E._udp KVR-4321", "_quarn-gw-can._udp KVR-4321-can"}));
    std::vector<CEthernetDevice> twice;
    EXPECT_TRUE(manager->FindDevicesBySerial({"_quarn-0E._udp", "_quarn-0E._udp"}, "4321", twice));
    EXPECT_EQ(twice.size(), 2u);
}

} // namespace

namespace {

// The service's answers to the manager's enable of QCB discovery.
struct QcbEnableCase {
    const char* what;
    bool servicePresent;
    std::int32_t answer;
    std::vector<std::string> calls; // what the service was asked, start to end
    int refusals;                   // times the manager said the bridge was refused
};

struct QcbEnableTest : ManagerTest, ::testing::WithParamInterface<QcbEnableCase> {
    static std::int32_t& Answer()
    {
        static std::int32_t answer = kQrnOk;
        return answer;
    }
    static bool& Present()
    {
        static bool present = true;
        return present;
    }
    static int& Refusals()
    {
        static int refusals = 0;
        return refusals;
    }
    static std::int32_t EnableQCB(IDiscovery* discovery, int enabled)
    {
        EXPECT_EQ(discovery, FakeLibrary::Object());
        FakeLibrary::Calls().push_back(enabled ? "enable qcb" : "disable qcb");
        return Answer();
    }
};

TEST_P(QcbEnableTest, TheManagerEnablesQCBDiscoveryOnceAndGivesBackOnlyATakenEnable)
{
    const QcbEnableCase& c = GetParam();
    Answer() = c.answer;
    Present() = c.servicePresent;
    Refusals() = 0;
    DiscoveryLibrary library = FakeLibrary::Entries();
    library.ServicePresent = [](IDiscovery*) { return Present() ? 1 : 0; };
    library.EnableQCB = &QcbEnableTest::EnableQCB;
    {
        CLibraryDiscoveryManager manager(library, [](std::chrono::milliseconds) {}, QStringLiteral("t"), nullptr,
                                         [] { ++Refusals(); });
        EXPECT_EQ(manager.EnabledQCB(), c.servicePresent && c.answer == kQrnOk) << c.what;
        // Devices are registered and listed whatever the answer.
        EXPECT_EQ(object.added.size(), 23u) << c.what;
        Add("_quarn-0E._udp", "KVR-4321", "ser=4321", Ipv4Address(7));
        std::vector<CEthernetDevice> records;
        EXPECT_TRUE(manager.GetEthernetDevices(records)) << c.what;
    }
    std::vector<std::string> expected{"ipv6 check", "create"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    expected.push_back("destroy");
    EXPECT_EQ(FakeLibrary::Calls(), expected) << c.what;
    EXPECT_EQ(Refusals(), c.refusals) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QcbEnableTest,
    ::testing::Values(QcbEnableCase{"taken", true, kQrnOk, {"enable qcb", "disable qcb"}, 0},
                      QcbEnableCase{"refused to this user", true, kQrnAccessDenied, {"enable qcb"}, 1},
                      QcbEnableCase{"failed otherwise", true, kQrnFail, {"enable qcb"}, 0},
                      QcbEnableCase{"no service", false, kQrnOk, {}, 0}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(ManagerTest, WithoutTheEntryPointQCBDiscoveryIsLeftAlone)
{
    DiscoveryLibrary library = FakeLibrary::Entries();
    library.EnableQCB = nullptr;
    {
        CLibraryDiscoveryManager manager(library, [](std::chrono::milliseconds) {}, QStringLiteral("t"));
        EXPECT_FALSE(manager.EnabledQCB());
    }
    EXPECT_EQ(FakeLibrary::Calls(), (std::vector<std::string>{"ipv6 check", "create", "destroy"}));
}

} // namespace
