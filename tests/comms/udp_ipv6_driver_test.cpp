/*
 * Tests the UDP driver, whose receiver thread queues datagrams that Read then serves as one stream
 * of bytes. A test calls Introduce before the server sends, since the server answers the last
 * sender, and waits on PendingPackets to know that the receiver thread has queued what was sent.
 * Comparing BufferFree with BufferTotal shows whether the buffers went back to their pool. Clocks
 * and socket layers are replaced to make timing and errors repeatable, and a fake layer has to
 * outlive its use by the driver and its thread.
 */
#include "comms/commsexception.h"
#include "comms/udp_ipv6_driver.h"
#include "platform/socket_api.h"

#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/sim_net_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Waits cost no real time: a wait that finds nothing moves the clock on by
// its whole bound.
struct InstantClock : IpClock {
    // Starts at 1000, so the tests read elapsed time as a difference: a silent read of 2000 ms
    // ends at 3000.
    std::uint32_t now = 1000;
    std::uint32_t Ticks() override { return now; }
    ssize_t ReceiveWithin(int fd, void* buffer, std::size_t count, int ms) override
    {
        const ssize_t got = Sockets().RecvNow(fd, buffer, count);
        // Only 10035, the Winsock number for a call that would block, counts as an empty wait.
        // Data or another error leaves the time as it was.
        if (got < 0 && Sockets().LastError() == 10035)
            now += static_cast<std::uint32_t>(ms);
        return got;
    }
};

struct UdpDriverTest : ::testing::Test {
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server;
    CUdpIpV6Driver driver{kvrtest::Ipv6Device("::1", server.UdpPort(), server.LoopbackIndex())};

    // The logger answers whoever sent last: introduce the driver.
    void Introduce()
    {
        // Taken before the send, so that the wait below is ended by this hello and not by
        // datagrams counted earlier. One test calls Introduce a second time after a Close.
        const auto before = server.UdpDatagramsReceived();
        ASSERT_TRUE(driver.Open());
        const std::uint8_t hello = 0;
        driver.Write(1, &hello);
        ASSERT_TRUE(kvrtest::WaitFor([&] { return server.UdpDatagramsReceived() > before; }));
    }
};

TEST_F(UdpDriverTest, ReadsAcrossDatagramsAsOneStream)
{
    Introduce();
    EXPECT_EQ(driver.GetDescription(),
              "UDP/IP v6 [::1%" + std::to_string(server.LoopbackIndex()) + "]:" + std::to_string(server.UdpPort()));
    simlogger::Bytes first(10), second(20);
    // The bytes are numbered 0 to 29 across both datagrams, so a single loop can check the order
    // over the boundary between them.
    for (int i = 0; i < 10; ++i)
        first[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 20; ++i)
        second[i] = static_cast<std::uint8_t>(10 + i);
    server.SendRawUdp(first);
    server.SendRawUdp(second);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() == 2; }));

    std::uint8_t buffer[30] = {};
    int received = 0;
    // Takes the 10 bytes of the first datagram and 15 of the second, so one packet is left in the
    // queue.
    driver.Read(25, buffer, received);
    ASSERT_EQ(received, 25);
    EXPECT_EQ(driver.PendingPackets(), 1u); // 5 bytes of the second stay queued
    driver.Read(5, buffer + 25, received);
    ASSERT_EQ(received, 5);
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(buffer[i], i) << i;
    EXPECT_EQ(driver.PendingPackets(), 0u);
    EXPECT_EQ(driver.BufferFree(), driver.BufferTotal()); // both buffers went back
}

