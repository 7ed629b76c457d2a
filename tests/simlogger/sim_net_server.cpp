/*
 * Puts a simulated logger on real sockets, served by one background thread. The constructor binds
 * the sockets, then starts the thread, which repeats one turn: poll, move the logger's clock on by
 * the real time gone by, accept, receive, and send replies over the transport of the last request.
 * The logger, the client socket and the UDP peer are shared under m_lock, which a turn lets go
 * while it polls, so that callers can get in. Callers that change something ring an eventfd to cut
 * the poll short.
 */
#include "tests/simlogger/sim_net_server.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace simlogger {

namespace {

// A logger with replies queued is looked at this often, for the replies that
// are due later; one with none waits for a request, a wake, its own work or
// this long.
constexpr int kBusyWaitMs = 5;
constexpr int kIdleWaitMs = 1000;

// The steady clock keeps a change of the system time from turning the logger's elapsed time
// negative or making it jump.
std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One send may take only part of the bytes, so it repeats from where the last one ended.
// MSG_NOSIGNAL makes a write to a closed peer fail here instead of raising SIGPIPE, which would
// end the process. After a failure the rest is dropped and the caller is not told.
void SendAll(int fd, const std::uint8_t* data, std::size_t count)
{
    while (count > 0) {
        const ssize_t sent = ::send(fd, data, count, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        data += sent;
        count -= static_cast<std::size_t>(sent);
    }
}

} // namespace

SimNetServer::SimNetServer(SimLoggerOptions options) : m_logger(options)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    const std::string& address = m_logger.Options().tcpAddress;
    if (::inet_pton(AF_INET, address.c_str(), &v4.sin_addr) != 1)
        throw std::runtime_error("the simulated logger's TCP address is no IPv4 address: " + address);
    // The port in v4 is still 0, so the system picks a free one, and getsockname below reads back
    // which. The UDP socket gets its port the same way.
    socklen_t length = sizeof v4;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&v4), sizeof v4) < 0 || ::listen(m_listen, 4) < 0)
        throw std::runtime_error("the simulated logger cannot listen on " + address);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&v4), &length);
    m_tcpPort = ntohs(v4.sin_port);

    m_udp = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    length = sizeof v6;
    if (m_udp < 0 || ::bind(m_udp, reinterpret_cast<sockaddr*>(&v6), sizeof v6) < 0)
        throw std::runtime_error("the simulated logger cannot bind UDP on [::1]");
    getsockname(m_udp, reinterpret_cast<sockaddr*>(&v6), &length);
    m_udpPort = ntohs(v6.sin6_port);

    // Non-blocking, so that reading it with nothing rung returns at once. If it fails, m_wake
    // stays negative, poll skips that slot and Serve keeps its waits short.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, since the thread uses the sockets and the eventfd from its first turn.
    m_thread = std::thread([this] { Run(); });
}

SimNetServer::~SimNetServer()
{
    // The flag goes up before the ring, so the woken thread finds it set when Run tests it. The
    // descriptors are closed only after the join, when no turn can still be using them.
    m_stop = true;
    Wake();
    m_thread.join();
    for (int fd : {m_client, m_listen, m_udp, m_wake}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::uint32_t SimNetServer::LoopbackIndex() const
{
    return if_nametoindex("lo");
}

// The lock keeps these bytes from landing in the middle of a reply and the client from being
// replaced during the send. Without a client the bytes are dropped.
void SimNetServer::SendRawTcp(const Bytes& bytes)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_client >= 0)
        SendAll(m_client, bytes.data(), bytes.size());
}

// Goes to the sender of the last datagram received; before the first one there is no address and
// nothing is sent.
void SimNetServer::SendRawUdp(const Bytes& bytes)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_haveUdpPeer)
        ::sendto(m_udp, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(m_udpPeer),
                 sizeof(sockaddr_in6));
}

void SimNetServer::DropTcpConnection()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_client >= 0) {
            ::close(m_client);
            m_client = -1;
        }
    }
    // A wait on the closed connection ends.
    Wake();
}

void SimNetServer::Wake()
{
    const std::uint64_t one = 1;
    if (m_wake >= 0 && ::write(m_wake, &one, sizeof one) < 0) {
        // A counter that full has rung already.
    }
}

// lastMs lives here and is updated by each turn, so no time is lost between one turn and the next.
void SimNetServer::Run()
{
    std::int64_t lastMs = NowMs();
    while (!m_stop.load())
        Serve(lastMs);
}

