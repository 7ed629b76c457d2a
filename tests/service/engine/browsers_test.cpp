// Browsers, devices and locations over a route the test plays.
#include "tests/service/engine/fake_backend.h"
#include "tests/service/support/wait.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>

using namespace qrn;
using namespace qrntest;

namespace {

constexpr const char* kType = "_quarn-0E._udp";

mdns::Address Ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    mdns::Address address;
    address.protocol = mdns::kProtocolIPv4;
    address.bytes = {a, b, c, d};
    return address;
}

class BrowsersTest : public FakeEngineTest {
protected:
    void SetUp() override
    {
        FakeEngineTest::SetUp();
        ASSERT_TRUE(m_engine->AddServiceType(kType));
    }
    void Browse(int event, const std::string& name, int interface, int protocol)
    {
        ASSERT_TRUE(OnEngine([&] {
            m_fake->Browse(kType, event, name, interface, protocol);
            return true;
        }));
    }
    int RunningResolvers()
    {
        int count = -1;
        OnEngine([&] {
            count = int(m_fake->resolvers.size());
            return true;
        });
        return count;
    }
    bool Answer(const std::string& name, int interface, int protocol, const mdns::Address* address,
                std::uint16_t port = 0, const std::vector<std::string>& txt = {},
                const std::string& host = "host.local")
    {
        return OnEngine([&] { return m_fake->Resolved(name, interface, protocol, address, port, txt, host); });
    }
    int ResolversMade()
    {
        int made = -1;
        OnEngine([&] {
            made = m_fake->resolversMade;
            return true;
        });
        return made;
    }
    CRef<CQrnDiscoveryDevice> Device(const char* name)
    {
        CQrnDiscoveryDevice* device = nullptr;
        m_engine->FindDevice(kType, name, &device);
        return CRef<CQrnDiscoveryDevice>::Adopt(device);
    }
    CQrnDiscoveryDevice::CLocation Location(const char* name, const char* text)
    {
        CQrnDiscoveryDevice::CLocation location;
        const auto device = Device(name);
        EXPECT_TRUE(device && device->FindLocationByText(text, &location)) << name << " " << text;
        return location;
    }
};

TEST_F(BrowsersTest, OneDeviceWithALocationPerInterfaceAndProtocol)
{
    Browse(mdns::kBrowseNew, "dev", 12, 0);
    Browse(mdns::kBrowseNew, "dev", 12, 1);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"added _quarn-0E._udp dev",
                                                        "location-added _quarn-0E._udp dev 12:0",
                                                        "location-added _quarn-0E._udp dev 12:1"}));
    // Auto-resolve is on at first: each location resolves at once.
    EXPECT_EQ(RunningResolvers(), 2);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    ASSERT_TRUE(Answer("dev", 12, 0, &address, 5000, {"k=v", "a=b"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 12:0"}));
    const auto location = Location("dev", "12:0");
    EXPECT_TRUE(location.resolved);
    EXPECT_EQ(location.family, kFamilyIPv4);
    EXPECT_EQ(location.port, 5000);
    EXPECT_EQ(std::memcmp(location.address, "\xC0\x00\x02\x07", 4), 0);
    EXPECT_EQ(location.txt, "\"k=v\" \"a=b\"");

    Browse(mdns::kBrowseRemove, "dev", 12, 0);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-removed _quarn-0E._udp dev 12:0"}));
    Browse(mdns::kBrowseRemove, "dev", 12, 1);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-removed _quarn-0E._udp dev 12:1",
                                                        "removed _quarn-0E._udp dev"}));
    EXPECT_FALSE(Device("dev"));
    // Unknown devices and locations change nothing.
    Browse(mdns::kBrowseRemove, "nobody", 12, 0);
    EXPECT_TRUE(m_events.Take().empty());
}

TEST_F(BrowsersTest, WithoutAutoResolveALocationWaitsForResolve)
{
    ASSERT_TRUE(m_engine->SetAutoResolve(kType, false));
    EXPECT_FALSE(m_engine->GetAutoResolve(kType));
    Browse(mdns::kBrowseNew, "dev", 3, 0);
    Browse(mdns::kBrowseNew, "dev", 4, 1);
    EXPECT_EQ(RunningResolvers(), 0);
    EXPECT_FALSE(Location("dev", "3:0").resolved);

    // No text: one resolve per location.
    EXPECT_TRUE(m_engine->Resolve(kType, "dev", nullptr));
    EXPECT_EQ(RunningResolvers(), 2);
    // A location whose resolve runs is not resolved twice.
    EXPECT_FALSE(m_engine->Resolve(kType, "dev", "3:0"));
    EXPECT_FALSE(m_engine->Resolve(kType, "dev", nullptr));
    EXPECT_FALSE(m_engine->Resolve(kType, "dev", "9:0"));
    EXPECT_FALSE(m_engine->Resolve(kType, "nobody", nullptr));
}

