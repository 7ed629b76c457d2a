// The UDP side in process, on loopback: peers by their whole address, one
// datagram per frame back, the refused sources and their log lines, and the
// side's own end.
#include "service/gw/rqv_protocol.h"
#include "service/qcb/udp_side.h"
#include "tests/service/gw/udp_client_transport.h"
#include "tests/service/gw/udp_test_peer.h"
#include "tests/service/qcb/gateway_fixture.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace qrntest::qcb;
using namespace QCB::UDP;
using qrntest::UdpClientTransport;
using qrntest::UdpPeer;
using qrntest::WaitUntil;

constexpr std::uint8_t kVersion = 15;

class UdpSideTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        MakeSide();
    }
    void MakeSide()
    {
        UdpSettings settings;
        settings.log = [this](const std::string& line) {
            std::lock_guard hold(lock);
            lines.push_back(line);
        };
        side = CUDP::Create(gateway.get(), 23, settings);
        ASSERT_NE(side->GetPort(), 0);
        gateway->AddService(side);
    }
    void TearDown() override
    {
        side.reset();
        GatewayTest::TearDown();
    }

    // The frame's handle and status, from a datagram that must hold one.
    static int HandleOf(const Bytes& datagram) { return datagram.size() >= 8 ? datagram[5] : -1; }

    int OpenFrom(UdpPeer& peer, std::uint8_t bus = 1)
    {
        peer.SendTo(side->GetPort(), OpenRequest(bus, sequence++));
        const Bytes answer = peer.Receive();
        return answer.size() >= 8 && answer[7] == 0 ? answer[5] : -1;
    }

    std::shared_ptr<CUDP> side;
    std::mutex lock;
    std::vector<std::string> lines;
};

TEST_F(UdpSideTest, APeerIsItsAddressAndGetsOneDatagramPerFrame)
{
    UdpPeer a;
    UdpPeer other;
    ASSERT_TRUE(a.IsBound());
    ASSERT_TRUE(other.IsBound());
    const int handle = OpenFrom(a);
    ASSERT_GE(handle, 0);
    const std::uint8_t h = std::uint8_t(handle);

    // Another datagram from the same address and port: the same owner.
    ASSERT_TRUE(a.SendTo(side->GetPort(), Join({ShortRequest(kVersion, 1, h, 20), ShortRequest(kVersion, 1, h, 21)})));
    const Bytes first = a.Receive();
    const Bytes second = a.Receive();
    ASSERT_EQ(first.size(), 12u) << "one datagram per frame";
    ASSERT_EQ(second.size(), 12u);
    EXPECT_EQ(first[6], 20);
    EXPECT_EQ(second[6], 21);
    EXPECT_EQ(first[7], 0);

    // The same host from another port is another party.
    ASSERT_TRUE(other.SendTo(side->GetPort(), ShortRequest(kVersion, 1, h, 22)));
    const Bytes refused = other.Receive();
    ASSERT_EQ(refused.size(), 10u);
    EXPECT_EQ(refused[7], 4);
}

TEST_F(UdpSideTest, TheMemoryModeClientReadsThroughTheBridgeFromAnInterfaceThatRefusesTheLongOpen)
{
    Bytes memory(8192);
    usb.With(device, [&](CQcbDevice& side) {
        side.refuseLongOpen = true;
        simlogger::SimCanDevice can;
        can.bus = 0;
        can.areas[0] = {0x00, 0x01};
        can.areas[1] = Bytes(64, 0);
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = std::uint8_t(i * 13 + 1);
        can.areas[8] = memory;
        side.Logger().AddCanDevice(can);
        return 0;
    });
    auto transport = std::make_shared<UdpClientTransport>(side->GetPort());
    qrn::gw::CRQVProtocol client(transport);
    ASSERT_EQ(client.Open(0x280, 0x200, 0, 1024, 1024, 2, 0, false, 0), 0);
    const auto frames = usb.With(device, [](CQcbDevice& side) { return side.frames; });
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0][3], 6) << "the 6-byte open first";
    EXPECT_EQ(frames[1][3], 5) << "then the 5-byte one";
    Bytes read(memory.size());
    std::uint32_t count = 0;
    EXPECT_EQ(client.Read(read.data(), std::uint32_t(read.size()), 8, 0, &count, nullptr), 0);
    EXPECT_EQ(count, read.size());
    EXPECT_EQ(read, memory);
    EXPECT_EQ(client.Close(), 0);
}

