// The UDP transports on loopback: datagram reads, the server's bound port,
// the IPv6-only socket, its receive buffer and a flood against a slow
// reader.
#include "service/context/app_context.h"
#include "service/gw/crc.h"
#include "service/gw/udp_transport.h"
#include "tests/service/gw/thread_names.h"
#include "tests/service/gw/udp_test_peer.h"
#include "tests/service/support/wait.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

namespace {

using qrn::CQrnDiscoveryDeviceAddress;
using qrn::CUDPServerTransport;
using qrn::CUDPTransport;
using qrntest::UdpPeer;
using qrntest::WaitReadable;
using Bytes = std::vector<std::uint8_t>;

// Exactly 15 characters, the most a Linux thread name holds, so a comm entry can equal it in full.
const char kReceiveThread[] = "CUDPTransport::";

// Gives the test its socket.
class InspectedServer : public CUDPServerTransport {
public:
    using CUDPTransport::Socket;
};

// The values wrap after 255: with seed 7, byte 248 is 255 and byte 249 is 0. Pieces taken from
// different offsets therefore differ unless they lie a multiple of 256 apart.
Bytes Pattern(std::size_t length, std::uint8_t seed)
{
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

class UdpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        *server.GetAddress() = qrntest::Loopback6(0);
        ASSERT_TRUE(server.Open());
        // Open replaces the requested port 0 in the address with the bound one, so the port can be
        // read only after it.
        port = server.GetAddress()->m_port;
        ASSERT_TRUE(peer.IsBound());
    }

    // The transport receives on a thread of its own, so a datagram already sent may not be
    // readable yet. Tests wait here before they read.
    bool WaitForData() { return WaitReadable(server.GetDataEvent()); }

    InspectedServer server;
    std::uint16_t port = 0;
    UdpPeer peer;
};

TEST_F(UdpServerTest, BoundToAnEphemeralPortItReportsIt)
{
    EXPECT_NE(port, 0);
    EXPECT_EQ(server.GetAddress()->m_family, 23);
    EXPECT_EQ(server.GetAddress()->m_addr[15], 1);
    ASSERT_TRUE(peer.SendTo(port, {1, 2, 3}));
    ASSERT_TRUE(WaitForData());
}

TEST_F(UdpServerTest, ReadFromGivesTheWholeDatagramAndItsSource)
{
    std::uint8_t buffer[2048];
    // Starts at a value no read here produces, so the zero below must have been written by the
    // failing ReadFrom.
    std::uint32_t count = 99;
    CQrnDiscoveryDeviceAddress source;
    EXPECT_FALSE(server.ReadFrom(buffer, sizeof buffer, count, source));
    EXPECT_EQ(count, 0u);

    const Bytes sent = Pattern(1500, 7);
    ASSERT_TRUE(peer.SendTo(port, sent));
    ASSERT_TRUE(WaitForData());
    EXPECT_TRUE(server.ReadFrom(buffer, sizeof buffer, count, source));
    EXPECT_EQ(Bytes(buffer, buffer + count), sent);
    EXPECT_EQ(source.m_family, 23);
    EXPECT_EQ(source.m_port, peer.Port());
    EXPECT_EQ(source.m_addr[15], 1);
    EXPECT_EQ(server.BytesReceived(), 1500u);

    // A datagram longer than the room: the rest is lost with it.
    ASSERT_TRUE(peer.SendTo(port, sent));
    ASSERT_TRUE(WaitForData());
    EXPECT_TRUE(server.ReadFrom(buffer, 100, count, source));
    EXPECT_EQ(count, 100u);
    // The 1,400 bytes that did not fit are not kept for a later call; Read, in the next test, does
    // keep them.
    EXPECT_FALSE(server.ReadFrom(buffer, sizeof buffer, count, source));
}

TEST_F(UdpServerTest, ReadCarriesTheRestOfADatagramToTheNextRead)
{
    const Bytes sent = Pattern(1500, 1);
    ASSERT_TRUE(peer.SendTo(port, sent));
    ASSERT_TRUE(WaitForData());
    std::uint8_t buffer[1000];
    std::uint32_t count = 0;
    EXPECT_TRUE(server.Read(buffer, 1000, count));
    EXPECT_EQ(count, 1000u);
    EXPECT_EQ(Bytes(buffer, buffer + 1000), Bytes(sent.begin(), sent.begin() + 1000));
    // Read is true only when it fills the room it was given. Here 500 of the 1,500 bytes are left
    // for a room of 1,000, so it returns false and still delivers them: a caller must look at the
    // count and not take false for empty.
    EXPECT_FALSE(server.Read(buffer, 1000, count));
    EXPECT_EQ(count, 500u);
    EXPECT_EQ(Bytes(buffer, buffer + 500), Bytes(sent.begin() + 1000, sent.end()));
}

