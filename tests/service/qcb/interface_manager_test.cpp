/*
 * Drives the interface manager over a fake USB bus and checks which gateways it makes, under which
 * numbers and when it lets them go. The fixture's tests swap in a set-up that hangs a logging
 * service on each gateway, so the order of "made" and "released" lines is the evidence; the others
 * leave that setting alone and look at the sink or the returned manager. Set-ups run on a thread
 * other than the test's, so a test waits for a line count before its next step, and stops the
 * manager first when it compares releases made at shutdown.
 */
#include "service/qcb/interface_manager.h"
#include "service/qcb/usb_hotplug.h"
#include "tests/service/qcb/support/fake_usb.h"
#include "tests/service/qcb/support/recording_sink.h"
#include "tests/simlogger/sim_logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace qrntest::qcb {
namespace {

using namespace std::chrono_literals;

// What the manager's set-ups did, with a service on each gateway that notes
// when the gateway lets it go.
class CSetUpLog {
public:
    struct Made {
        std::int32_t number;
        std::string description;
    };

    // SetUp hands the gateway the only shared pointer to this service, so the destructor runs, and
    // logs, when the gateway drops it. The log is held by reference and has to outlive every
    // gateway.
    class CNoted : public QCB::GW::IService {
    public:
        CNoted(CSetUpLog& log, std::int32_t number) : m_log(log), m_number(number) {}
        ~CNoted() override { m_log.Note("released " + std::to_string(m_number)); }

    private:
        CSetUpLog& m_log;
        const std::int32_t m_number;
    };

    // The inner block limits the lock to the two gates. It must be free again before Note, which
    // takes the same non-recursive mutex.
    void SetUp(QCB::GW::IGateway& gateway, const QCB::Manager::InterfaceSetup& setup)
    {
        {
            std::unique_lock hold(m_lock);
            // Throws before a service is added or a line logged, so a failed set-up leaves no
            // trace in the log. With throwsLeft at 1 the first call fails and the second goes
            // through.
            if (throwsLeft > 0) {
                --throwsLeft;
                throw std::runtime_error("no thread");
            }
            if (holdSetUps) {
                // Counts set-ups that reached the gate and never goes down, so WaitHeld(1) stays
                // true even after Let.
                ++held;
                m_changed.notify_all();
                m_changed.wait(hold, [this] { return !holdSetUps; });
            }
        }
        // Added before the "made" line is written, so a test that has seen that line knows the
        // matching release will be logged too.
        gateway.AddService(std::make_shared<CNoted>(*this, setup.interfaceNumber));
        Note("made " + std::to_string(setup.interfaceNumber) + " " + setup.description);
    }

    void Note(const std::string& line)
    {
        {
            std::lock_guard hold(m_lock);
            lines.push_back(line);
        }
        m_changed.notify_all();
    }
    // The count is the total since the log began, not the number of new lines. A manager that
    // never gets there yields false after 10 s instead of hanging the test.
    bool WaitLines(std::size_t count)
    {
        std::unique_lock hold(m_lock);
        return m_changed.wait_for(hold, 10s, [&] { return lines.size() >= count; });
    }
    bool WaitHeld(int count)
    {
        std::unique_lock hold(m_lock);
        return m_changed.wait_for(hold, 10s, [&] { return held >= count; });
    }
    void Let()
    {
        {
            // Changed under the lock, so a set-up that has just tested the flag and is about to
            // sleep cannot miss the wake-up.
            std::lock_guard hold(m_lock);
            holdSetUps = false;
        }
        m_changed.notify_all();
    }
    std::vector<std::string> Lines()
    {
        // Copies under the lock, so the caller compares a snapshot while the manager's thread may
        // still be adding lines.
        std::lock_guard hold(m_lock);
        return lines;
    }

    // The tests set throwsLeft and holdSetUps without the lock, which is sound only before Start,
    // while no set-up can be running.
    int throwsLeft = 0;
    bool holdSetUps = false;
    int held = 0;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> lines;
};

class InterfaceManagerTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves the test body with the manager still running. It has to be released
    // here, before the sink, the log and the fake bus it uses are destroyed.
    void TearDown() override { Stop(); }

    void Start()
    {
        QCB::Manager::ManagerSettings settings;
        settings.period = 10ms;
        settings.setUp = [this](QCB::GW::IGateway& gateway, const QCB::Manager::InterfaceSetup& setup) {
            log.SetUp(gateway, setup);
        };
        manager = QCB::Manager::CreateInterfaceManager(&sink, 0, settings);
        ASSERT_NE(manager, nullptr);
    }
    void Stop()
    {
        // The pointer is cleared as it is released, so TearDown after a test's own Stop does
        // nothing.
        if (manager)
            std::exchange(manager, nullptr)->Release();
    }
    std::shared_ptr<FakeUsbDevice> Attach(std::uint8_t port, const std::string& description, bool held = false)
    {
        FakeUsbDevice device;
        device.ports = {port};
        device.description = description;
        device.heldElsewhere = held;
        return usb.Attach(std::move(device));
    }

