/*
 * Tests the TCP driver against a local simulated server and, for failing connects, against
 * loopback ports set up by hand. Tests that push raw bytes first wait until the server has counted
 * the accept, because the client's connect can complete before the server side has taken the
 * connection. The error tests check the code and text of the exception and then whether the driver
 * is still open. Socket errors that are hard to provoke come from a fake layer put in with
 * SetSocketApi and taken out again with nullptr.
 */
#include "comms/commsexception.h"
#include "comms/tcp_ipv4_driver.h"
#include "platform/socket_api.h"

#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace {

using kvrtest::Ipv4Device;

// The order of the members matters: the driver asks the server for its port while it is being
// built, so the server has to exist first. Destruction runs in reverse, so the driver goes before
// the server and the discovery.
struct TcpDriverTest : ::testing::Test {
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server;
    CTcpIpV4Driver driver{Ipv4Device("127.0.0.1", server.TcpPort())};
};

// A port nothing listens on, and a listener whose accept queue is full so
// that the next connect hangs.
int UnusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the zeroed address is 0, which lets the system pick a free one, and getsockname
    // tells which. The socket is closed without ever listening, so a connect to that port is
    // refused as long as nobody else takes it in the meantime.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

TEST_F(TcpDriverTest, ConnectsAndNamesTheAddress)
{
    EXPECT_EQ(driver.GetDescription(), "No IP");
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(driver.GetDescription(), "TCP/IP v4 127.0.0.1:" + std::to_string(server.TcpPort()));
    EXPECT_EQ(driver.GetCapabilities(), 4);
    EXPECT_EQ(driver.GetOverlapLimit(), 20);
    driver.Close();
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(driver.GetDescription(), "No IP");
}

TEST_F(TcpDriverTest, ShortReadReturnsWhatCameOnceTheLimitIsReached)
{
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return server.TcpAccepts() == 1; }));
    // Three bytes for a read of eight: the read waits for the other five until its limit, then
    // hands back what it has without an exception.
    server.SendRawTcp({1, 2, 3});
    std::uint8_t buffer[8] = {};
    int received = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(driver.Read(8, buffer, received));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(received, 3);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_GE(took, std::chrono::milliseconds(5000));
    // 5000 + 1250 + 1000 = 7250 ms, the limit with a quarter of it and one second of slack.
    EXPECT_LT(took, std::chrono::milliseconds(5000 + 5000 / 4 + 1000));
    EXPECT_TRUE(driver.IsOpen());
}

// A short read takes what came beyond it in the same receive: those bytes
// come first and in order in the next reads, small and large, and none of
// them outlives the connection.
TEST_F(TcpDriverTest, BytesBeyondAShortReadComeFirstAndGoWithTheConnection)
{
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return server.TcpAccepts() == 1; }));
    simlogger::Bytes sent(20000);
    // The i / 251 term keeps the pattern from repeating every 256 bytes, so a block served from
    // the wrong place shows up. Byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which is stored as
    // 1.
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    server.SendRawTcp(sent);
    std::vector<std::uint8_t> got(sent.size());
    int at = 0;
    // The sizes add up to the 20000 bytes sent. Small reads stand before and after the large one,
    // so that bytes left over from one read have to be joined with newly received ones.
    for (int ask : {5, 10, 1, 12000, 3, 7981}) {
        int received = 0;
        driver.Read(ask, got.data() + at, received);
        ASSERT_EQ(received, ask) << "after " << at;
        at += received;
    }
    EXPECT_EQ(at, 20000);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin()));

    server.SendRawTcp({1, 2, 3, 4, 5, 6, 7, 8});
    std::uint8_t first[2] = {};
    int received = 0;
    // Takes two of the eight bytes and leaves six that belong to this connection. After the
    // reconnect the first byte has to be 0xAA and not 3.
    driver.Read(2, first, received);
    ASSERT_EQ(received, 2);
    EXPECT_EQ(first[1], 2);
    driver.Close();
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return server.TcpAccepts() == 2; }));
    server.SendRawTcp({0xAA});
    std::uint8_t next = 0;
    driver.Read(1, &next, received);
    ASSERT_EQ(received, 1);
    EXPECT_EQ(next, 0xAA) << "a byte of the old connection";
}

TEST_F(TcpDriverTest, PeerCloseRaisesThenTheNextReadReconnects)
{
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return server.TcpAccepts() == 1; }));
    server.DropTcpConnection();
    std::uint8_t buffer[4];
    int received = 0;
    try {
        driver.Read(4, buffer, received);
        FAIL() << "no exception";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 7);
        EXPECT_EQ(e.Code(), 11);
        EXPECT_EQ(e.Text(), "The remote host has closed the connection");
    }
    // The failed read has already closed the driver. No Open follows, because the next Read
    // connects again by itself.
    EXPECT_EQ(driver.GetState(), CIpBaseDriver::Idle);
    EXPECT_FALSE(driver.IsOpen());

    // A negative extra time shortens the limit: 5000 - 4900 = 100 ms. The server sends nothing, so
    // the read would otherwise last the full five seconds.
    driver.PushTimeout(-4900); // only the reconnect matters here
    driver.Read(4, buffer, received);
    EXPECT_TRUE(driver.IsOpen());
    EXPECT_TRUE(kvrtest::WaitFor([&] { return server.TcpAccepts() == 2; }));
}