TEST_F(UdpServerTest, DataEventStaysSignalledWhileDatagramsWait)
{
    ASSERT_TRUE(peer.SendTo(port, {1}));
    ASSERT_TRUE(peer.SendTo(port, {2}));
    // Both queued: the first read leaves the second, and the event.
    std::uint8_t buffer[16];
    std::uint32_t count = 0;
    CQrnDiscoveryDeviceAddress source;
    ASSERT_TRUE(qrntest::WaitUntil([&] {
        // The look at the event does not wait, since WaitUntil repeats it. A room of one byte is
        // filled by the first datagram, which makes Read return true.
        return WaitReadable(server.GetDataEvent(), std::chrono::milliseconds(0))
               && server.Read(buffer, 1, count) && buffer[0] == 1;
    }));
    EXPECT_TRUE(WaitForData());
    EXPECT_TRUE(server.ReadFrom(buffer, sizeof buffer, count, source));
    EXPECT_EQ(buffer[0], 2);
    EXPECT_FALSE(WaitReadable(server.GetDataEvent(), std::chrono::milliseconds(0)));
}

TEST_F(UdpServerTest, SecondOpenChangesNothing)
{
    // The receive thread may not carry its name the moment Open returns, so the count is awaited
    // and not taken once.
    EXPECT_TRUE(qrntest::WaitUntil([] { return qrntest::CountThreadsNamed(kReceiveThread) == 1; }));
    EXPECT_TRUE(server.Open());
    EXPECT_EQ(server.GetAddress()->m_port, port);
    EXPECT_EQ(qrntest::CountThreadsNamed(kReceiveThread), 1);
    EXPECT_TRUE(server.Close());
    // A joined thread's entry can linger a moment while the kernel reaps it.
    EXPECT_TRUE(qrntest::WaitUntil([] { return qrntest::CountThreadsNamed(kReceiveThread) == 0; }));
}

TEST_F(UdpServerTest, AnswersReachTheConnectedPeer)
{
    CUDPTransport client;
    *client.GetAddress() = qrntest::Loopback6(port);
    ASSERT_TRUE(client.Open());
    const Bytes request = Pattern(40, 3);
    EXPECT_TRUE(client.Write(request.data(), 40));
    ASSERT_TRUE(WaitForData());
    std::uint8_t buffer[64];
    std::uint32_t count = 0;
    CQrnDiscoveryDeviceAddress source;
    ASSERT_TRUE(server.ReadFrom(buffer, sizeof buffer, count, source));
    EXPECT_EQ(Bytes(buffer, buffer + count), request);

    const Bytes answer = Pattern(20, 9);
    // The destination is the source ReadFrom reported, which is the only way the server learns the
    // client's port.
    EXPECT_TRUE(server.WriteTo(answer.data(), 20, source));
    ASSERT_TRUE(WaitReadable(client.GetDataEvent()));
    // Asks for exactly the 20 bytes expected, because Read would return false if the answer left
    // part of the room empty.
    EXPECT_TRUE(client.Read(buffer, 20, count));
    EXPECT_EQ(Bytes(buffer, buffer + count), answer);
    EXPECT_EQ(client.BytesSent(), 40u);
    EXPECT_EQ(client.BytesReceived(), 20u);
    EXPECT_EQ(server.BytesSent(), 20u);

    // No destination of another family leaves an IPv6 socket.
    CQrnDiscoveryDeviceAddress other = source;
    other.m_family = 2;
    EXPECT_FALSE(server.WriteTo(answer.data(), 20, other));
    other.m_family = 7;
    EXPECT_FALSE(server.WriteTo(answer.data(), 20, other));
}

TEST_F(UdpServerTest, ClosedTransportRefusesAndReopensAfresh)
{
    EXPECT_TRUE(server.Close());
    std::uint8_t buffer[16] = {};
    std::uint32_t count = 5;
    CQrnDiscoveryDeviceAddress source;
    EXPECT_FALSE(server.Read(buffer, 1, count));
    EXPECT_FALSE(server.ReadFrom(buffer, 1, count, source));
    EXPECT_FALSE(server.WriteTo(buffer, 1, qrntest::Loopback6(peer.Port())));
    // Closing a closed transport succeeds and changes nothing.
    EXPECT_TRUE(server.Close());

    *server.GetAddress() = qrntest::Loopback6(0);
    ASSERT_TRUE(server.Open());
    // The reopened server was given a port anew, so it is taken from the address; the fixture's
    // port belongs to the socket that was closed.
    ASSERT_TRUE(peer.SendTo(server.GetAddress()->m_port, {4, 2}));
    ASSERT_TRUE(WaitForData());
    EXPECT_TRUE(server.ReadFrom(buffer, sizeof buffer, count, source));
    EXPECT_EQ(count, 2u);
}

