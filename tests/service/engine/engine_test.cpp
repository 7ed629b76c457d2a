// The engine's own rules: browser counts, QCB discovery, auto-resolve,
// posting from threads, the end of the loop, client announcements.
#include "tests/service/engine/fake_backend.h"

#include "tests/service/support/wait.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

using namespace qrn;
using namespace qrntest;

namespace {

// Two adds share one browser with a count of 2. The first remove leaves 1, the second ends the
// browser, and a third finds nothing and returns false.
TEST_F(FakeEngineTest, AddsAndRemovesCountPerServiceType)
{
    constexpr const char* kType = "_quarn-0E._udp";
    ASSERT_TRUE(m_engine->AddServiceType(kType));
    ASSERT_TRUE(m_engine->AddServiceType(kType));
    EXPECT_EQ(m_engine->GetBrowserCount(), 1);
    OnEngine([&] {
        m_fake->Browse(kType, mdns::kBrowseNew, "dev", 1, 0);
        return true;
    });
    EXPECT_TRUE(m_engine->RemoveServiceType(kType));
    // The browser stays, and keeps its devices.
    EXPECT_EQ(m_engine->GetBrowserCount(), 1);
    EXPECT_TRUE(m_engine->FindDevice(kType, "dev", nullptr));
    EXPECT_TRUE(m_engine->RemoveServiceType(kType));
    EXPECT_EQ(m_engine->GetBrowserCount(), 0);
    EXPECT_FALSE(m_engine->RemoveServiceType(kType));
    int libraryBrowsers = -1;
    OnEngine([&] {
        libraryBrowsers = int(m_fake->browsers.size());
        return true;
    });
    EXPECT_EQ(libraryBrowsers, 0);
}

TEST_F(FakeEngineTest, BrowsersInListOrderUpToTheCapacity)
{
    for (const char* type : {"_a._udp", "_b._udp", "_c._udp"})
        ASSERT_TRUE(m_engine->AddServiceType(type));
    // With room for two of the three browsers, the third slot keeps its null, which shows that the
    // capacity bounds the writes.
    CQrnDiscoveryBrowser* browsers[3] = {};
    ASSERT_EQ(m_engine->GetBrowsers(browsers, 2), 2u);
    EXPECT_EQ(browsers[0]->GetServiceType(), "_a._udp");
    EXPECT_EQ(browsers[1]->GetServiceType(), "_b._udp");
    EXPECT_EQ(browsers[2], nullptr);
    // GetBrowsers hands out a reference with each browser, which the caller has to give back.
    for (int i = 0; i < 2; ++i)
        browsers[i]->Release();
    // Exact, case-sensitive types.
    EXPECT_FALSE(m_engine->FindBrowser("_A._udp", nullptr));
}

// A type without a browser reads as auto-resolving, and a setting for it is refused. Adding the
// type afterwards must therefore start from true, not from the refused false.
TEST_F(FakeEngineTest, AutoResolveOfTypesNotBrowsed)
{
    EXPECT_TRUE(m_engine->GetAutoResolve("_none._udp"));
    EXPECT_FALSE(m_engine->SetAutoResolve("_none._udp", false));
    ASSERT_TRUE(m_engine->AddServiceType("_none._udp"));
    // Nothing was remembered for it.
    EXPECT_TRUE(m_engine->GetAutoResolve("_none._udp"));
}

// A QCB manager of the test's own, counting how often it was made and ended.
std::atomic<int> g_managersMade{0};
std::atomic<int> g_managersReleased{0};
// -1 cannot come from the 8-bit bitrate, so it means that no manager has been made since SetUp.
std::atomic<int> g_lastBitrate{-1};

class CountedManager final : public QCB::Manager::IManager {
public:
    virtual ~CountedManager() = default;
    // The manager deletes itself, so it has to come from new and must not be touched after this
    // call.
    void Release() override
    {
        ++g_managersReleased;
        delete this;
    }
};

QCB::Manager::IManager* MakeCountedManager(QCB::Manager::IDiscovery*, std::uint8_t bitrate)
{
    ++g_managersMade;
    g_lastBitrate = bitrate;
    return new CountedManager;
}

class QCBTest : public FakeEngineTest {
protected:
    // The create function is in place before the fixture's engine starts, and TearDown takes it
    // away only after the fixture has ended.
    void SetUp() override
    {
        g_managersMade = g_managersReleased = 0;
        g_lastBitrate = -1;
        QCB::Manager::SetCreateManagerFunction(&MakeCountedManager);
        FakeEngineTest::SetUp();
    }
    void TearDown() override
    {
        FakeEngineTest::TearDown();
        QCB::Manager::SetCreateManagerFunction(nullptr);
    }
};

// The count stops at zero. The disable of the first step is not owed later, since the next enable
// starts a manager at once. Two enables then need two disables: the count goes 1, 2, 1, 0, and
// only the last releases. One more disable changes nothing, and the final enable makes a second
// manager.
TEST_F(QCBTest, TheManagerRunsWhileTheEnableCountIsAboveZero)
{
    struct Step {
        bool enable;
        bool running;
        int made;
        int released;
    };
    for (const Step& step : {Step{false, false, 0, 0}, Step{true, true, 1, 0}, Step{true, true, 1, 0},
                             Step{false, true, 1, 0}, Step{false, false, 1, 1}, Step{false, false, 1, 1},
                             Step{true, true, 2, 1}}) {
        m_engine->EnableQCBDiscovery(step.enable);
        EXPECT_EQ(m_engine->IsQCBManagerRunning(), step.running);
        EXPECT_EQ(g_managersMade, step.made);
        EXPECT_EQ(g_managersReleased, step.released);
    }
    // The engine's end releases the manager it still has.
    TearDown();
    // One release came from the steps and one from the engine's end. GoogleTest calls TearDown
    // again after the body, so it has to bear running twice.
    EXPECT_EQ(g_managersReleased, 2);
}

TEST_F(QCBTest, TheBitrateChangesOnlyWhileDiscoveryIsOff)
{
    EXPECT_EQ(m_engine->GetQCBBitrate(), 0);
    EXPECT_TRUE(m_engine->SetQCBBitrate(2));
    m_engine->EnableQCBDiscovery(true);
    EXPECT_EQ(g_lastBitrate, 2);
    // While a manager runs, another bitrate is refused but the current one is accepted: 3 fails, 2
    // succeeds, and the value stays 2.
    EXPECT_FALSE(m_engine->SetQCBBitrate(3));
    EXPECT_TRUE(m_engine->SetQCBBitrate(2));
    EXPECT_EQ(m_engine->GetQCBBitrate(), 2);
    m_engine->EnableQCBDiscovery(false);
    EXPECT_TRUE(m_engine->SetQCBBitrate(3));
    EXPECT_EQ(m_engine->GetQCBBitrate(), 3);
}

TEST_F(QCBTest, WithoutAManagerDiscoveryStaysOffUntilTheNextEnable)
{
    // With no create function the enable yields no manager. Putting the function back starts
    // nothing by itself; the next enable asks again.
    QCB::Manager::SetCreateManagerFunction(nullptr);
    m_engine->EnableQCBDiscovery(true);
    EXPECT_FALSE(m_engine->IsQCBManagerRunning());
    QCB::Manager::SetCreateManagerFunction(&MakeCountedManager);
    m_engine->EnableQCBDiscovery(true);
    EXPECT_TRUE(m_engine->IsQCBManagerRunning());
}

TEST_F(FakeEngineTest, PostersOnTwoThreadsEachGetTheirOwnResult)
{
    std::atomic<bool> inside{false};
    std::atomic<int> overlaps{0};
    // PostAction returns the action's own result, so the action has run by then and may capture
    // locals by reference. One thread expects only true and the other only false, so a result
    // delivered to the wrong poster ends its loop early.
    const auto post = [&](bool result, int* runs) {
        for (int i = 0; i < 200; ++i) {
            CFunctionAction action([&](CQrnDiscovery*) {
                // exchange returns the old value: true here means that another action was still
                // between this line and the reset below.
                if (inside.exchange(true))
                    ++overlaps;
                ++*runs;
                inside = false;
                return result;
            });
            if (m_engine->PostAction(action) != result)
                return false;
        }
        return true;
    };
    int trueRuns = 0;
    int falseRuns = 0;
    bool trueResults = false;
    bool falseResults = false;
    std::thread first([&] { trueResults = post(true, &trueRuns); });
    std::thread second([&] { falseResults = post(false, &falseRuns); });
    first.join();
    second.join();
    EXPECT_TRUE(trueResults);
    EXPECT_TRUE(falseResults);
    EXPECT_EQ(trueRuns, 200);
    EXPECT_EQ(falseRuns, 200);
    EXPECT_EQ(overlaps, 0);
}

// The outer action already occupies the engine's thread. If the nested post were queued and waited
// for, the thread would wait for itself, so it has to run in place.
TEST_F(FakeEngineTest, AnActionMayPostAnother)
{
    bool inner = false;
    CFunctionAction outer([&](CQrnDiscovery* engine) {
        // The assignment both records the run and gives true as the nested action's result.
        CFunctionAction nested([&](CQrnDiscovery*) { return inner = true; });
        return engine->PostAction(nested);
    });
    EXPECT_TRUE(m_engine->PostAction(outer));
    EXPECT_TRUE(inner);
}

// The loop's wait fails from the second call on.
std::atomic<int> g_pollCalls{0};
// The counter is raised before the test, so call 1 reaches the real poll and call 2 is the first
// to fail.
int FailingPoll(pollfd* fds, unsigned count, int timeout, void*)
{
    if (++g_pollCalls > 1) {
        errno = EBADF;
        return -1;
    }
    return ::poll(fds, count, timeout);
}

TEST_F(FakeEngineTest, AfterTheLoopFailsPostersGetFalseAtOnce)
{
    // Ends the fixture's engine, because the poll function is an option given at construction and
    // a new engine has to take its place.
    TearDown();
    g_pollCalls = 0;
    EngineOptions options;
    options.pollFunction = &FailingPoll;
    options.makeBackend = [](const AvahiPoll*, mdns::IBackendListener* listener) {
        return std::make_unique<CFakeBackend>(listener);
    };
    m_engine = std::make_unique<CQrnDiscovery>(std::move(options));
    ASSERT_TRUE(m_engine->StartServer());
    // Every post wakes the loop; the wait after that fails and the loop ends.
    ASSERT_TRUE(WaitUntil([&] { return !m_engine->AddServiceType("_a._udp"); }));
    // With the loop ended nobody would run a queued action, so both ways of posting have to return
    // false instead of waiting.
    EXPECT_FALSE(m_engine->AddServiceType("_b._udp"));
    CFunctionAction action([](CQrnDiscovery*) { return true; });
    EXPECT_FALSE(m_engine->PostAction(action));
}

TEST_F(FakeEngineTest, AnnouncementsArePublishedOverIPv6AndRenamedWhenTaken)
{
    // The last argument is the network interface: -1 stands for any, 3 for that one alone. It
    // comes back as the first field of the published service.
    const std::uint32_t first = m_engine->Announce("_qt._udp", "inst", 4242, -1);
    const std::uint32_t second = m_engine->Announce("_qt._udp", "other", 1, 3);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    std::vector<std::tuple<int, int, unsigned, std::string, std::string, std::uint16_t>> services;
    OnEngine([&] {
        for (const auto* group : m_fake->groups)
            services.insert(services.end(), group->services.begin(), group->services.end());
        return true;
    });
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(services[0], std::make_tuple(-1, mdns::kProtocolIPv6, mdns::kPublishNoCookie, std::string("inst"),
                                           std::string("_qt._udp"), std::uint16_t(4242)));
    EXPECT_EQ(std::get<0>(services[1]), 3);

    // The network has the name already.
    std::string renamed;
    // The collision is reported and the name read in one action, so the group has to publish again
    // under the new name before the handler returns.
    OnEngine([&] {
        m_fake->groups[0]->handler->OnEntryGroupState(mdns::kGroupCollision);
        renamed = std::get<3>(m_fake->groups[0]->services.at(0));
        return true;
    });
    EXPECT_EQ(renamed, "inst #2");

    // The sum plus 100 is larger than both identifiers, for example 103 for 1 and 2, so it names
    // no announcement. Revoking it must leave both groups, and the next call then removes just
    // one.
    m_engine->Revoke(first + second + 100);
    m_engine->Revoke(first);
    int groups = -1;
    OnEngine([&] {
        groups = int(m_fake->groups.size());
        return true;
    });
    EXPECT_EQ(groups, 1);
    // Identifiers are never used again.
    const std::uint32_t third = m_engine->Announce("_qt._udp", "inst", 4242, -1);
    // The same service is announced as the first time, yet it gets a new identifier, so a late
    // Revoke of the old one cannot hit it.
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
}

TEST_F(FakeEngineTest, ALostRouteIsMadeAgainWithItsBrowsersResolvesAndAnnouncements)
{
    constexpr const char* kType = "_quarn-0E._udp";
    ASSERT_TRUE(m_engine->AddServiceType(kType));
    ASSERT_TRUE(m_engine->Announce("_qt._udp", "inst", 4242, -1));
    OnEngine([&] {
        m_fake->Browse(kType, mdns::kBrowseNew, "stays", 1, 0);
        m_fake->Browse(kType, mdns::kBrowseNew, "goes", 2, 0);
        return true;
    });
    // Sent as an action of its own, after the one that found both devices, so there are two
    // devices to carry over when the route is lost.
    OnEngine([&] {
        m_fake->listener->OnBackendLost();
        return true;
    });
    // The new route has the browser, the two resolves that ran, and the
    // announcement again.
    ASSERT_TRUE(WaitUntil([&] {
        bool ready = false;
        OnEngine([&] {
            // The count of 2 is the fixture's backend plus the new one. It is tested first, so the
            // sizes are read only once a second backend has been made.
            ready = m_backendsMade == 2 && m_fake->browsers.size() == 1 && m_fake->resolvers.size() == 2 &&
                    m_fake->groups.size() == 1 && m_fake->groups[0]->services.size() == 1;
            return true;
        });
        return ready;
    }));
    // Drops what was reported up to here, so the counts below cover only the new route's answer.
    m_events.Take();
    // Its first complete answer names only one of them: the other has gone.
    OnEngine([&] {
        // Naming "stays" confirms it. The all-for-now event closes the first answer, and only then
        // can the engine tell that "goes", which was not named, has left.
        m_fake->Browse(kType, mdns::kBrowseNew, "stays", 1, 0);
        m_fake->Browse(kType, mdns::kBrowseAllForNow, "", -1, -1);
        return true;
    });
    const std::vector<std::string> events = m_events.Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "removed _quarn-0E._udp goes"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "removed _quarn-0E._udp stays"), 0);
    EXPECT_TRUE(m_engine->FindDevice(kType, "stays", nullptr));
}