    CFakeUsb usb;
    CRecordingSink sink;
    CSetUpLog log;
    QCB::Manager::IManager* manager = nullptr;
};

TEST_F(InterfaceManagerTest, NumbersInterfacesInListOrderAndSkipsOnesHeldElsewhere)
{
    Attach(1, "first");
    const auto held = Attach(2, "held", true);
    Attach(3, "third");
    Start();
    // Two lines, not three, are awaited, because the held interface gets no set-up.
    ASSERT_TRUE(log.WaitLines(2));
    Stop();
    // The held one is never opened, so it takes no number; the last made goes first.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"made 1 first", "made 2 third", "released 2", "released 1"}));
    EXPECT_FALSE(held->claimed);
}

TEST_F(InterfaceManagerTest, AReplugKeepsItsNumberAndAnotherPortGetsTheNext)
{
    auto device = Attach(1, "qcb");
    Start();
    ASSERT_TRUE(log.WaitLines(1));
    // Each step waits for its log line before the next; otherwise an unplug and replug could pass
    // between two looks at the bus and leave nothing to see.
    usb.Unplug(device);
    // Its gateway is dropped, then the same port comes back.
    ASSERT_TRUE(log.WaitLines(2));
    device = usb.Replug(device);
    ASSERT_TRUE(log.WaitLines(3));
    usb.Unplug(device);
    ASSERT_TRUE(log.WaitLines(4));
    usb.Detach(device);
    // Number 1 is free by now, yet port 4 gets 2: a number stays with its port even after the
    // device is gone.
    Attach(4, "qcb");
    ASSERT_TRUE(log.WaitLines(5));
    Stop();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"made 1 qcb", "released 1", "made 1 qcb", "released 1",
                                                     "made 2 qcb", "released 2"}));
}

// An idle gateway reads nothing that would fail it: udev's word that its
// interface went, and the list without it, let it go.
TEST_F(InterfaceManagerTest, AnInterfaceUnpluggedWhileIdleTakesItsGatewayWithIt)
{
    auto device = Attach(1, "qcb");
    Start();
    ASSERT_TRUE(log.WaitLines(1));
    // Nothing is asked of it: it has not read the link at all.
    EXPECT_EQ(usb.Reads(), 0);
    usb.Unplug(device);
    ASSERT_TRUE(log.WaitLines(2));
    device = usb.Replug(device);
    ASSERT_TRUE(log.WaitLines(3));
    Stop();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"made 1 qcb", "released 1", "made 1 qcb", "released 1"}));
}

TEST_F(InterfaceManagerTest, ListsOnceThenOnlyWhenAnInterfaceComesOrGoes)
{
    // True once ten periods go by without a listing, which a manager that
    // lists on every pass never lets happen.
    const auto settles = [this] {
        // Each try waits up to 100 ms, ten of the 10 ms periods, for one listing more than already
        // seen. Up to five tries leave room for listings still due from the last event.
        for (int tries = 0; tries < 5; ++tries) {
            int seen = 0;
            {
                std::lock_guard hold(usb.lock);
                seen = usb.listings;
            }
            if (!usb.WaitListings(seen + 1, 100ms))
                return true;
        }
        return false;
    };
    Start();
    ASSERT_TRUE(usb.WaitListings(1, 10s));
    EXPECT_TRUE(settles()) << "nothing plugged";
    auto device = Attach(1, "qcb");
    ASSERT_TRUE(log.WaitLines(1));
    usb.Unplug(device);
    ASSERT_TRUE(log.WaitLines(2));
    EXPECT_TRUE(settles()) << "unplugged";
    device = usb.Replug(device);
    ASSERT_TRUE(log.WaitLines(3));
    Stop();
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"made 1 qcb", "released 1", "made 1 qcb", "released 1"}));
}

TEST_F(InterfaceManagerTest, OneHeldElsewhereIsTakenOnceLetGoWithoutAnEvent)
{
    const auto held = Attach(1, "qcb", true);
    Start();
    // The second listing comes with no event in between, so a held interface keeps the manager
    // looking.
    ASSERT_TRUE(usb.WaitListings(2, 10s));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    {
        std::lock_guard hold(usb.lock);
        // Only the flag changes and nobody is notified, so a repeated listing is the only way to
        // find out.
        held->heldElsewhere = false;
    }
    ASSERT_TRUE(log.WaitLines(1));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"made 1 qcb"});
}