TEST_F(BrowsersTest, AResultForARemovedLocationIsStillReportedAndFreesTheKey)
{
    Browse(mdns::kBrowseNew, "dev", 5, 0);
    Browse(mdns::kBrowseNew, "dev", 5, 1);
    Browse(mdns::kBrowseRemove, "dev", 5, 0);
    m_events.Take();
    const mdns::Address address = Ipv4(192, 0, 2, 9);
    ASSERT_TRUE(Answer("dev", 5, 0, &address, 1));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 5:0"}));

    // The location comes back: its resolve starts again.
    Browse(mdns::kBrowseNew, "dev", 5, 0);
    EXPECT_EQ(RunningResolvers(), 2);
    ASSERT_TRUE(Answer("dev", 5, 0, &address, 2));
    EXPECT_TRUE(Location("dev", "5:0").resolved);
    EXPECT_EQ(Location("dev", "5:0").port, 2);
}

TEST_F(BrowsersTest, AFailedResolveClearsWhatTheLocationHad)
{
    ASSERT_TRUE(m_engine->SetAutoResolve(kType, false));
    Browse(mdns::kBrowseNew, "dev", 2, 0);
    const mdns::Address address = Ipv4(192, 0, 2, 1);
    ASSERT_TRUE(m_engine->Resolve(kType, "dev", "2:0"));
    ASSERT_TRUE(Answer("dev", 2, 0, &address, 80, {"x=1"}, "first.local"));
    // The follower's first answer: the host it follows.
    ASSERT_TRUE(Answer("dev", 2, 0, &address, 80, {"x=1"}, "first.local"));
    ASSERT_TRUE(Location("dev", "2:0").resolved);

    // Another host: the location is resolved anew, and that resolve fails.
    ASSERT_TRUE(Answer("dev", 2, 0, &address, 80, {"x=1"}, "moved.local"));
    m_events.Take();
    ASSERT_TRUE(Answer("dev", 2, 0, nullptr));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 2:0"}));
    const auto location = Location("dev", "2:0");
    EXPECT_FALSE(location.resolved);
    EXPECT_EQ(location.port, 0);
    EXPECT_EQ(location.txt, "");
    EXPECT_EQ(std::memcmp(location.address, std::array<std::uint8_t, 16>{}.data(), 16), 0);
    EXPECT_EQ(location.family, kFamilyIPv4);
}

TEST_F(BrowsersTest, ARefusedResolverStartsNothing)
{
    ASSERT_TRUE(m_engine->SetAutoResolve(kType, false));
    Browse(mdns::kBrowseNew, "dev", 2, 0);
    OnEngine([&] {
        m_fake->refuseResolvers = true;
        return true;
    });
    EXPECT_FALSE(m_engine->Resolve(kType, "dev", "2:0"));
    OnEngine([&] {
        m_fake->refuseResolvers = false;
        return true;
    });
    EXPECT_TRUE(m_engine->Resolve(kType, "dev", "2:0"));
}

// The daemon may answer the resolve of a location heard over IPv6 with the
// host's IPv4 address: the location then reads as that IPv4 address.
TEST_F(BrowsersTest, ALocationTakesTheFamilyOfTheAddressItResolvedTo)
{
    Browse(mdns::kBrowseNew, "dev", 3, 1);
    const mdns::Address address = Ipv4(127, 0, 0, 1);
    ASSERT_TRUE(Answer("dev", 3, 1, &address, 5000));
    const auto location = Location("dev", "3:1");
    EXPECT_TRUE(location.resolved);
    EXPECT_EQ(location.family, kFamilyIPv4);
    EXPECT_EQ(std::memcmp(location.address, "\x7F\x00\x00\x01", 4), 0);
}