// Starting a resolve may wait for the mDNS daemon, which answers late when
// it is busy: the devices are found, and the resolving one read, meanwhile,
// as every bus call about a device finds and reads it.
TEST_F(FakeEngineTest, DevicesAreFoundAndReadWhileAResolveWaitsForTheDaemon)
{
    constexpr const char* kType = "_quarn-0E._udp";
    ASSERT_TRUE(m_engine->AddServiceType(kType));
    // Without this the browse below would start a resolve itself, and the explicit Resolve would
    // not be the one to enter the hook.
    ASSERT_TRUE(m_engine->SetAutoResolve(kType, false));
    // `entered` tells the test that the engine has reached the hook, and `answer` keeps it there
    // until the test lets go.
    std::promise<void> entered;
    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    OnEngine([&] {
        m_fake->Browse(kType, mdns::kBrowseNew, "dev", 1, 0);
        m_fake->beforeResolver = [&entered, answered] {
            entered.set_value();
            answered.wait();
        };
        return true;
    });
    // FindDevice returns the device with a reference, and Adopt takes that reference over without
    // adding one.
    CQrnDiscoveryDevice* held = nullptr;
    ASSERT_TRUE(m_engine->FindDevice(kType, "dev", &held));
    const auto device = CRef<CQrnDiscoveryDevice>::Adopt(held);
    // Resolve does not return while the hook waits, so it needs a thread of its own.
    std::thread asker([&] { m_engine->Resolve(kType, "dev", nullptr); });
    // Kept in a variable and checked after the join: a fatal assertion here would leave with the
    // thread still joinable, which ends the program.
    const bool waiting = entered.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    auto found = std::async(std::launch::async, [&] { return m_engine->FindDevice(kType, "dev", nullptr); });
    const bool foundMeanwhile = waiting && found.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    auto read = std::async(std::launch::async, [&] {
        std::vector<CQrnDiscoveryDevice::CLocation> locations;
        device->GetLocations(locations);
        return locations.size();
    });
    const bool readMeanwhile = waiting && read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Has to come before the join, since the asker returns only after the hook does. It also lets
    // both async calls finish if they were blocked, so their futures can be read below.
    answer.set_value();
    asker.join();
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(foundMeanwhile);
    EXPECT_TRUE(found.get());
    EXPECT_TRUE(readMeanwhile);
    EXPECT_EQ(read.get(), 1u);
    bool made = false;
    // The one resolver belongs to the explicit Resolve; neither the find nor the read started
    // another.
    OnEngine([&] {
        made = m_fake->resolversMade == 1;
        return true;
    });
    EXPECT_TRUE(made);
}

