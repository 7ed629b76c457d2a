#include "service/qcb/can_discovery.h"
#include "service/qcb/comms_bridge.h"
#include "tests/service/qcb/gateway_fixture.h"
#include "tests/service/qcb/support/recording_sink.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace qrntest::qcb {
namespace {

using namespace std::chrono_literals;

bool Signalled(QCB::Discovery::CCommsBridge& bridge)
{
    pollfd waiting{bridge.GetReadEvent(), POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 1;
}

Bytes ReadOnce(QCB::Discovery::CCommsBridge& bridge, std::uint32_t capacity = 1452)
{
    Bytes buffer(capacity);
    std::uint32_t count = 99999;
    qrn::CQrnDiscoveryDeviceAddress source;
    EXPECT_TRUE(bridge.ReadFrom(buffer.data(), capacity, count, source));
    buffer.resize(count);
    return buffer;
}

// A receive answer of the given whole length.
Bytes ReceiveAnswer(std::size_t total, std::uint8_t sequence)
{
    return Response(9, 1, 0, sequence, 0, Bytes(total - 14, sequence));
}

TEST(CommsBridgeTest, FramesComeOutWholeHoweverTheyArrive)
{
    const auto bridge = QCB::Discovery::CCommsBridge::Create(nullptr);
    const Bytes first = ReceiveAnswer(1034, 1);
    const Bytes second = ReceiveAnswer(1034, 2);
    ASSERT_EQ(first.size(), 1034u);
    // One frame cut in two deliveries is held back until it is whole.
    bridge->Send(first.data(), 500);
    EXPECT_FALSE(Signalled(*bridge));
    bridge->Send(first.data() + 500, std::int32_t(first.size() - 500));
    bridge->Send(second.data(), std::int32_t(second.size()));
    // Together they are more than one read holds: one frame a read, and the
    // event stays set until the last is out.
    EXPECT_TRUE(Signalled(*bridge));
    EXPECT_EQ(ReadOnce(*bridge), first);
    EXPECT_TRUE(Signalled(*bridge));
    EXPECT_EQ(ReadOnce(*bridge), second);
    EXPECT_FALSE(Signalled(*bridge));
    // Short frames share a read.
    const Bytes a = Response(0, 1, 3, 4, 0);
    const Bytes b = Response(15, 1, 3, 5, 0);
    const Bytes both = Join({a, b});
    bridge->Send(both.data(), std::int32_t(both.size()));
    EXPECT_EQ(ReadOnce(*bridge), both);
    EXPECT_EQ(bridge->DroppedFrames(), 0u);
}

TEST(CommsBridgeTest, PastItsBoundTheOldestWholeFramesGo)
{
    const auto bridge = QCB::Discovery::CCommsBridge::Create(nullptr);
    const std::size_t fit = QCB::Discovery::CCommsBridge::kMaxQueued / 1034;
    for (std::size_t i = 0; i < fit + 3; ++i) {
        const Bytes frame = ReceiveAnswer(1034, std::uint8_t(i));
        bridge->Send(frame.data(), std::int32_t(frame.size()));
    }
    EXPECT_LE(bridge->QueuedBytes(), QCB::Discovery::CCommsBridge::kMaxQueued);
    EXPECT_EQ(bridge->DroppedFrames(), 3u);
    // The first left is the fourth sent, whole.
    EXPECT_EQ(ReadOnce(*bridge), ReceiveAnswer(1034, 3));
    // Bytes that are no frame are passed over up to the next frame.
    const Bytes garbage{1, 2, 3, 0x80, 9};
    const Bytes after = Response(0, 1, 3, 4, 0);
    const Bytes mixed = Join({garbage, after});
    const auto clean = QCB::Discovery::CCommsBridge::Create(nullptr);
    clean->Send(mixed.data(), std::int32_t(mixed.size()));
    EXPECT_EQ(ReadOnce(*clean), after);
}

// The gateway as the discovery sees it, counting the requests it is handed.
class CCountingGateway : public QCB::GW::IGateway {
public:
    explicit CCountingGateway(QCB::GW::IGateway& real) : m_real(real) {}
    void Release() override {}
    void Send(const std::shared_ptr<QCB::GW::IConnection>& from, const std::uint8_t* data,
              std::uint32_t length) override
    {
        {
            std::lock_guard hold(m_lock);
            ++sends;
        }
        m_sent.notify_all();
        m_real.Send(from, data, length);
    }
    bool WaitSends(int count)
    {
        std::unique_lock hold(m_lock);
        return m_sent.wait_for(hold, 20s, [&] { return sends.load() >= count; });
    }
    bool IsFailed() override { return m_real.IsFailed(); }
    void AddService(std::shared_ptr<QCB::GW::IService> service) override { m_real.AddService(std::move(service)); }
    QCB::GW::GatewayCounters Counters() override { return m_real.Counters(); }
    std::atomic<int> sends{0};

private:
    QCB::GW::IGateway& m_real;
    std::mutex m_lock;
    std::condition_variable m_sent;
};

// The sink and the counting gateway outlive the gateway, which ends the
// discovery in TearDown.
class TakeOverTest : public GatewayTest {
protected:
    CRecordingSink sink;
    std::atomic<std::uint32_t> tick{1000};
    std::unique_ptr<CCountingGateway> counted;
};

TEST_F(TakeOverTest, ARefusedDiscoveryRestsKeepsClosedAndLetsItsDevicesExpire)
{
    usb.With(device, [](CQcbDevice& side) { return side.Logger().AddCanDevice(AnnouncingCanDevice(0x0E, 1234)); });
    counted = std::make_unique<CCountingGateway>(*gateway);
    CCountingGateway& counting = *counted;
    QCB::Discovery::DiscoverySettings settings;
    settings.tickCount = [&] { return tick.load(); };
    gateway->AddService(QCB::Discovery::CDiscovery::Create(&counting, 5000, 0, 1, "QCB", &sink, settings));
    ASSERT_TRUE(sink.WaitFor("add 0E:1234 #1 v1 0x280 0x200"));

    const auto peer = Party(7);
    const int handle = OpenFor(peer, 1, 0xFF);
    ASSERT_GE(handle, 0);
    const int from = counting.sends.load();
    const auto start = std::chrono::steady_clock::now();
    // A refused cycle is a receive with its tries, six requests at most:
    // nineteen take at least four cycles, the first perhaps cut short, and
    // a second's rest after each.
    ASSERT_TRUE(counting.WaitSends(from + 19));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);

    // The peer keeps its handle.
    const std::size_t peerFrames = peer->Frames().size();
    Send(peer, ShortRequest(15, 1, std::uint8_t(handle), 99));
    ASSERT_TRUE(peer->WaitFrames(peerFrames + 1));
    EXPECT_EQ(peer->LastStatus(), 0);

    tick += 60100;
    ASSERT_TRUE(sink.WaitFor("remove 0E:1234 #1", 0, 20s));
    const std::size_t opens = usb.With(device, [](CQcbDevice& side) {
        std::size_t count = 0;
        for (const Bytes& frame : side.frames)
            count += (frame[4] & 0x0F) == 0 ? 1 : 0;
        return count;
    });
    EXPECT_EQ(opens, 2u);
}

} // namespace
} // namespace qrntest::qcb
