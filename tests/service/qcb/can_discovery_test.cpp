#include "service/gw/crc.h"
#include "service/qcb/can_discovery.h"
#include "tests/service/qcb/support/fake_usb.h"
#include "tests/service/qcb/support/recording_sink.h"
#include "tests/simlogger/sim_peripherals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace qrntest::qcb {
namespace {

using namespace std::chrono_literals;

simlogger::SimCanDevice Announcing(std::uint8_t type, std::uint16_t serial, std::uint8_t commsVersion,
                                   std::uint16_t requestId, std::uint16_t responseId)
{
    simlogger::SimCanDevice device = AnnouncingCanDevice(type, serial);
    device.commsVersion = commsVersion;
    device.requestId = requestId;
    device.responseId = responseId;
    return device;
}

// One interface with a gateway and its CAN-side discovery, reporting to a
// recording sink, on a tick count the test moves.
class CanDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = usb.Attach();
        ASSERT_TRUE(USB::FTDI::Load());
        USB::FTDI::IHandle* handle = USB::FTDI::Open(0x01010000);
        ASSERT_NE(handle, nullptr);
        gateway = QCB::GW::CreateGateway(handle);
    }
    void TearDown() override { gateway.reset(); }

    void StartDiscovery(std::uint8_t bitrate = 0, std::int32_t number = 1)
    {
        QCB::Discovery::DiscoverySettings settings;
        settings.tickCount = [this] { return tick.load(); };
        settings.refusedPause = refusedPause;
        settings.drainedPause = drainedPause;
        gateway->AddService(
            QCB::Discovery::CDiscovery::Create(gateway.get(), 5000, bitrate, number, "QCB", &sink, settings));
    }
    int AddDevice(const simlogger::SimCanDevice& can)
    {
        return usb.With(device, [&](CQcbDevice& side) { return side.Logger().AddCanDevice(can); });
    }
    void SetAnnouncing(int index, bool on)
    {
        usb.With(device, [&](CQcbDevice& side) { side.Logger().CanDevice(index).announces = on; });
    }
    // True once the device side has had that many more requests.
    bool WaitRequests(std::size_t more)
    {
        const std::size_t from = usb.With(device, [](CQcbDevice& side) { return side.frames.size(); });
        std::unique_lock hold(usb.lock);
        return device->changed->wait_for(hold, 10s, [&] { return device->side->frames.size() >= from + more; });
    }
    void Queue(std::uint32_t idWord, const Bytes& data)
    {
        usb.With(device, [&](CQcbDevice& side) { side.Logger().QueueCanMessage(0, idWord, data); });
    }
    // True once the device side has had more than that many receive requests.
    bool WaitReceivesPast(std::size_t count, std::chrono::milliseconds bound)
    {
        const auto receives = [this] {
            return std::count_if(device->side->frames.begin(), device->side->frames.end(),
                                 [](const Bytes& frame) { return frame.size() > 4 && (frame[4] & 0x0F) == 9; });
        };
        std::unique_lock hold(usb.lock);
        return device->changed->wait_for(hold, bound, [&] { return std::size_t(receives()) > count; });
    }

    CFakeUsb usb;
    std::shared_ptr<FakeUsbDevice> device;
    std::shared_ptr<QCB::GW::IGateway> gateway;
    CRecordingSink sink;
    std::atomic<std::uint32_t> tick{1000};
    std::chrono::milliseconds refusedPause{1000};
    // Short, so that the cases that wait for cycles take few seconds.
    std::chrono::milliseconds drainedPause{10};
};

TEST_F(CanDiscoveryTest, ANewDeviceIsAddedOnceAndAChangedBaseIsAnUpdate)
{
    const int logger = AddDevice(Announcing(0x0E, 1234, 1, 0x340, 0x210));
    StartDiscovery(9);
    ASSERT_TRUE(sink.WaitFor("add 0E:1234 #1 v1 0x340 0x210")) << ::testing::PrintToString(sink.Lines());
    // Heard again and again within the minute: nothing more to report.
    const std::size_t seen = sink.Count();
    usb.With(device, [&](CQcbDevice& side) { side.Logger().CanDevice(logger).requestId = 0x350; });
    ASSERT_TRUE(sink.WaitFor("update 0E:1234 #1 v1 0x350 0x210", seen));
    gateway.reset();
    EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"gateway 1 QCB port=5000 kbaud=1000",
                                                      "add 0E:1234 #1 v1 0x340 0x210",
                                                      "update 0E:1234 #1 v1 0x350 0x210", "remove gateway 1",
                                                      "remove 0E:1234 #1"}));
    EXPECT_EQ(sink.Open(), 0);
}