// A read that waits takes the datagrams from the socket itself: those that
// arrive while it waits end it at once, after what was queued before it,
// and once it is over the receiver thread queues them again.
TEST_F(UdpDriverTest, DatagramsArrivingDuringAReadEndItInOrder)
{
    Introduce();
    server.SendRawUdp({1, 2});
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() == 1; }));
    // Sent from a second thread, so that the datagrams can arrive while the read is waiting. Their
    // 3 + 4 bytes and the 2 queued before make up exactly the 9 asked for.
    std::thread sender([&] {
        server.SendRawUdp({3, 4, 5});
        server.SendRawUdp({6, 7, 8, 9});
    });
    std::uint8_t buffer[9] = {};
    int received = 0;
    const auto start = std::chrono::steady_clock::now();
    driver.Read(9, buffer, received);
    const auto took = std::chrono::steady_clock::now() - start;
    sender.join();
    ASSERT_EQ(received, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(buffer[i], i + 1) << i;
    // Well below the read limit of 2000 ms, so it was the data that ended the read.
    EXPECT_LT(took, std::chrono::milliseconds(1500)) << "the read waited for its limit";
    server.SendRawUdp({10});
    EXPECT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() == 1; }));
    // One buffer is out, held by the datagram that was just queued.
    EXPECT_EQ(driver.BufferFree() + 1, driver.BufferTotal());
}

// A datagram longer than a waiting read asks for: the rest is served
// first by the next read, before a datagram the receiver thread queued
// since.
TEST_F(UdpDriverTest, TheRestOfAWaitingReadsDatagramComesBeforeLaterOnes)
{
    // The datagram goes out once the read waits in its receive, so that
    // the read and not the receiver thread takes it.
    struct SendsOnWait : IpClock {
        simlogger::SimNetServer* server = nullptr;
        simlogger::Bytes next;
        // Counts the waiting receives, which tells whether a read was served from bytes the driver
        // already had.
        int waits = 0;
        ssize_t ReceiveWithin(int fd, void* buffer, std::size_t count, int ms) override
        {
            ++waits;
            if (!next.empty())
                server->SendRawUdp(next);
            // Sends a datagram once only: later waits send nothing until the test fills next
            // again.
            next.clear();
            return IpClock::ReceiveWithin(fd, buffer, count, ms);
        }
    } clock;
    clock.server = &server;
    clock.next = {1, 2, 3, 4, 5};
    driver.SetClock(clock);
    Introduce();
    std::uint8_t buffer[7] = {};
    int received = 0;
    // The read takes the whole datagram from the socket but asks for 2 of its 5 bytes. The driver
    // holds back 3, 4 and 5 outside the packet queue, which is why no packet is pending
    // afterwards.
    driver.Read(2, buffer, received);
    ASSERT_EQ(received, 2);
    ASSERT_EQ(clock.waits, 1);
    EXPECT_EQ(driver.PendingPackets(), 0u);

    server.SendRawUdp({6, 7});
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() == 1; }));
    // The three held bytes and the two of the queued datagram make up the 5 asked for, so the read
    // does not have to wait.
    driver.Read(5, buffer + 2, received);
    ASSERT_EQ(received, 5);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(buffer[i], i + 1) << i;
    EXPECT_EQ(clock.waits, 1) << "the held bytes and the queue were enough";
    EXPECT_EQ(driver.BufferFree(), driver.BufferTotal());

    // A new connection starts with nothing held.
    clock.next = {8, 9};
    // Leaves the 9 held when the connection is closed. The read after the second Introduce has to
    // give 10 instead.
    driver.Read(1, buffer, received);
    ASSERT_EQ(received, 1);
    ASSERT_EQ(clock.waits, 2);
    driver.Close();
    Introduce();
    server.SendRawUdp({10});
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() == 1; }));
    driver.Read(1, buffer, received);
    ASSERT_EQ(received, 1);
    EXPECT_EQ(buffer[0], 10);
}

TEST_F(UdpDriverTest, SilenceGivesNothingAfterTheReadLimit)
{
    InstantClock clock;
    driver.SetClock(clock);
    ASSERT_TRUE(driver.Open());
    std::uint8_t buffer[8];
    // Starts at -1, so the 0 expected below has to be set by Read itself.
    int received = -1;
    EXPECT_NO_THROW(driver.Read(8, buffer, received));
    EXPECT_EQ(received, 0);
    EXPECT_EQ(clock.now, 1000u + 2000u);

    // The extra time is added to the base: 2000 + 3000 = 5000 ms, which takes the clock from 3000
    // to 8000.
    driver.PushTimeout(3000);
    driver.Read(8, buffer, received);
    EXPECT_EQ(clock.now, 3000u + 5000u);
}

