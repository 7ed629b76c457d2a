// The discovery cache over a service in the test's hands: which thread calls
// the client, what each request does to the genres, and the order of the
// requests from the first to the stop.
#include "discovery/library_discovery_cache.h"
#include "tests/discovery/fake_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace discoverytest;

namespace {

const std::string kLogger = "_quarn-0E._udp";
const std::string kGateway = "_quarn-gw-can._udp";

std::vector<std::string> Names(const std::vector<CEthernetDevice>& devices)
{
    std::vector<std::string> names;
    for (const CEthernetDevice& device : devices)
        names.push_back(device.GetName());
    std::sort(names.begin(), names.end());
    return names;
}

long Count(const std::vector<std::string>& calls, const std::string& what)
{
    return std::count(calls.begin(), calls.end(), what);
}

struct CacheTest : ::testing::Test {
    std::unique_ptr<CLibraryDiscoveryCache> Make(bool noClient = false)
    {
        CLibraryDiscoveryCache::Options options;
        options.maker = object.Maker(noClient);
        return std::make_unique<CLibraryDiscoveryCache>(options);
    }
    // Everything posted before has been handled once the worker asks the
    // client for this marker device.
    void Settle(CLibraryDiscoveryCache& cache)
    {
        const std::string marker = "settle-" + std::to_string(++m_settles);
        cache.OnDeviceChanged("_settle._udp", marker);
        ASSERT_TRUE(object.WaitForCall("device _settle._udp " + marker));
    }
    std::vector<CEthernetDevice> Listed(CLibraryDiscoveryCache& cache)
    {
        std::vector<CEthernetDevice> devices;
        cache.GetDevices(devices);
        return devices;
    }