TEST_F(BrowsersTest, EndingABrowserRemovesEachDeviceWithoutLocationEvents)
{
    for (const char* name : {"a", "b", "c"}) {
        Browse(mdns::kBrowseNew, name, 1, 0);
        Browse(mdns::kBrowseNew, name, 1, 1);
    }
    m_events.Take();
    // One still has a resolve running when its browser ends.
    const auto kept = Device("b");
    ASSERT_TRUE(m_engine->RemoveServiceType(kType));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"removed _quarn-0E._udp a", "removed _quarn-0E._udp b",
                                                        "removed _quarn-0E._udp c"}));
    EXPECT_EQ(RunningResolvers(), 0);
    // A client's device of an ended browser still answers.
    EXPECT_EQ(kept->GetName(), "b");
    EXPECT_EQ(kept->GetLocationCount(), 2u);
    EXPECT_FALSE(kept->Resolve(nullptr));
}

TEST_F(BrowsersTest, TextsFromTheNetworkAreKeptAsValidUtf8)
{
    ASSERT_TRUE(m_engine->SetAutoResolve(kType, false));
    Browse(mdns::kBrowseNew, "bad\xFFname", 1, 0);
    const auto device = Device("bad\xEF\xBF\xBDname");
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->Resolve("1:0"));
    const mdns::Address address = Ipv4(192, 0, 2, 3);
    ASSERT_TRUE(Answer("bad\xEF\xBF\xBDname", 1, 0, &address, 7, {std::string("a=\xC3", 3), std::string("z\0y", 3)}));
    EXPECT_EQ(Location("bad\xEF\xBF\xBDname", "1:0").txt, "\"a=\xEF\xBF\xBD\" \"z\"");
}

TEST_F(BrowsersTest, TheDevicesOfABrowserInOrderOfFirstSighting)
{
    for (const char* name : {"one", "two", "three"})
        Browse(mdns::kBrowseNew, name, 1, 0);
    CQrnDiscoveryBrowser* found = nullptr;
    ASSERT_TRUE(m_engine->FindBrowser(kType, &found));
    const auto browser = CRef<CQrnDiscoveryBrowser>::Adopt(found);
    EXPECT_EQ(browser->GetDeviceCount(), 3);
    CQrnDiscoveryDevice* devices[3] = {};
    ASSERT_EQ(browser->GetDevices(devices, 2), 2u);
    EXPECT_EQ(devices[0]->GetName(), "one");
    EXPECT_EQ(devices[1]->GetName(), "two");
    EXPECT_EQ(devices[2], nullptr);
    devices[0]->Release();
    devices[1]->Release();
    EXPECT_FALSE(m_engine->FindBrowser("_other._udp", nullptr));
    EXPECT_FALSE(m_engine->FindDevice(kType, "four", nullptr));
}

// The engine waits for a quiet network before it follows: a clock the test
// moves, and a real one whose wait the engine's loop ends by itself.
class QuietBrowsersTest : public BrowsersTest {
protected:
    using Clock = std::chrono::steady_clock;
    void SetUp() override {}
    void Make(std::chrono::milliseconds quiet, bool testClock)
    {
        EngineOptions options;
        options.followAfterQuiet = quiet;
        if (testClock)
            options.followClock = [this] { return m_now.load(); };
        FakeEngineTest::Make(options);
        ASSERT_TRUE(m_engine->AddServiceType(kType));
    }
    // A new device on interface 7, resolved at once.
    void Arrive(const std::string& name, const mdns::Address& address)
    {
        Browse(mdns::kBrowseNew, name, 7, 0);
        ASSERT_TRUE(Answer(name, 7, 0, &address, 1, {"v=1"}));
    }
    // A turn of the engine after the clock moved.
    void Advance(std::chrono::milliseconds by)
    {
        m_now = m_now.load() + by;
        ASSERT_TRUE(OnEngine([] { return true; }));
    }
    std::atomic<Clock::time_point> m_now{Clock::time_point{} + std::chrono::hours(1)};
};