// The wait is the receive's own: on the system's clock a silent read still
// ends at its limit.
TEST_F(UdpDriverTest, ASilentReadOnTheSystemClockEndsAtItsLimit)
{
    Introduce();
    std::uint8_t buffer[8];
    int received = -1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(driver.Read(8, buffer, received));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(received, 0);
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(2000 + 1500));
    // Silence is no error on this driver: the read returns 0 bytes and the connection stays open.
    EXPECT_TRUE(driver.IsOpen());
}

TEST_F(UdpDriverTest, ManyDatagramsGrowThePoolsAndAreAllQueued)
{
    Introduce();
    // Each datagram carries its own number three times. The last of the 70 * 3 = 210 bytes, at
    // index 209, therefore belongs to datagram 69.
    for (int i = 0; i < 70; ++i)
        server.SendRawUdp(simlogger::Bytes(3, static_cast<std::uint8_t>(i)));
    // Nothing is read until all 70 are queued, so they occupy their buffers and packets at the
    // same time and the pools have to grow to hold them.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() == 70; }));
    EXPECT_EQ(driver.BufferTotal(), 130);
    EXPECT_EQ(driver.PacketTotal(), 130);
    std::uint8_t buffer[210];
    int received = 0;
    driver.Read(210, buffer, received);
    EXPECT_EQ(received, 210);
    EXPECT_EQ(buffer[209], 69);
}

TEST_F(UdpDriverTest, ReceiverStopsCleanlyWhileDatagramsKeepArriving)
{
    Introduce();
    std::atomic<bool> sending{true};
    std::thread flood([&] {
        while (sending.load())
            server.SendRawUdp(simlogger::Bytes(512, 0x55));
    });
    // Makes sure the receiver thread is busy and has a backlog before the driver is closed.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() > 10; }));
    // The flood goes on during this call, as sending is cleared only afterwards. The receiver
    // thread has to stop although its socket does not fall quiet.
    driver.Close();
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(driver.GetDescription(), "No IP");
    EXPECT_EQ(driver.GetState(), CIpBaseDriver::Idle);
    sending = false;
    flood.join();
}

// Fails every send with the error given.
struct FailingSends : SocketApi {
    // The number LastError reports, in Winsock terms. The errno value is kept apart in posixError
    // and stays 0 unless a test sets it.
    int error = 0;
    int posixError = 0;
    ssize_t Send(int, const void*, std::size_t) override
    {
        errno = posixError;
        return -1;
    }
    int LastError() override { return error; }
};

TEST_F(UdpDriverTest, WriteErrorsCloseUnlessTransient)
{
    ASSERT_TRUE(driver.Open());
    FailingSends sockets;
    SetSocketApi(&sockets);
    const std::uint8_t frame[4] = {};
    struct Case {
        int error;
        const char* text;
        bool staysOpen;
    };
    // The error that keeps the socket open comes first, so the second case still finds an open
    // driver. The second one, 10051, closes it.
    for (const Case c : {Case{10055, "No Buffer space available (WSAENOBUFS)", true},
                         Case{10051, "The remote network is unreachable (WSAENETUNREACH)", false}}) {
        sockets.error = c.error;
        try {
            driver.Write(4, frame);
            ADD_FAILURE() << c.error;
        } catch (const CCommsException& e) {
            EXPECT_EQ(e.Code(), 7);
            EXPECT_EQ(e.Text(), c.text);
        }
        EXPECT_EQ(driver.IsOpen(), c.staysOpen) << c.error;
    }
    driver.Close();
    SetSocketApi(nullptr);
}

TEST_F(UdpDriverTest, SendThatWouldBlockThreeTimesDropsTheFrameQuietly)
{
    ASSERT_TRUE(driver.Open());
    struct Blocked : FailingSends {
        // Counts the attempts, while the failure itself is left to FailingSends.
        int sends = 0;
        ssize_t Send(int fd, const void* data, std::size_t count) override
        {
            ++sends;
            return FailingSends::Send(fd, data, count);
        }
    } sockets;
    sockets.error = 10035;
    SetSocketApi(&sockets);
    const std::uint8_t frame[4] = {};
    EXPECT_NO_THROW(driver.Write(4, frame));
    // After the third attempt the frame is given up. Write does not throw and the driver stays
    // open, unlike with the network error above.
    EXPECT_EQ(sockets.sends, 3);
    EXPECT_TRUE(driver.IsOpen());
    driver.Close(); // the receiver thread is done with the fake sockets
    SetSocketApi(nullptr);
}