TEST_F(InterfaceManagerTest, WithoutWordFromUdevItListsOnEveryPass)
{
    USB::Hotplug::SetMonitorFactory([]() -> std::unique_ptr<USB::Hotplug::IMonitor> { return nullptr; });
    Start();
    ASSERT_TRUE(usb.WaitListings(3, 10s));
    {
        // Plugged in with no one told.
        std::lock_guard hold(usb.lock);
        FakeUsbDevice device;
        device.description = "quiet";
        usb.devices.push_back(std::make_shared<FakeUsbDevice>(std::move(device)));
    }
    ASSERT_TRUE(log.WaitLines(1));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"made 1 quiet"});
}

TEST_F(InterfaceManagerTest, ASetUpThatThrowsIsUndoneAndTriedAgainOnTheNextPass)
{
    const auto device = Attach(1, "qcb");
    log.throwsLeft = 1;
    Start();
    // The line comes from the second try, and its number 1 shows that the failed one used none up.
    ASSERT_TRUE(log.WaitLines(1));
    Stop();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"made 1 qcb", "released 1"}));
    EXPECT_FALSE(device->claimed);
}

TEST_F(InterfaceManagerTest, ReleaseDuringAPassLetsItFinishThenReleasesTheLastMadeFirst)
{
    Attach(1, "a");
    Attach(2, "b");
    log.holdSetUps = true;
    Start();
    ASSERT_TRUE(log.WaitHeld(1));
    // Release waits for the pass, and the pass waits for Let, so stopping on this thread would
    // never reach Let. Whether the release begins before or after Let, the expected lines are the
    // same.
    std::thread releasing([this] { Stop(); });
    // The pass goes on with the second interface before the release ends.
    log.Let();
    releasing.join();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"made 1 a", "made 2 b", "released 2", "released 1"}));
}

TEST(InterfaceManagerLibraryTest, WithoutTheLibraryNoManagerIsMade)
{
    CFakeUsb usb;
    usb.missingLibraries.insert(USB::FTDI::kFtdiLibrary);
    usb.Attach();
    CRecordingSink sink;
    EXPECT_EQ(QCB::Manager::CreateInterfaceManager(&sink, 0), nullptr);
    EXPECT_EQ(sink.Count(), 0u);
    // No context either: creation gives up before USB is opened.
    EXPECT_EQ(usb.contexts, 0);
}

TEST(InterfaceManagerLibraryTest, InstalledItIsWhatTheEngineMakes)
{
    CFakeUsb usb;
    CRecordingSink sink;
    QCB::Manager::InstallInterfaceManager();
    QCB::Manager::IManager* manager = QCB::Manager::CreateManager(&sink, 9);
    // Reset before the assertion that may leave the test, so the installed function does not carry
    // over into later tests.
    QCB::Manager::SetCreateManagerFunction(nullptr);
    ASSERT_NE(manager, nullptr);
    manager->Release();
}

} // namespace
} // namespace qrntest::qcb

namespace qrntest::qcb {
namespace {

TEST(InterfaceManagerServicesTest, AFailedGatewayIsReplacedUnderItsNumberAfterItsRecordsAreRemoved)
{
    CFakeUsb usb;
    auto device = usb.Attach();
    const auto announce = [&] {
        usb.With(device, [](CQcbDevice& side) { return side.Logger().AddCanDevice(AnnouncingCanDevice(0x0E, 1234)); });
    };
    announce();
    CRecordingSink sink;
    QCB::Manager::ManagerSettings settings;
    settings.period = 10ms;
    QCB::Manager::IManager* manager = QCB::Manager::CreateInterfaceManager(&sink, 7, settings);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(sink.WaitFor("add 0E:1234 #1 v1 0x280 0x200"));
    // The interface sends what is no frame: the gateway fails, and the
    // interface is still there.
    usb.With(device, [](CQcbDevice& side) { side.Inject({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}); });
    usb.Notify();
    // The first gateway's line already matches, so the second appearance is what proves the
    // replacement.
    EXPECT_TRUE(sink.WaitFor("add 0E:1234 #1 v1 0x280 0x200", 2));
    manager->Release();
    std::vector<std::string> lines = sink.Lines();
    // Four lines for each of the two gateways: gateway and device added, then gateway and device
    // removed.
    ASSERT_EQ(lines.size(), 8u);
    // The port differs from run to run.
    for (std::string& line : lines)
        line = line.substr(0, line.find(" port="));
    EXPECT_EQ(lines, (std::vector<std::string>{"gateway 1 QCB USB-CAN", "add 0E:1234 #1 v1 0x280 0x200",
                                               "remove gateway 1", "remove 0E:1234 #1", "gateway 1 QCB USB-CAN",
                                               "add 0E:1234 #1 v1 0x280 0x200", "remove gateway 1",
                                               "remove 0E:1234 #1"}));
    EXPECT_EQ(sink.Open(), 0);
}

} // namespace
} // namespace qrntest::qcb