// An interface answers a receive at once with what it holds: a cycle that
// brought fewer records than it had room for emptied it, and the next waits
// for the rest to end, or for the end.
TEST_F(CanDiscoveryTest, AfterACycleThatEmptiedTheInterfaceItRestsAndTheEndCutsTheRestShort)
{
    AddDevice(Announcing(0x0E, 1234, 1, 0x340, 0x210));
    // Seventy more than one cycle takes: the second cycle follows the first at once.
    for (std::uint16_t serial = 1; serial <= 70; ++serial) {
        const Bytes data = simlogger::AnnouncementData(Announcing(0x0C, serial, 1, 0x100, 0x110));
        Queue(simlogger::AnnouncementIdWord(data), data);
    }
    drainedPause = std::chrono::hours(1);
    StartDiscovery();
    ASSERT_TRUE(sink.WaitFor("add 0C:70 #1 v1 0x100 0x110"));
    ASSERT_TRUE(sink.WaitFor("add 0E:1234 #1 v1 0x340 0x210"));
    EXPECT_FALSE(WaitReceivesPast(2, 300ms)) << "a third cycle without a rest";
    // Within the hour: the end cut it short, and took the devices back.
    gateway.reset();
    EXPECT_EQ(sink.Lines().back(), "remove 0E:1234 #1");
}

TEST_F(CanDiscoveryTest, LayoutsAndMessagesThatAreNoAnnouncement)
{
    const Bytes good = simlogger::AnnouncementData(Announcing(0x0C, 7, 1, 0x100, 0x110));
    Bytes eight = good;
    eight.push_back(0);
    Queue(simlogger::AnnouncementIdWord(good), eight);
    Queue(simlogger::AnnouncementIdWord(good) ^ 1, good);
    // Type 5 with byte 4 at 1 is the second layout; at 2 it is the first.
    AddDevice(Announcing(5, 77, 1, 0x340, 0x210));
    AddDevice(Announcing(5, 78, 3, 0x20, 0x30));
    StartDiscovery();
    ASSERT_TRUE(sink.WaitFor("add 05:78 #1 v3 0x20 0x30"));
    ASSERT_TRUE(sink.WaitFor("add 05:77 #1 v1 0x340 0x210"));
    for (const std::string& line : sink.Lines())
        EXPECT_EQ(line.find("0C:7"), std::string::npos) << line;
}

TEST_F(CanDiscoveryTest, ASilentDeviceExpiresAfterAMinuteAndIsAddedWhenHeardAgain)
{
    const int logger = AddDevice(Announcing(0x0E, 1234, 1, 0x340, 0x210));
    StartDiscovery(4);
    ASSERT_TRUE(sink.WaitFor("add 0E:1234 #1 v1 0x340 0x210"));
    SetAnnouncing(logger, false);
    // Answers on their way may still carry it.
    ASSERT_TRUE(WaitRequests(6));
    std::size_t seen = sink.Count();
    tick += 60100;
    ASSERT_TRUE(sink.WaitFor("remove 0E:1234 #1", seen));
    seen = sink.Count();
    SetAnnouncing(logger, true);
    ASSERT_TRUE(sink.WaitFor("add 0E:1234 #1 v1 0x340 0x210", seen));
    EXPECT_EQ(sink.Lines().front(), "gateway 1 QCB port=5000 kbaud=66");
}

TEST_F(CanDiscoveryTest, AFailedOpenReportsTheGatewayAndTakesItBackAtOnce)
{
    usb.With(device, [](CQcbDevice& side) { side.Logger().SetSilent(true); });
    StartDiscovery(0, 3);
    ASSERT_TRUE(sink.WaitFor("remove gateway 3", 0, 60s));
    gateway.reset();
    EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"gateway 3 QCB port=5000 kbaud=1000", "remove gateway 3"}));
}

TEST_F(CanDiscoveryTest, ReleasingTheGatewayRemovesItsRecordThenTheDevicesInOrderOfSighting)
{
    AddDevice(Announcing(0x0E, 1, 1, 0x340, 0x210));
    StartDiscovery(0, 2);
    ASSERT_TRUE(sink.WaitFor("add 0E:1 #2 v1 0x340 0x210"));
    AddDevice(Announcing(0x0E, 2, 1, 0x360, 0x230));
    ASSERT_TRUE(sink.WaitFor("add 0E:2 #2 v1 0x360 0x230"));
    const std::size_t before = sink.Count();
    gateway.reset();
    EXPECT_EQ(sink.LinesFrom(before),
              (std::vector<std::string>{"remove gateway 2", "remove 0E:1 #2", "remove 0E:2 #2"}));
    EXPECT_EQ(sink.BadRemovals(), 0);
}

} // namespace
} // namespace qrntest::qcb