// Receives fail as when the device's port is gone.
struct FailingReceives : SocketApi {
    // Atomic, because the test sets it while the receiver thread may be reading it.
    std::atomic<bool> armed{false};
    int Poll(int fd, short events, int timeoutMs) override
    {
        // Reports the socket as ready while armed, so a caller goes straight on to a receive that
        // fails and does not sit out the poll.
        return armed.load() ? 1 : SocketApi::Poll(fd, events, timeoutMs);
    }
    ssize_t Recv(int fd, void* buffer, std::size_t count) override
    {
        if (!armed.load())
            return SocketApi::Recv(fd, buffer, count);
        return -1;
    }
    // Fails in the same way as Recv, so the error is met whichever of the two calls is used.
    ssize_t RecvNow(int fd, void* buffer, std::size_t count) override
    {
        if (!armed.load())
            return SocketApi::RecvNow(fd, buffer, count);
        return -1;
    }
    int LastError() override { return armed.load() ? 10054 : SocketApi::LastError(); }
};

TEST_F(UdpDriverTest, ReceiverFailureStaysInItsThreadAndReachesTheNextRead)
{
    Introduce();
    server.SendRawUdp(simlogger::Bytes(6, 9));
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.PendingPackets() == 1; }));
    FailingReceives sockets;
    SetSocketApi(&sockets);
    // Armed only once the 6 bytes are queued, so that the failure comes while there is still data
    // to serve.
    sockets.armed = true;
    std::uint8_t buffer[16];
    int received = 0;
    driver.Read(4, buffer, received); // queued bytes come first
    EXPECT_EQ(received, 4);
    // Asks for 16 and gets the 2 that are left of the 6, without an exception. The failure is kept
    // for the next read, which finds the queue empty.
    driver.Read(16, buffer, received); // and the rest before the failure
    EXPECT_EQ(received, 2);
    try {
        driver.Read(16, buffer, received);
        ADD_FAILURE() << "no exception";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Kind(), 7);
        EXPECT_EQ(e.Code(), 13);
        EXPECT_EQ(e.Text(), "Error allocating IO buffer Virtual circuit reset by remote host (WSAECONNRESET)");
    }
    // The failing read has set this to 0, in place of the 2 left by the read before.
    EXPECT_EQ(received, 0);
    // The read that raised the failure also closed the driver, as the next lines check, so no
    // Close is called before the fake layer is taken out.
    SetSocketApi(nullptr);
    EXPECT_FALSE(driver.IsOpen());
    EXPECT_EQ(driver.GetState(), CIpBaseDriver::Idle);
    EXPECT_EQ(driver.BufferFree(), driver.BufferTotal()); // no buffer lost on the way
}

TEST(UdpDriverConnect, SocketFailureAsksDiscoveryAgainAndLeavesTheDriverIdle)
{
    // Fails the creation of the socket, before there is anything to send or receive on.
    struct NoSockets : SocketApi {
        int Socket(int, int, int) override { return -1; }
    } sockets;
    kvrtest::FakeDiscovery discovery;
    CUdpIpV6Driver driver(kvrtest::Ipv6Device("::1", 9, 1, "55"));
    SetSocketApi(&sockets);
    try {
        driver.Open();
        ADD_FAILURE() << "no exception";
    } catch (const CCommsException& e) {
        EXPECT_EQ(e.Code(), 4);
        EXPECT_EQ(e.Text(), "Unable to create UDP/IP6 socket");
    }
    SetSocketApi(nullptr);
    // One request, with the id given to the device above, just as after a refused TCP connect.
    EXPECT_EQ(discovery.resolved, std::vector<std::string>{"55"});
    EXPECT_EQ(driver.GetState(), CIpBaseDriver::Idle);
    // The base limit is 2000 ms here, against 5000 ms for the TCP driver, and a failed open leaves
    // it unchanged.
    EXPECT_EQ(driver.ReadTimeLimit(), 2000u);
}

} // namespace