    FakeService object;
    int m_settles = 0;
};

TEST_F(CacheTest, OnlyTheWorkerEverCallsTheClient)
{
    const std::thread::id owner = std::this_thread::get_id();
    object.SetDevices({Device(kLogger, "0E:12", "ser=\"12\""), Device(kLogger, "0E:13", "ser=\"13\"")});
    {
        auto cache = Make();
        cache->AddServiceType(kGateway);
        cache->AddServiceType(kLogger);
        cache->OnDevicesChanged();
        Settle(*cache);
        EXPECT_EQ(Names(Listed(*cache)), (std::vector<std::string>{"0E:12", "0E:13"}));
        EXPECT_TRUE(cache->RequestResolve("12"));
        cache->OnDeviceChanged(kLogger, "0E:13");
        Settle(*cache);
    }
    const std::vector<std::string> calls = object.Calls();
    EXPECT_EQ(Count(calls, "resolve " + kLogger + " 0E:12"), 1);
    EXPECT_EQ(calls.front(), "make");
    EXPECT_EQ(calls.back(), "end");
    const std::vector<std::thread::id> threads = object.Threads();
    ASSERT_FALSE(threads.empty());
    for (const std::thread::id thread : threads) {
        EXPECT_NE(thread, owner);
        EXPECT_EQ(thread, threads.front());
    }
    EXPECT_EQ(object.Client(), nullptr) << "the worker deleted its client";
}

TEST_F(CacheTest, ATypeAddedTwiceIsOneGenreAndOneRegistration)
{
    {
        auto cache = Make();
        cache->AddServiceType(kLogger);
        cache->AddServiceType(kLogger);
        Settle(*cache);
        EXPECT_EQ(cache->GenreServiceTypes(), std::vector<std::string>{kLogger});
        EXPECT_EQ(Count(object.Calls(), "add " + kLogger), 1);
    }
    // Two removals were posted; the second found no genre.
    EXPECT_EQ(Count(object.Calls(), "remove " + kLogger), 1);
}

// The service already lists devices of a type another client browses: a
// new cache, as the Connected Devices window makes, gets no change event for
// them and must show them all the same.
TEST_F(CacheTest, ATypeAddedTakesTheDevicesTheServiceListsAlready)
{
    object.SetDevices({Device(kLogger, "0E:12", "ser=\"12\""), Device(kGateway, "KVR-12-can", "ser=\"12\""),
                       Device(kLogger, "bare", "")});
    auto cache = Make();
    cache->AddServiceType(kLogger);
    Settle(*cache);
    // Only the added type's devices with TXT properties; no refresh of all.
    EXPECT_EQ(Names(Listed(*cache)), std::vector<std::string>{"0E:12"});
    EXPECT_EQ(cache->GenreServiceTypes(), std::vector<std::string>{kLogger});
    EXPECT_EQ(Count(object.Calls(), "list"), 0) << "only its type";
    cache->AddServiceType(kGateway);
    Settle(*cache);
    EXPECT_EQ(Names(Listed(*cache)), (std::vector<std::string>{"0E:12", "KVR-12-can"}));
    std::vector<CEthernetDevice> devices;
    cache->GetDevices(devices);
    for (const CEthernetDevice& device : devices)
        EXPECT_EQ(device.GetAddressText(true), "[fe80::1%3]:5000") << device.GetName();
}

TEST_F(CacheTest, AnEmptyTypeIsPostedButReachesNeitherGenresNorClient)
{
    {
        auto cache = Make();
        cache->AddServiceType("");
        Settle(*cache);
        EXPECT_TRUE(cache->GenreServiceTypes().empty());
    }
    for (const std::string& call : object.Calls()) {
        EXPECT_NE(call.rfind("add", 0), 0u) << call;
        EXPECT_NE(call.rfind("remove", 0), 0u) << call;
    }
}

TEST_F(CacheTest, ARefreshOfAllWithNoDeviceLeavesNoGenre)
{
    {
        auto cache = Make();
        cache->AddServiceType(kGateway);
        cache->AddServiceType(kLogger);
        Settle(*cache);
        EXPECT_EQ(cache->GenreServiceTypes().size(), 2u);
        cache->OnDevicesChanged();
        Settle(*cache);
        EXPECT_TRUE(cache->GenreServiceTypes().empty());
        // Without a genre a changed device is not taken in.
        object.SetDevices({Device(kLogger, "0E:12", "ser=\"12\"")});
        cache->OnDeviceChanged(kLogger, "0E:12");
        Settle(*cache);
        EXPECT_TRUE(Listed(*cache).empty());
        EXPECT_TRUE(cache->GenreServiceTypes().empty());
    }
    for (const std::string& call : object.Calls())
        EXPECT_NE(call.rfind("remove", 0), 0u) << call;
}

TEST_F(CacheTest, ARefreshOfAllKeepsWhatHasPropertiesWhateverItsType)
{
    object.SetDevices({Device("_quarn-0C._udp", "0C:77", "canif=\"0\""), Device(kLogger, "bare", ""),
                       Device(kLogger, "0E:13", "ser=\"13\"")});
    auto cache = Make();
    cache->AddServiceType(kLogger);
    cache->OnDevicesChanged();
    Settle(*cache);
    // A type nobody added gets a genre of its own; a device without TXT that
    // no genre knows is not kept.
    EXPECT_EQ(cache->GenreServiceTypes(), (std::vector<std::string>{"_quarn-0C._udp", kLogger}));
    EXPECT_EQ(Names(Listed(*cache)), (std::vector<std::string>{"0C:77", "0E:13"}));
    // Listing appends; the records are copies with every field.
    std::vector<CEthernetDevice> devices(1);
    cache->GetDevices(devices);
    ASSERT_EQ(devices.size(), 3u);
    for (std::size_t i = 1; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i].GetAddressText(true), "[fe80::1%3]:5000");
        EXPECT_EQ(devices[i].domain, "local");
    }
}

TEST_F(CacheTest, AChangeForAnUnknownTypeOrDeviceChangesNothing)
{
    object.SetDevices({Device(kLogger, "0E:12", "ser=\"12\" gw_set=\"1024\"")});
    auto cache = Make();
    cache->AddServiceType(kLogger);
    cache->OnDevicesChanged();
    Settle(*cache);
    const std::vector<CEthernetDevice> before = Listed(*cache);
    ASSERT_EQ(before.size(), 1u);

    object.SetDevices({Device(kLogger, "0E:12", "ser=\"12\" gw_set=\"512\""),
                       Device("_quarn-0C._udp", "0C:77", "canif=\"0\"")});
    cache->OnDeviceChanged("_quarn-0C._udp", "0C:77");
    cache->OnDeviceChanged(kLogger, "0E:99");
    cache->OnDeviceChanged("", "");
    Settle(*cache);
    const std::vector<CEthernetDevice> after = Listed(*cache);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].properties, before[0].properties);
    EXPECT_EQ(cache->GenreServiceTypes(), std::vector<std::string>{kLogger});

    // The known device is refreshed in place.
    cache->OnDeviceChanged(kLogger, "0E:12");
    Settle(*cache);
    std::uint32_t set = 0;
    ASSERT_EQ(Listed(*cache).size(), 1u);
    EXPECT_TRUE(Listed(*cache)[0].GetGatewaySetSize(set));
    EXPECT_EQ(set, 512u);
}