TEST(UdpTransportTest, NeverOpenedTransport)
{
    CUDPTransport transport;
    const std::uint8_t byte = 1;
    EXPECT_FALSE(transport.Write(&byte, 1));
    EXPECT_TRUE(transport.Close());
    // No family, no socket.
    EXPECT_FALSE(transport.Open());
    CUDPServerTransport server;
    server.GetAddress()->m_family = 7;
    EXPECT_FALSE(server.Open());
}

TEST(UdpTransportTest, IPv4NeverReachesAnIPv6Server)
{
    // Bound to [::] because only there could IPv4 arrive at all: without the IPv6-only option such
    // a socket can also take IPv4 as mapped addresses, while one on [::1] would prove nothing.
    InspectedServer server;
    *server.GetAddress() = qrntest::Any6(0);
    ASSERT_TRUE(server.Open());
    const std::uint16_t port = server.GetAddress()->m_port;
    // The port is free for IPv4: the server's socket takes IPv6 alone.
    UdpPeer v4Owner(false, port);
    ASSERT_TRUE(v4Owner.IsBound());
    UdpPeer v4(false);
    ASSERT_TRUE(v4.SendTo(port, {4}));
    EXPECT_EQ(v4Owner.Receive(), Bytes{4});

    UdpPeer v6;
    ASSERT_TRUE(v6.SendTo(port, {6}));
    ASSERT_TRUE(WaitReadable(server.GetDataEvent()));
    std::uint8_t buffer[16];
    std::uint32_t count = 0;
    CQrnDiscoveryDeviceAddress source;
    ASSERT_TRUE(server.ReadFrom(buffer, sizeof buffer, count, source));
    EXPECT_EQ(Bytes(buffer, buffer + count), Bytes{6});
    // The IPv4 datagram was sent first, so had it reached this server it would show up as a second
    // one here.
    EXPECT_FALSE(server.ReadFrom(buffer, sizeof buffer, count, source));

    int v6only = 0;
    socklen_t length = sizeof v6only;
    ASSERT_EQ(::getsockopt(server.Socket(), IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &length), 0);
    EXPECT_EQ(v6only, 1);
}

// Answers the receive buffer size setting in kilobytes.
class BufferSettings : public qrn::ISettingsProvider {
public:
    explicit BufferSettings(std::int32_t kilobytes) : m_kilobytes(kilobytes) {}
    // Counts without ever deleting, since the object lives on the test's stack.
    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override { return --m_references; }
    std::string MakeSettingKey(const char* name) override { return name; }
    qrn::ISettingText* GetTextSetting(const char*, const std::wstring&) override { return nullptr; }
    std::int32_t GetIntegerSetting(const char* key, std::int32_t defaultValue) override
    {
        // Every other setting keeps its caller's default, so the buffer size is all that changes.
        return std::string(key) == "UDPReceiveBufferSize" ? m_kilobytes : defaultValue;
    }

private:
    std::int32_t m_kilobytes;
    std::uint32_t m_references = 0;
};

int ReceiveBufferOf(InspectedServer& server)
{
    // Stays 0 if the option cannot be read, which no expected size matches.
    int size = 0;
    socklen_t length = sizeof size;
    ::getsockopt(server.Socket(), SOL_SOCKET, SO_RCVBUF, &size, &length);
    return size;
}

TEST(UdpTransportTest, ReceiveBufferIsTheSettingsSize)
{
    // The limit differs between machines, so the expected size is worked out from it. With a limit
    // of 212,992 bytes, asking for 1 MiB gives 425,984, while asking for 64 KiB stays under the
    // limit and gives 131,072.
    long maximum = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> maximum;
    ASSERT_GT(maximum, 0);
    // The system doubles what it is asked for, up to its maximum.
    const auto expected = [maximum](long bytes) { return int(2 * std::min(bytes, maximum)); };
    {
        InspectedServer server;
        *server.GetAddress() = qrntest::Loopback6(0);
        ASSERT_TRUE(server.Open());
        EXPECT_EQ(ReceiveBufferOf(server), expected(1024L * 1024));
    }
    BufferSettings settings(64);
    qrn::GetAppContext()->SetSettings(&settings);
    InspectedServer server;
    *server.GetAddress() = qrntest::Loopback6(0);
    // The result is kept and checked only after the settings are taken back. A failing ASSERT
    // leaves the test at once, and the application context would go on pointing at a settings
    // object that no longer exists.
    const bool opened = server.Open();
    qrn::GetAppContext()->SetSettings(nullptr);
    ASSERT_TRUE(opened);
    EXPECT_EQ(ReceiveBufferOf(server), expected(64L * 1024));
}