TEST(TcpDriverConnect, RefusedConnectGivesTheMappedTextAndAsksDiscoveryAgain)
{
    kvrtest::FakeDiscovery discovery;
    CTcpIpV4Driver driver(Ipv4Device("127.0.0.1", static_cast<std::uint16_t>(UnusedPort()), "99"));
    try {
        driver.Open();
        FAIL() << "no exception";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 7);
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.Text(), "Connect failure Connection refused (WSAECONNREFUSED)");
    }
    // Comparing the whole list also shows that discovery was asked exactly once, with the id given
    // to the device above.
    EXPECT_EQ(discovery.resolved, std::vector<std::string>{"99"});
    EXPECT_FALSE(driver.IsOpen());
}

TEST(TcpDriverConnect, HangingConnectTimesOutWithinTheBound)
{
    kvrtest::FakeDiscovery discovery;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // On Linux a backlog of 0 still lets one connection into the queue, so a single filler would
    // only take that place.
    ASSERT_EQ(listen(listener, 0), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Fill the accept queue, which is never served: further SYNs are dropped.
    std::vector<int> fillers;
    for (int i = 0; i < 2; ++i) {
        // Non-blocking, so that a connect that cannot complete returns at once instead of holding
        // up the test.
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }

    CTcpIpV4Driver driver(Ipv4Device("127.0.0.1", ntohs(address.sin_port)));
    driver.PushTimeout(-4000); // a connect bound of 1000 ms keeps the test short
    const auto start = std::chrono::steady_clock::now();
    try {
        driver.Open();
        FAIL() << "no exception";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Code(), 5);
        EXPECT_EQ(e.Text(), "Connect failure Connection dropped (WSAETIMEDOUT)");
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the driver really waited for its 5000 - 4000 = 1000 ms and did
    // not fail at once.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    for (int fd : fillers)
        close(fd);
    close(listener);
}

// Fails receives with ENOBUFS while armed.
struct NoBufferReceives : SocketApi {
    bool armed = false;
    ssize_t Recv(int fd, void* buffer, std::size_t count) override
    {
        if (!armed)
            return SocketApi::Recv(fd, buffer, count);
        errno = ENOBUFS;
        // 10055 is the Winsock number of ENOBUFS. LastError reports it while armed, and the
        // expected message is the text for that number.
        fail = 10055;
        return -1;
    }
    int LastError() override { return armed ? fail : SocketApi::LastError(); }
    int fail = 0;
};

TEST_F(TcpDriverTest, TransientReceiveErrorKeepsTheSocketOpen)
{
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return server.TcpAccepts() == 1; }));
    NoBufferReceives sockets;
    SetSocketApi(&sockets);
    // Makes the socket readable, so that data is there when the armed Recv fails instead of
    // delivering it.
    server.SendRawTcp({1});
    sockets.armed = true;
    std::uint8_t buffer[1];
    int received = 0;
    try {
        driver.Read(1, buffer, received);
        ADD_FAILURE() << "no exception";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Code(), 8);
        EXPECT_EQ(e.Text(), "Receive Error No Buffer space available (WSAENOBUFS)");
    }
    // The usual layer has to be back before sockets goes out of scope, since the driver belongs to
    // the fixture and is destroyed later.
    SetSocketApi(nullptr);
    // Unlike the peer's close, a lack of buffers can pass, so the connection is kept.
    EXPECT_TRUE(driver.IsOpen());
}

TEST(IpReadLimits, FollowTheInnermostExtraTimeout)
{
    CTcpIpV4Driver driver(Ipv4Device("127.0.0.1", 1));
    EXPECT_EQ(driver.ReadTimeLimit(), 5000u);
    // A pop with nothing pushed leaves the limit at its base of 5000 ms.
    driver.PopTimeout();
    EXPECT_EQ(driver.ReadTimeLimit(), 5000u);
    {
        CGatewayDriverTimeoutOverride outer(&driver, 2000);
        EXPECT_EQ(driver.ReadTimeLimit(), 7000u);
        {
            // The inner override replaces the outer one and does not add to it: the limit is 5000
            // + 5000 = 10000, not 12000. When it ends, the outer 2000 counts again.
            CGatewayDriverTimeoutOverride inner(&driver, 5000);
            EXPECT_EQ(driver.ReadTimeLimit(), 10000u);
        }
        EXPECT_EQ(driver.ReadTimeLimit(), 7000u);
        // Drops the outer entry while its override object is still alive. The end of the scope
        // then finds nothing to remove.
        driver.ClearTimeouts();
        EXPECT_EQ(driver.ReadTimeLimit(), 5000u);
    }
    EXPECT_EQ(driver.WriteTimeLimit(), 1000u);
    // 7250 ms is split into 7 whole seconds and 250 ms, given as 250000 microseconds.
    const timeval slice = CIpBaseDriver::MsToTimeval(7250);
    EXPECT_EQ(slice.tv_sec, 7);
    EXPECT_EQ(slice.tv_usec, 250000);
}

} // namespace