// The parties of the take-over test number their requests apart, so that an
// answer never matches another party's open, whose handle matches any: the
// taker's from 1, the reader's and the party inside the process's here.
using Sequences = std::pair<std::uint8_t, std::uint8_t>;
constexpr Sequences kReaderSequences{100, 199};
constexpr Sequences kOwnSequences{200, 255};

std::uint8_t NextSequence(std::uint8_t at, Sequences range)
{
    return at == range.second ? range.first : std::uint8_t(at + 1);
}

// A party inside the process, as the CAN-side discovery is: it reads on a
// handle of its own on the other bus from its own thread, so that two
// senders take answers at once; it ends with the gateway's services.
class CInProcessReader : public QCB::GW::IService {
public:
    explicit CInProcessReader(QCB::GW::IGateway* gateway) : m_gateway(gateway)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~CInProcessReader() override
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> answered{0};

private:
    // The next frame within a short bound, so that the end is seen.
    bool Next(std::size_t& seen)
    {
        for (int i = 0; i < 20 && !m_stop.load(); ++i)
            if (m_party->WaitFramesWithin(seen + 1, std::chrono::milliseconds(10)))
                return ++seen, true;
        return false;
    }
    void Run()
    {
        std::uint8_t seq = kOwnSequences.first;
        std::size_t seen = 0;
        int handle = -1;
        while (!m_stop.load()) {
            const Bytes request =
                handle < 0 ? OpenRequest(2, seq) : ShortRequest(kVersion, 2, std::uint8_t(handle), seq);
            seq = NextSequence(seq, kOwnSequences);
            m_gateway->Send(m_party, request.data(), std::uint32_t(request.size()));
            if (!Next(seen))
                continue;
            const Bytes answer = m_party->Frames()[seen - 1];
            if (answer.size() < 8 || answer[7] != 0)
                handle = -1;
            else if (handle < 0)
                handle = answer[5];
            else
                ++answered;
        }
    }

    QCB::GW::IGateway* const m_gateway;
    const std::shared_ptr<CTestConnection> m_party = std::make_shared<CTestConnection>(99);
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A peer reads on its handle while another takes its bus over again and
// again and a party inside the process reads on the other bus, and then the
// interface goes (its gateway released) in the middle of the reads: the
// peer is answered or refused and opens again, every take-over is granted,
// the end comes within its bound, and nothing answers after it. Once with
// an interface that answers at once (its senders take the answers), once
// with one that answers only after the senders' short wait (its reader
// does).
TEST_F(UdpSideTest, TakeOversAndTheEndDuringReadsEndEveryThreadWithinBounds)
{
    constexpr int kTakeOvers = 20;
    for (const auto delay : {std::chrono::microseconds(0), std::chrono::microseconds(2000)}) {
        SCOPED_TRACE(delay.count());
        // A fresh interface, gateway and side for the next case.
        if (!side)
            Restart();
        {
            std::lock_guard hold(usb.lock);
            device->answerDelay = delay;
        }
        auto inProcess = std::make_shared<CInProcessReader>(gateway.get());
        std::weak_ptr<CInProcessReader> watched = inProcess;
        gateway->AddService(std::move(inProcess));
        const std::uint16_t port = side->GetPort();
        UdpPeer reader;
        UdpPeer taker;
        ASSERT_TRUE(reader.IsBound());
        ASSERT_TRUE(taker.IsBound());
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0}, refused{0}, reopened{0};
        std::thread reads([&] {
            std::uint8_t seq = kReaderSequences.first;
            int handle = -1;
            while (!stop.load()) {
                if (handle < 0) {
                    reader.SendTo(port, OpenRequest(1, seq));
                    seq = NextSequence(seq, kReaderSequences);
                    const Bytes answer = reader.Receive(std::chrono::milliseconds(200));
                    if (answer.size() >= 8 && answer[7] == 0) {
                        handle = answer[5];
                        ++reopened;
                    }
                    continue;
                }
                reader.SendTo(port, ShortRequest(kVersion, 1, std::uint8_t(handle), seq));
                seq = NextSequence(seq, kReaderSequences);
                const Bytes answer = reader.Receive(std::chrono::milliseconds(200));
                if (answer.size() < 8)
                    continue;
                if (answer[7] == 0) {
                    ++answered;
                } else {
                    // Taken over: the handle is gone.
                    ++refused;
                    handle = -1;
                }
            }
        });
        ASSERT_TRUE(WaitUntil([&] { return answered.load() > 0; }));
        int granted = 0;
        for (int i = 0; i < kTakeOvers; ++i) {
            const int before = reopened.load();
            taker.SendTo(port, OpenRequest(1, sequence++, 0xFF));
            const Bytes answer = taker.Receive();
            if (answer.size() >= 8 && answer[7] == 0)
                ++granted;
            // The reader is back on its own handle before the next take-over.
            EXPECT_TRUE(WaitUntil([&] { return reopened.load() > before; }));
        }
        EXPECT_EQ(granted, kTakeOvers);
        EXPECT_GT(refused.load(), 0);
        EXPECT_TRUE(WaitUntil([&] {
            const auto party = watched.lock();
            return party && party->answered.load() > 0;
        })) << "the party inside the process is answered too";
        EXPECT_FALSE(gateway->IsFailed());

        // The end, while the reads go on: the side and the gateway's reader
        // end within the bound.
        auto ending = std::async(std::launch::async, [&] {
            side.reset();
            gateway.reset();
        });
        EXPECT_EQ(ending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        ending.wait();
        EXPECT_TRUE(watched.expired());
        stop = true;
        reads.join();
        ASSERT_TRUE(taker.SendTo(port, OpenRequest(1, sequence++, 0xFF)));
        EXPECT_FALSE(qrntest::WaitReadable(taker.Socket(), std::chrono::milliseconds(200)));
    }
}

TEST_F(UdpSideTest, AnEmptyDatagramTakesNothing)
{
    UdpPeer a;
    ASSERT_TRUE(a.SendTo(side->GetPort(), {}));
    const std::size_t atDevice = FramesAtDevice();
    const int handle = OpenFrom(a);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(FramesAtDevice(), atDevice + 1);
    EXPECT_EQ(side->RefusedDatagrams(), 0u);
}

TEST_F(UdpSideTest, IPv4NeverReachesThePort)
{
    UdpPeer v4(false);
    ASSERT_TRUE(v4.IsBound());
    ASSERT_TRUE(v4.SendTo(side->GetPort(), OpenRequest(1, 30)));
    UdpPeer v6;
    ASSERT_GE(OpenFrom(v6), 0);
    EXPECT_FALSE(qrntest::WaitReadable(v4.Socket(), std::chrono::milliseconds(0)));
    EXPECT_EQ(FramesAtDevice(), 1u);
}

TEST_F(UdpSideTest, ASideWhosePortCannotBeBoundIsStillMadeAndReportsPortZero)
{
    class Refused : public QCB::UDP::CSideTransport {
    public:
        bool Open() override { return false; }
    };
    UdpSettings settings;
    settings.makeTransport = [] { return std::make_unique<Refused>(); };
    const auto unbound = CUDP::Create(gateway.get(), 23, settings);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->GetPort(), 0);
}