// A datagram that shows any damage: its number, bytes made from it, and a
// CRC-32 over both.
Bytes NumberedDatagram(std::uint32_t number)
{
    // Lengths run from 12 to 1,500: number 1488 gives 1,500 and 1489 starts again at 12. Twelve
    // bytes are the least that hold the number, four bytes of filler and the CRC, and the longest
    // still fits the reader's 2,048-byte buffer.
    const std::size_t length = 12 + number % 1489;
    Bytes bytes(length);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(number >> (8 * i));
    // Each filler byte depends on both the number and its place, cut to eight bits: for number 2,
    // byte 4 is 2 * 31 + 4 = 66.
    for (std::size_t i = 4; i < length - 4; ++i)
        bytes[i] = std::uint8_t(number * 31 + i);
    const std::uint32_t crc = qrn::gw::Crc32(bytes.data(), length - 4);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[length - 4 + i] = std::uint8_t(crc >> (8 * i));
    return bytes;
}

bool Intact(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t& number)
{
    if (length < 12)
        return false;
    // The top byte is widened before the shift, because shifting it by 24 as an int could run into
    // the sign bit.
    number = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
    // Rebuilds the datagram from the number it claims and compares all of it, so a wrong length or
    // bytes mixed in from another datagram fail as surely as a flipped bit.
    const Bytes expected = NumberedDatagram(number);
    return expected.size() == length && std::equal(expected.begin(), expected.end(), bytes);
}

TEST(UdpTransportLoadTest, FloodAgainstASlowReaderLosesButNeverCorrupts)
{
    constexpr std::uint32_t kDatagrams = 100000;
    // Far above the flood's numbers, 0 to 99,999, so it cannot be taken for one of them.
    constexpr std::uint32_t kMarker = 0xFFFFFFF0u;
    InspectedServer server;
    *server.GetAddress() = qrntest::Loopback6(0);
    ASSERT_TRUE(server.Open());
    const std::uint16_t port = server.GetAddress()->m_port;

    // Guards only the sent count. The set and the other counters belong to the reading thread
    // alone.
    std::mutex lock;
    std::condition_variable progressed;
    std::uint32_t sent = 0;
    std::thread sender([&] {
        UdpPeer socket;
        for (std::uint32_t number = 0; number < kDatagrams; ++number) {
            // The result is not looked at: a datagram that fails to go out is simply one more
            // missing from the set, and the test allows for loss.
            socket.SendTo(port, NumberedDatagram(number));
            // Reports after 500, 1,000 and so on up to 100,000, which includes every multiple of
            // 2,000 the reader waits for.
            if (number % 500 == 499) {
                std::lock_guard<std::mutex> hold(lock);
                sent = number + 1;
                progressed.notify_all();
            }
        }
    });

    std::set<std::uint32_t> seen;
    std::uint32_t corrupt = 0;
    std::uint32_t duplicates = 0;
    std::uint8_t buffer[2048];
    const auto drain = [&] {
        std::uint32_t count = 0;
        CQrnDiscoveryDeviceAddress source;
        bool marker = false;
        // Empties the transport completely. The marker is kept out of the set, so hearing it
        // several times does not count as a duplicate.
        while (server.ReadFrom(buffer, sizeof buffer, count, source)) {
            std::uint32_t number = 0;
            if (!Intact(buffer, count, number))
                ++corrupt;
            else if (number == kMarker)
                marker = true;
            else if (!seen.insert(number).second)
                ++duplicates;
        }
        return marker;
    };
    // The reader comes by only every 2,000 datagrams: the pool runs full and
    // the receive slots go idle until it frees buffers.
    for (std::uint32_t mark = 2000; mark < kDatagrams; mark += 2000) {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(progressed.wait_for(hold, std::chrono::seconds(60), [&] { return sent >= mark; }));
        // Released before the reading, so the sender can report its progress meanwhile and keep
        // the flood going.
        hold.unlock();
        drain();
    }
    sender.join();
    drain();

    // The transport still takes datagrams after every overflow.
    UdpPeer socket;
    bool heard = false;
    for (int attempt = 0; attempt < 100 && !heard; ++attempt) {
        ASSERT_TRUE(socket.SendTo(port, NumberedDatagram(kMarker)));
        // The event may be set by a late datagram of the flood, so only a drain that met the
        // marker counts. A lost marker is sent again, up to 100 times with at most 100
        // milliseconds of waiting each.
        heard = WaitReadable(server.GetDataEvent(), std::chrono::milliseconds(100)) && drain();
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(corrupt, 0u);
    EXPECT_EQ(duplicates, 0u);
    EXPECT_GT(seen.size(), 256u);
    std::printf("received %zu of %u datagrams\n", seen.size(), kDatagrams);
    EXPECT_TRUE(server.Close());
}

} // namespace