// A new client's browses, and its leaving, cost no turn of the engine's
// thread, which a large network keeps busy: a browsed type's adds and
// removes are counted at once, a new type's browser is made at once and
// started in turn. Only the remove that ends a browser waits for it.
TEST_F(FakeEngineTest, AddsAndRemovesDoNotWaitForABusyEngine)
{
    constexpr const char* kType = "_quarn-0E._udp";
    constexpr const char* kNewType = "_quarn-gw-can._udp";
    ASSERT_TRUE(m_engine->AddServiceType(kType));
    std::promise<void> entered;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    // OnEngine waits for its action, so a helper thread posts the one that holds the engine's
    // thread.
    std::thread busy([&] {
        OnEngine([&] {
            entered.set_value();
            released.wait();
            return true;
        });
    });
    const bool engineBusy = entered.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    auto counted = std::async(std::launch::async, [&] {
        // The count of the first type goes 1, 2, 3, 2, 1. It does not reach zero, so neither
        // remove is the kind that waits.
        return m_engine->AddServiceType(kType) && m_engine->AddServiceType(kType) &&
               m_engine->RemoveServiceType(kType) && m_engine->RemoveServiceType(kType) &&
               m_engine->AddServiceType(kNewType);
    });
    const bool meanwhile = engineBusy && counted.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Read before the release, so the 2 expected below includes a browser the engine has not
    // started yet.
    const int listedMeanwhile = m_engine->GetBrowserCount();
    // Frees the engine before the join and before any check, so a failed expectation cannot leave
    // a thread waiting.
    release.set_value();
    busy.join();
    EXPECT_TRUE(engineBusy);
    EXPECT_TRUE(meanwhile);
    EXPECT_TRUE(counted.get());
    EXPECT_EQ(listedMeanwhile, 2);
    // The new type's browser started before the next action ran, and finds.
    std::vector<std::string> libraryTypes;
    OnEngine([&] {
        for (const auto* browser : m_fake->browsers)
            libraryTypes.push_back(browser->type);
        m_fake->Browse(kNewType, mdns::kBrowseNew, "gw", 1, 0);
        return true;
    });
    EXPECT_EQ(libraryTypes, (std::vector<std::string>{kType, kNewType}));
    EXPECT_TRUE(m_engine->FindDevice(kNewType, "gw", nullptr));
    // Each type is down to a count of one, so these removes end the browsers, and the library has
    // none left when the next action looks.
    EXPECT_TRUE(m_engine->RemoveServiceType(kType));
    EXPECT_TRUE(m_engine->RemoveServiceType(kNewType));
    EXPECT_EQ(m_engine->GetBrowserCount(), 0);
    int libraryBrowsers = -1;
    OnEngine([&] {
        libraryBrowsers = int(m_fake->browsers.size());
        return true;
    });
    EXPECT_EQ(libraryBrowsers, 0);
}

TEST_F(FakeEngineTest, TheEngineEndRemovesEveryDeviceOnce)
{
    ASSERT_TRUE(m_engine->AddServiceType("_a._udp"));
    OnEngine([&] {
        m_fake->Browse("_a._udp", mdns::kBrowseNew, "dev", 1, 0);
        return true;
    });
    // Clears the events of the device's arrival, so the comparison covers only the engine's end.
    m_events.Take();
    m_engine.reset();
    // The whole list is compared, so a second removal or another order fails the test as well.
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"changed", "removed _a._udp dev"}));
}

} // namespace