TEST_F(UdpSideTest, ASideTakesAFreeSidePortElseOneOfTheSystems)
{
    // The test runs let the system pick; a service's sides take the range.
    ASSERT_TRUE(SystemPicksSidePorts());
    const std::string was = std::getenv(kSidePortsVariable);
    ::unsetenv(kSidePortsVariable);
    struct Restore {
        std::string value;
        ~Restore() { ::setenv(kSidePortsVariable, value.c_str(), 1); }
    } restore{was};
    // Every side port no one else holds, held here as a side would hold it.
    std::vector<std::pair<int, std::uint16_t>> held;
    for (std::uint32_t port = kFirstSidePort; port <= kLastSidePort; ++port) {
        const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        ASSERT_GE(fd, 0);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 local{};
        local.sin6_family = AF_INET6;
        local.sin6_port = htons(std::uint16_t(port));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
            held.emplace_back(fd, std::uint16_t(port));
        else
            ::close(fd);
    }
    const auto full = CUDP::Create(gateway.get(), 23);
    EXPECT_NE(full->GetPort(), 0);
    EXPECT_TRUE(full->GetPort() < kFirstSidePort || full->GetPort() > kLastSidePort) << full->GetPort();
    if (!held.empty()) {
        const auto [fd, port] = held.back();
        held.pop_back();
        ::close(fd);
        const auto freed = CUDP::Create(gateway.get(), 23);
        EXPECT_EQ(freed->GetPort(), port);
    }
    for (const auto& [fd, port] : held)
        ::close(fd);
}

// A gateway that drops the test's hold on the side while it forwards, so
// that the side ends on its own server thread.
class DroppingGateway : public QCB::GW::IGateway {
public:
    void Release() override {}
    void Send(const std::shared_ptr<QCB::GW::IConnection>&, const std::uint8_t*, std::uint32_t) override
    {
        hold.reset();
        ++sends;
    }
    bool IsFailed() override { return false; }
    void AddService(std::shared_ptr<QCB::GW::IService>) override {}
    QCB::GW::GatewayCounters Counters() override { return {}; }