void SimNetServer::Serve(std::int64_t& lastMs)
{
    // The client's slot starts at -1, which poll ignores, and is filled in under the lock.
    pollfd fds[4] = {{m_listen, POLLIN, 0}, {m_udp, POLLIN, 0}, {-1, POLLIN, 0}, {m_wake, POLLIN, 0}};
    int waitMs = kBusyWaitMs;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        fds[2].fd = m_client;
        // With no wake to ring (no eventfd), every wait stays short.
        if (m_wake >= 0 && !m_logger.HasOutput())
            waitMs = kIdleWaitMs;
        // The logger's own work is done on time, asked about or not.
        const std::int64_t ownWork = m_logger.NextOwnWorkIn();
        // A negative value means no work of its own. Work due in 40 ms cuts an idle wait from 1000
        // to 40, but leaves a busy wait at 5.
        if (ownWork >= 0 && ownWork < waitMs)
            waitMs = static_cast<int>(ownWork);
    }
    ::poll(fds, 4, waitMs);
    if (fds[3].revents & POLLIN) {
        // Reading sets the counter back to 0, so several rings end in one wake. Left unread, it
        // would make every later poll return at once.
        std::uint64_t rung = 0;
        if (::read(m_wake, &rung, sizeof rung) < 0) {
            // Nothing to take: the turn looks at the logger all the same.
        }
    }
    std::lock_guard<std::mutex> hold(m_lock);
    const std::int64_t now = NowMs();
    // The clock moves before input is handed over, so a request meets the logger at the present
    // time and not at that of the previous turn.
    m_logger.AdvanceTime(static_cast<int>(now - lastMs));
    lastMs = now;

    if (fds[0].revents & POLLIN) {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // There is one client at a time: a new connection replaces the old one, and replies
            // still queued are discarded so that they don't open the new client's stream.
            if (m_client >= 0)
                ::close(m_client);
            const int on = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            m_client = client;
            m_logger.DiscardOutput();
            ++m_accepts;
        }
    }
    std::uint8_t buffer[65536];
    // The client may have been dropped during the poll or replaced just above; the poll result
    // then belongs to another socket and is passed over.
    if (fds[2].fd >= 0 && fds[2].fd == m_client && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t got = ::recv(m_client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            m_replyByUdp = false;
            m_logger.Receive(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            ::close(m_client);
            m_client = -1;
        }
    }
    if (fds[1].revents & POLLIN) {
        sockaddr_in6 from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(m_udp, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
        // An empty datagram is valid and counts, whereas 0 bytes on TCP mean that the peer has
        // closed.
        if (got >= 0) {
            std::memcpy(m_udpPeer, &from, sizeof from);
            m_haveUdpPeer = true;
            ++m_datagrams;
            m_replyByUdp = true;
            m_logger.Receive(buffer, static_cast<std::size_t>(got));
        }
    }
    // Replies go back the way the last request came: one frame per
    // datagram on UDP, a stream on TCP.
    if (m_replyByUdp) {
        for (Bytes frame = m_logger.TransmitFrame(); !frame.empty(); frame = m_logger.TransmitFrame())
            ::sendto(m_udp, frame.data(), frame.size(), 0, reinterpret_cast<const sockaddr*>(m_udpPeer),
                     sizeof(sockaddr_in6));
    } else if (m_client >= 0) {
        const std::size_t count = m_logger.Transmit(buffer, sizeof buffer);
        SendAll(m_client, buffer, count);
    }
}

std::string SimNetServer::StaticDeviceRecords() const
{
    const std::string& address = m_logger.Options().tcpAddress;
    const std::string serial = std::to_string(m_logger.Options().serial);
    char hardware[16];
    std::snprintf(hardware, sizeof hardware, "0x%08X", static_cast<unsigned>(m_logger.Options().deviceId));
    const std::string gateway =
        " ser=" + serial + " hw=" + hardware + " gw_overlap=20 gw_set=1024 gw_examine=1024";
    // With serial 1000, the first two records share the name KVR-1000 and differ in their address
    // and port, ::1 with the UDP port and tcpAddress with the TCP port; the bridged peripheral is
    // named 0C:1001.
    std::string records;
    records += "service=_quarn-0E._udp name=KVR-" + serial + " address=::1 port=" + std::to_string(m_udpPort)
        + " ifindex=" + std::to_string(LoopbackIndex()) + gateway + "\n";
    records += "service=_quarn-0E._udp name=KVR-" + serial + " address=" + address + " port="
        + std::to_string(m_tcpPort) + gateway + "\n";
    // A peripheral bridged behind the logger, named and described as the
    // service announces its bridged devices, and the logger's CAN gateway
    // for message mode over IP.
    records += "service=_quarn-0E._udp name=0C:" + std::to_string(m_logger.Options().serial + 1)
        + " address=" + address + " port=" + std::to_string(m_tcpPort) + " canif=0 comver=3 reqbase=0x700 resbase=0x710\n";
    records += "service=_quarn-gw-can._udp name=KVR-" + serial + "-can address=" + address + " port="
        + std::to_string(m_tcpPort) + " ser=" + serial + "\n";
    return records;
}

} // namespace simlogger