TEST_F(CacheTest, ResolveReadsTheSerialAsANumberAndMatchesItsPlainText)
{
    object.SetDevices({Device(kLogger, "plain", "ser=\"123\""), Device(kLogger, "zeros", "ser=\"00123\""),
                       Device(kGateway, "gateway", "ser=\"123\"")});
    auto cache = Make();
    cache->AddServiceType(kLogger);
    cache->OnDevicesChanged();
    Settle(*cache);
    EXPECT_TRUE(cache->RequestResolve("00123"));
    Settle(*cache);
    std::vector<std::string> resolves;
    for (const std::string& call : object.Calls()) {
        if (call.rfind("resolve", 0) == 0)
            resolves.push_back(call);
    }
    // One per genre that holds it.
    std::sort(resolves.begin(), resolves.end());
    EXPECT_EQ(resolves, (std::vector<std::string>{"resolve " + kLogger + " plain", "resolve " + kGateway + " gateway"}));

    // Texts that are no decimal number post nothing and raise nothing.
    for (const char* text : {"12a", "", " 123", "123 ", "-1", "+5", "0x10", "4294967296", "12345 #2"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(cache->RequestResolve(text));
    }
    Settle(*cache);
    EXPECT_EQ(Count(object.Calls(), "resolve " + kLogger + " plain"), 1);
    EXPECT_EQ(Count(object.Calls(), "resolve " + kLogger + " zeros"), 0);
    EXPECT_TRUE(cache->RequestResolve("4294967295"));
}

TEST_F(CacheTest, RequestsWaitForTheClientAndAreHandledInOrderBeforeTheStop)
{
    object.SetDevices({Device(kLogger, "0E:7", "ser=\"7\"")});
    object.Hold(true);
    {
        auto cache = Make();
        cache->AddServiceType(kGateway);
        cache->AddServiceType(kLogger);
        cache->OnDevicesChanged();
        EXPECT_TRUE(cache->RequestResolve("7"));
        cache->OnDeviceChanged(kLogger, "0E:7");
        // The worker is still making its client: nothing was called yet.
        std::vector<std::string> calls = object.Calls();
        std::erase(calls, "make");
        EXPECT_TRUE(calls.empty());
        object.Hold(false);
        Settle(*cache);
    }
    EXPECT_EQ(object.Calls(),
              (std::vector<std::string>{"make", "add " + kGateway, "list " + kGateway, "add " + kLogger,
                                        "list " + kLogger, "list", "resolve " + kLogger + " 0E:7",
                                        "device " + kLogger + " 0E:7", "device _settle._udp settle-1",
                                        "remove " + kLogger, "end"}));
}

// A paddock's changes queue a call to the service each; a service that does
// not answer makes each wait out its timeout. The cache destroyed then ends
// the call under way, frees its browse and stops: the rest is dropped.
TEST_F(CacheTest, DestroyedWithABacklogOverAServiceThatDoesNotAnswerItDropsTheBacklog)
{
    object.SetDevices({Device(kLogger, "0E:7", "ser=\"7\"")});
    object.Unanswered(std::chrono::milliseconds(200));
    {
        auto cache = Make();
        cache->AddServiceType(kLogger);
        for (int i = 0; i < 50; ++i)
            cache->OnDeviceChanged(kLogger, "0E:" + std::to_string(i));
        EXPECT_TRUE(cache->RequestResolve("7"));
        cache->OnDevicesChanged();
        ASSERT_TRUE(object.WaitForCall("device " + kLogger + " 0E:0"));
    }
    EXPECT_EQ(object.Calls(), (std::vector<std::string>{"make", "add " + kLogger, "list " + kLogger,
                                                        "device " + kLogger + " 0E:0", "remove " + kLogger, "end"}));
}

// A network coming up sends a change for each device, and an open window
// asks again at every tick for what is still unresolved: what queues up
// before the worker gets to it is done once, and done again when it comes
// after that.
TEST_F(CacheTest, RepeatsQueuedBeforeTheWorkerStartsOnThemAreHandledOnce)
{
    object.SetDevices({Device(kLogger, "0E:7", "ser=\"7\"")});
    object.Hold(true);
    auto cache = Make();
    cache->AddServiceType(kLogger);
    for (int i = 0; i < 50; ++i) {
        cache->OnDevicesChanged();
        EXPECT_TRUE(cache->RequestResolve("7"));
    }
    object.Hold(false);
    Settle(*cache);
    const std::string resolve = "resolve " + kLogger + " 0E:7";
    EXPECT_EQ(Count(object.Calls(), "list"), 1);
    EXPECT_EQ(Count(object.Calls(), resolve), 1);

    cache->OnDevicesChanged();
    EXPECT_TRUE(cache->RequestResolve("7"));
    Settle(*cache);
    EXPECT_EQ(Count(object.Calls(), "list"), 2);
    EXPECT_EQ(Count(object.Calls(), resolve), 2);
}

TEST_F(CacheTest, WithoutAClientNothingIsFoundAndTheStopStillEnds)
{
    {
        auto cache = Make(true);
        cache->AddServiceType(kLogger);
        cache->OnDevicesChanged();
        EXPECT_TRUE(cache->RequestResolve("7"));
        EXPECT_TRUE(Listed(*cache).empty());
    }
    EXPECT_EQ(object.Calls(), std::vector<std::string>{"make"});
}

TEST_F(CacheTest, AWorkerThatCannotStartRaisesFromTheConstructor)
{
    CLibraryDiscoveryCache::Options options;
    options.maker = object.Maker();
    // Below any thread's least stack.
    options.workerStackSize = 1;
    EXPECT_THROW(CLibraryDiscoveryCache cache(options), std::exception);
    EXPECT_TRUE(object.Calls().empty());
}

// Refreshes come from a foreign thread while the owner copies in a loop:
// every copy is one whole record, never part of two generations.
TEST_F(CacheTest, CopiesNeverShowAHalfWrittenRecord)
{
    constexpr int kGenerations = 300;
    const auto generation = [](int g) {
        return Device(kLogger, "0E:12", "ser=\"12\" gen=\"" + std::to_string(g) + "\"",
                      {Ipv6Address(g, 3, static_cast<std::uint16_t>(g))});
    };
    object.SetDevices({generation(1)});
    auto cache = Make();
    cache->AddServiceType(kLogger);
    cache->OnDevicesChanged();
    Settle(*cache);
    CDiscoveryClient* client = object.Client();
    ASSERT_NE(client, nullptr);

    std::atomic<bool> done{false};
    std::thread events([&] {
        for (int g = 2; g <= kGenerations; ++g) {
            object.SetDevices({generation(g)});
            // The client's signals, emitted off its thread.
            if (g % 2 == 0)
                emit client->DevicesChanged();
            else
                emit client->DeviceChanged(QString::fromStdString(kLogger), QStringLiteral("0E:12"));
        }
        done = true;
    });
    int last = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!done || last < kGenerations) && std::chrono::steady_clock::now() < deadline) {
        std::vector<CEthernetDevice> devices;
        cache->GetDevices(devices);
        if (devices.empty())
            continue;
        ASSERT_EQ(devices.size(), 1u);
        const CEthernetDevice& device = devices[0];
        std::uint32_t gen = 0;
        ASSERT_TRUE(device.GetPropertyAs("gen", gen));
        EXPECT_EQ(device.GetPort(), gen);
        EXPECT_EQ(device.GetAddressBytes()[15], static_cast<std::uint8_t>(gen));
        EXPECT_EQ(device.GetSerialNumberText(), "12");
        EXPECT_GE(static_cast<int>(gen), last);
        last = static_cast<int>(gen);
    }
    events.join();
    EXPECT_EQ(last, kGenerations);
}

} // namespace