    std::shared_ptr<CUDP> hold;
    std::atomic<int> sends{0};
};

TEST(UdpSideEndTest, TheSideEndsOnItsOwnServerThreadWithoutWaitingForItself)
{
    DroppingGateway gateway;
    gateway.hold = CUDP::Create(&gateway, 23);
    const std::uint16_t port = gateway.hold->GetPort();
    ASSERT_NE(port, 0);
    std::weak_ptr<CUDP> watched = gateway.hold;
    UdpPeer peer;
    ASSERT_TRUE(peer.SendTo(port, OpenRequest(1, 1)));
    EXPECT_TRUE(WaitUntil([&] { return watched.expired(); }));
    EXPECT_EQ(gateway.sends.load(), 1);
}

qrn::CQrnDiscoveryDeviceAddress Address(std::initializer_list<std::uint8_t> bytes, std::uint16_t port = 5000,
                                        std::int32_t interface = 2, std::int16_t family = 23)
{
    qrn::CQrnDiscoveryDeviceAddress address;
    address.m_family = family;
    address.m_port = port;
    address.m_interface = interface;
    std::copy(bytes.begin(), bytes.end(), address.m_addr);
    return address;
}

TEST(PeerPolicyTest, OnlyUnicastSourcesOnTheArrivingLinkAreServed)
{
    OnLinkPrefix onTwo;
    onTwo.interface = 2;
    onTwo.length = 64;
    const std::uint8_t db8[] = {0x20, 0x01, 0x0d, 0xb8};
    std::copy(std::begin(db8), std::end(db8), onTwo.bytes);
    const std::vector<OnLinkPrefix> prefixes{onTwo};
    const auto global = [](std::uint8_t third) {
        return Address({0x20, 0x01, 0x0d, 0xb8, 0, third, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    };
    struct Case {
        const char* what;
        qrn::CQrnDiscoveryDeviceAddress source;
        std::int32_t arrival;
        bool loopback;
        Refusal expected;
    };
    const Case cases[] = {
        {"link-local", Address({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 2, false, Refusal::kServed},
        {"link-local, fe80::/10", Address({0xfe, 0xbf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 2, false,
         Refusal::kServed},
        {"on-link prefix", global(0), 2, false, Refusal::kServed},
        {"another interface's prefix", global(0), 3, false, Refusal::kOffLink},
        {"routed, off the link", global(1), 2, false, Refusal::kOffLink},
        {"::1 on loopback", Address({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 1, true, Refusal::kServed},
        {"::1 elsewhere", Address({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 2, false, Refusal::kOffLink},
        {"IPv4", Address({192, 0, 2, 1}, 5000, 0, 2), 2, false, Refusal::kIpv4},
        {"IPv4-mapped", Address({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1}), 2, false, Refusal::kIpv4},
        {"multicast", Address({0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xfb}), 2, false,
         Refusal::kNotUnicast},
        {"unspecified", Address({}), 2, false, Refusal::kNotUnicast},
        {"port 0", Address({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0), 2, false, Refusal::kPortZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClassifySource(c.source, c.arrival, prefixes, c.loopback), c.expected);
    }
}

TEST(RefusalLogTest, EachSourceIsNamedOnceAndNoMoreThanTenLinesAMinute)
{
    std::vector<std::string> lines;
    CRefusalLog log([&](const std::string& line) { lines.push_back(line); });
    const auto start = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    const auto source = [](std::uint8_t n, std::uint16_t port = 4000) {
        return Address({0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, n}, port);
    };
    for (int i = 0; i < 50; ++i)
        log.Refused(source(1, std::uint16_t(4000 + i)), "not on the interface's link", start);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("2001:db8:1::1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("not on the interface's link"), std::string::npos) << lines[0];

    for (std::uint8_t n = 2; n < 40; ++n)
        log.Refused(source(n), "flood", start + std::chrono::seconds(n));
    EXPECT_EQ(lines.size(), 10u) << "the minute's ten";
    log.Refused(source(39), "flood", start + std::chrono::seconds(59));
    EXPECT_EQ(lines.size(), 10u);
    log.Refused(source(39), "flood", start + std::chrono::seconds(61));
    EXPECT_EQ(lines.size(), 11u) << "a source that found no room is named once there is";
    log.Refused(source(39), "flood", start + std::chrono::seconds(200));
    EXPECT_EQ(lines.size(), 11u);
}

} // namespace