TEST_F(QuietBrowsersTest, ResolvedLocationsAreFollowedOnceNoNewLocationCameForAWhile)
{
    using namespace std::chrono_literals;
    Make(2s, true);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    Arrive("a", address);
    EXPECT_TRUE(Location("a", "7:0").resolved);
    EXPECT_EQ(RunningResolvers(), 0);
    Advance(1500ms);
    EXPECT_EQ(RunningResolvers(), 0);
    // A new location starts the wait again.
    Arrive("b", address);
    Advance(1000ms);
    EXPECT_EQ(RunningResolvers(), 0);
    Advance(1000ms);
    EXPECT_EQ(RunningResolvers(), 2);
    m_events.Take();
    ASSERT_TRUE(Answer("a", 7, 0, &address, 2, {"v=1"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp a 7:0"}));
}

TEST_F(QuietBrowsersTest, TheEnginesLoopWakesForTheFollowersByItself)
{
    using namespace std::chrono_literals;
    Make(50ms, false);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    Browse(mdns::kBrowseNew, "a", 7, 0);
    std::promise<void> made;
    ASSERT_TRUE(OnEngine([&] {
        m_fake->beforeResolver = [&] { made.set_value(); };
        return m_fake->Resolved("a", 7, 0, &address, 1, {"v=1"}, "host.local");
    }));
    // Nothing posted from here: only the loop's own wait ends.
    EXPECT_EQ(made.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_EQ(RunningResolvers(), 1);
}

// While any resolve waits for its first answer, the resolved locations are
// not followed yet: their resolvers go, and followers are made once the
// last first answer came. Listing a device goes before following one.
TEST_F(QuietBrowsersTest, ResolvedLocationsAreFollowedOnceNoResolveWaits)
{
    using namespace std::chrono_literals;
    Make(2s, true);
    Browse(mdns::kBrowseNew, "a", 7, 0);
    Browse(mdns::kBrowseNew, "b", 7, 0);
    Browse(mdns::kBrowseNew, "gone", 7, 0);
    const int made = ResolversMade();
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    ASSERT_TRUE(Answer("a", 7, 0, &address, 1, {"v=1"}));
    ASSERT_TRUE(Answer("gone", 7, 0, &address, 1, {"v=1"}));
    Advance(3s);
    EXPECT_EQ(RunningResolvers(), 1);
    EXPECT_TRUE(Location("a", "7:0").resolved);
    // Nothing follows "a" yet: its changed records cannot be reported.
    EXPECT_FALSE(Answer("a", 7, 0, &address, 2, {"v=2"}));
    // A resolve asked for meanwhile is answered from what the location has.
    m_events.Take();
    EXPECT_TRUE(m_engine->Resolve(kType, "a", "7:0"));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp a 7:0"}));
    EXPECT_EQ(ResolversMade(), made);
    // A location that goes while it waits is not followed.
    Browse(mdns::kBrowseRemove, "gone", 7, 0);
    m_events.Take();
    ASSERT_TRUE(Answer("b", 7, 0, &address, 1, {"v=1"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp b 7:0"}));
    Advance(0s);
    EXPECT_EQ(RunningResolvers(), 2);
    EXPECT_EQ(ResolversMade(), made + 2);
    EXPECT_FALSE(Answer("gone", 7, 0, &address, 1, {"v=1"}));
    // A follower's first answer is quiet when nothing changed; a change is heard.
    ASSERT_TRUE(Answer("a", 7, 0, &address, 1, {"v=1"}));
    EXPECT_TRUE(m_events.Take().empty());
    ASSERT_TRUE(Answer("a", 7, 0, &address, 3, {"v=3"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp a 7:0"}));
    EXPECT_EQ(Location("a", "7:0").port, 3);
}

// A resolve that never answers (the library always does, within its own
// timeout) holds following back only for a while.
TEST_F(QuietBrowsersTest, AResolveThatNeverAnswersHoldsFollowingBackForAWhile)
{
    using namespace std::chrono_literals;
    Make(2s, true);
    Browse(mdns::kBrowseNew, "a", 7, 0);
    Browse(mdns::kBrowseNew, "stuck", 7, 0);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    ASSERT_TRUE(Answer("a", 7, 0, &address, 1, {"v=1"}));
    Advance(9s);
    EXPECT_EQ(RunningResolvers(), 1);
    Advance(2s);
    EXPECT_EQ(RunningResolvers(), 2);
}

// Devices that keep coming keep the network from quieting: a location is
// followed once it has waited two minutes, those that came later wait on.
TEST_F(QuietBrowsersTest, ANetworkThatNeverQuietsHoldsFollowingBackForTwoMinutes)
{
    using namespace std::chrono_literals;
    Make(2s, true);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    Arrive("a", address);
    for (int second = 1; second < 120; ++second) {
        Advance(1s);
        const std::string name = "n" + std::to_string(second);
        Arrive(name, address);
    }
    EXPECT_EQ(RunningResolvers(), 0);
    Advance(1s);
    EXPECT_EQ(RunningResolvers(), 1);
    m_events.Take();
    ASSERT_TRUE(Answer("a", 7, 0, &address, 2, {"v=2"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp a 7:0"}));
    EXPECT_FALSE(Answer("n1", 7, 0, &address, 2, {"v=2"}));
}

// A network that only seemed quiet: followers are made a turn's worth at a
// time, a tenth of a second apart, and a new location stops them again.
TEST_F(QuietBrowsersTest, FollowersAreMadeAFewAtATimeUntilANewLocationComes)
{
    using namespace std::chrono_literals;
    Make(2s, true);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    for (int i = 0; i < 40; ++i) {
        const std::string name = "d" + std::to_string(i);
        Arrive(name, address);
    }
    Advance(2s);
    const int first = RunningResolvers();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 40);
    Advance(0s);
    EXPECT_EQ(RunningResolvers(), first);
    Advance(100ms);
    const int second = RunningResolvers();
    EXPECT_GT(second, first);
    Arrive("late", address);
    Advance(100ms);
    EXPECT_EQ(RunningResolvers(), second);
    Advance(2s);
    Advance(1s);
    EXPECT_EQ(RunningResolvers(), 41);
}

class LimitedBrowsersTest : public BrowsersTest {
protected:
    void SetUp() override
    {
        EngineOptions options;
        options.maxDevicesPerBrowser = 2;
        options.maxLocationsPerDevice = 1;
        Make(options);
        ASSERT_TRUE(m_engine->AddServiceType(kType));
    }
};

TEST_F(LimitedBrowsersTest, SightingsBeyondTheLimitsAreIgnoredWithOneWarningEach)
{
    CLogRecorder log;
    AddDiscoveryLogSink(&log);
    for (const char* name : {"a", "b", "c", "d"})
        Browse(mdns::kBrowseNew, name, 1, 0);
    Browse(mdns::kBrowseNew, "a", 1, 1);
    Browse(mdns::kBrowseNew, "a", 2, 1);
    CQrnDiscoveryBrowser* found = nullptr;
    ASSERT_TRUE(m_engine->FindBrowser(kType, &found));
    const auto browser = CRef<CQrnDiscoveryBrowser>::Adopt(found);
    EXPECT_EQ(browser->GetDeviceCount(), 2);
    EXPECT_FALSE(Device("c"));
    EXPECT_EQ(Device("a")->GetLocationCount(), 1u);
    RemoveDiscoveryLogSink(&log);
    EXPECT_EQ(log.Count(1, "Browser _quarn-0E._udp: 2 devices, the most it keeps"), 1);
    EXPECT_EQ(log.Count(1, "Browser _quarn-0E._udp: a device has 1 locations, the most it keeps"), 1);
    // The engine goes on answering.
    EXPECT_EQ(m_engine->GetBrowserCount(), 1);
    EXPECT_TRUE(Device("b"));
}

} // namespace

namespace {

TEST_F(BrowsersTest, AResolvedLocationFollowsItsChangedRecords)
{
    Browse(mdns::kBrowseNew, "dev", 7, 0);
    const mdns::Address first = Ipv4(192, 0, 2, 7);
    const mdns::Address moved = Ipv4(192, 0, 2, 8);
    ASSERT_TRUE(Answer("dev", 7, 0, &first, 5000, {"v=1"}));
    m_events.Take();
    // The resolve stays: the library reports the records again when they change.
    EXPECT_EQ(RunningResolvers(), 1);
    struct Case {
        const char* what;
        const mdns::Address* address;
        std::uint16_t port;
        std::vector<std::string> txt;
        bool heard;
    };
    const std::vector<Case> cases = {
        {"the same records", &first, 5000, {"v=1"}, false},
        {"a new port", &first, 5001, {"v=1"}, true},
        {"a new TXT", &first, 5001, {"v=2"}, true},
        {"a new host's address", &moved, 5001, {"v=2"}, true},
        {"the same again", &moved, 5001, {"v=2"}, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Answer("dev", 7, 0, c.address, c.port, c.txt)) << c.what;
        EXPECT_EQ(m_events.Take(), c.heard ? std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0"}
                                           : std::vector<std::string>{})
            << c.what;
        const auto location = Location("dev", "7:0");
        EXPECT_EQ(location.port, c.port) << c.what;
        EXPECT_EQ(location.address[3], c.address->bytes[3]) << c.what;
        EXPECT_EQ(location.txt, "\"" + c.txt.front() + "\"") << c.what;
    }
    // Records gone for now: the values stay, quietly, and following goes
    // on until they come back.
    ASSERT_TRUE(Answer("dev", 7, 0, nullptr));
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_EQ(Location("dev", "7:0").port, 5001);
    EXPECT_EQ(RunningResolvers(), 1);
    ASSERT_TRUE(Answer("dev", 7, 0, &first, 5002, {"v=3"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0"}));
    EXPECT_EQ(Location("dev", "7:0").port, 5002);
}

// A daemon too busy to answer within its resolver's timeout reports the
// records later through the same resolver: the location is resolved then,
// though nothing asks for it again.
TEST_F(BrowsersTest, AResolveThatFailedIsResolvedWhenTheRecordsCome)
{
    Browse(mdns::kBrowseNew, "gw", 4, 0);
    ASSERT_TRUE(Answer("gw", 4, 0, nullptr));
    m_events.Take();
    EXPECT_FALSE(Location("gw", "4:0").resolved);
    EXPECT_EQ(RunningResolvers(), 1);
    const int made = ResolversMade();
    const mdns::Address address = Ipv4(192, 0, 2, 4);
    ASSERT_TRUE(Answer("gw", 4, 0, &address, 6000, {"ser=4"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp gw 4:0"}));
    const auto location = Location("gw", "4:0");
    EXPECT_TRUE(location.resolved);
    EXPECT_EQ(location.port, 6000);
    EXPECT_EQ(location.txt, "\"ser=4\"");
    EXPECT_EQ(ResolversMade(), made);
    // The location goes, and its resolver with it.
    Browse(mdns::kBrowseRemove, "gw", 4, 0);
    EXPECT_EQ(RunningResolvers(), 0);
}

// An answer without TXT items is not the whole record yet: its resolver
// stays, and the TXT it reports a moment later is heard.
TEST_F(QuietBrowsersTest, AnAnswerWithoutTxtItemsStaysForTheTxt)
{
    using namespace std::chrono_literals;
    Make(2s, true);
    Browse(mdns::kBrowseNew, "dev", 7, 0);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    ASSERT_TRUE(Answer("dev", 7, 0, &address, 1, {}));
    EXPECT_EQ(RunningResolvers(), 1);
    const int made = ResolversMade();
    m_events.Take();
    ASSERT_TRUE(Answer("dev", 7, 0, &address, 1, {"k=v"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0"}));
    EXPECT_EQ(Location("dev", "7:0").txt, "\"k=v\"");
    EXPECT_EQ(ResolversMade(), made);
}

// The library's resolver keeps the first host's address when the records
// name another host: the location is resolved anew, and only the new
// resolve's answer is taken.
TEST_F(BrowsersTest, AFollowedLocationOnAnotherHostIsResolvedAnew)
{
    Browse(mdns::kBrowseNew, "dev", 7, 0);
    const mdns::Address first = Ipv4(192, 0, 2, 7);
    const mdns::Address moved = Ipv4(192, 0, 2, 8);
    ASSERT_TRUE(Answer("dev", 7, 0, &first, 5000, {"v=1"}, "first.local"));
    m_events.Take();
    const int made = ResolversMade();
    // The same host again is followed as it is.
    ASSERT_TRUE(Answer("dev", 7, 0, &first, 5001, {"v=1"}, "first.local"));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0"}));
    EXPECT_EQ(ResolversMade(), made);
    // Another host, with the first one's address still.
    ASSERT_TRUE(Answer("dev", 7, 0, &first, 5001, {"v=1"}, "moved.local"));
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_EQ(ResolversMade(), made + 1);
    EXPECT_EQ(RunningResolvers(), 1);
    EXPECT_EQ(Location("dev", "7:0").address[3], 7);
    ASSERT_TRUE(Answer("dev", 7, 0, &moved, 5001, {"v=1"}, "moved.local"));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0"}));
    EXPECT_EQ(Location("dev", "7:0").address[3], 8);
    // The new resolve's answer is followed in turn.
    EXPECT_EQ(RunningResolvers(), 1);
    ASSERT_TRUE(Answer("dev", 7, 0, &moved, 5002, {"v=1"}, "moved.local"));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0"}));
    EXPECT_EQ(Location("dev", "7:0").port, 5002);
}

// Thousands of resolved locations wait for their followers: a few are made
// a turn of the engine, all of them in the end, each once.
TEST_F(BrowsersTest, ManyWaitingLocationsAreEachFollowedOnce)
{
    constexpr int kDevices = 500;
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    int made = -1;
    ASSERT_TRUE(OnEngine([&] {
        for (int i = 0; i < kDevices; ++i)
            m_fake->Browse(kType, mdns::kBrowseNew, "d" + std::to_string(i), 7, 0);
        // Answered in one turn: none is followed before the last answer.
        for (int i = 0; i < kDevices; ++i) {
            if (!m_fake->Resolved("d" + std::to_string(i), 7, 0, &address, 1, {"v=1"}))
                return false;
        }
        made = m_fake->resolversMade;
        return m_fake->resolvers.empty();
    }));
    EXPECT_TRUE(WaitUntil([&] { return RunningResolvers() == kDevices; }));
    EXPECT_EQ(ResolversMade(), made + kDevices);
    for (int i = 0; i < kDevices; i += 97)
        EXPECT_TRUE(Answer("d" + std::to_string(i), 7, 0, &address, 1, {"v=1"})) << i;
}

TEST_F(BrowsersTest, AFollowedLocationEndsWithTheLocationAndAResolveAskedForIsAnswered)
{
    Browse(mdns::kBrowseNew, "dev", 7, 0);
    Browse(mdns::kBrowseNew, "dev", 7, 1);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    ASSERT_TRUE(Answer("dev", 7, 0, &address, 1, {"v=1"}));
    ASSERT_TRUE(Answer("dev", 7, 1, nullptr));
    EXPECT_EQ(RunningResolvers(), 2);
    m_events.Take();
    const int made = ResolversMade();
    // Resolved and followed: answered from its records at once, with no new resolver.
    EXPECT_TRUE(m_engine->Resolve(kType, "dev", "7:0"));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0"}));
    EXPECT_EQ(ResolversMade(), made);
    EXPECT_TRUE(Location("dev", "7:0").resolved);
    // Followed but unresolved: the resolve starts anew, and its answer is heard.
    EXPECT_TRUE(m_engine->Resolve(kType, "dev", "7:1"));
    EXPECT_EQ(ResolversMade(), made + 1);
    EXPECT_EQ(RunningResolvers(), 2);
    EXPECT_TRUE(m_events.Take().empty());
    ASSERT_TRUE(Answer("dev", 7, 1, &address, 1, {"v=1"}));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:1"}));
    // Every location at once: both are resolved and followed now (7:1 by a
    // follower made after its answer).
    EXPECT_EQ(ResolversMade(), made + 2);
    EXPECT_TRUE(m_engine->Resolve(kType, "dev", nullptr));
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"location-resolved _quarn-0E._udp dev 7:0",
                                                         "location-resolved _quarn-0E._udp dev 7:1"}));
    EXPECT_EQ(ResolversMade(), made + 2);
    Browse(mdns::kBrowseRemove, "dev", 7, 0);
    EXPECT_EQ(RunningResolvers(), 1);
    Browse(mdns::kBrowseRemove, "dev", 7, 1);
    EXPECT_EQ(RunningResolvers(), 0);
}

TEST_F(BrowsersTest, FlappingRecordsLeaveTheLatestValuesAndNoResolversBehind)
{
    Browse(mdns::kBrowseNew, "dev", 7, 0);
    const mdns::Address hosts[] = {Ipv4(192, 0, 2, 1), Ipv4(192, 0, 2, 2)};
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(Answer("dev", 7, 0, &hosts[i % 2], std::uint16_t(4000 + i % 2), {"h=" + std::to_string(i % 2)}));
    // Added, its location, then every answer: each one changed the records.
    EXPECT_EQ(m_events.Take().size(), 2 + 2000u);
    EXPECT_EQ(RunningResolvers(), 1);
    const auto location = Location("dev", "7:0");
    EXPECT_EQ(location.address[3], 2);
    EXPECT_EQ(location.port, 4001);
    EXPECT_EQ(location.txt, "\"h=1\"");
}

} // namespace
