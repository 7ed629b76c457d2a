#pragma once

#include "tests/simlogger/sim_logger.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace simlogger {

// Serves a simulated logger: a TCP stream on 127.0.0.1 (or the options'
// tcpAddress) and UDP on [::1] with one frame per datagram. The logger's clock follows
// real time while the server runs.
class SimNetServer {
public:
    explicit SimNetServer(SimLoggerOptions options = {});
    ~SimNetServer();
    SimNetServer(const SimNetServer&) = delete;
    SimNetServer& operator=(const SimNetServer&) = delete;

    std::uint16_t TcpPort() const { return m_tcpPort; }
    std::uint16_t UdpPort() const { return m_udpPort; }
    // The interface index of ::1, the scope of the UDP records.
    std::uint32_t LoopbackIndex() const;

    // Runs f on the logger while the server leaves it alone; the server then
    // looks at the logger again at once.
    template <typename F>
    auto WithLogger(F f)
    {
        const WakeOnReturn wake{*this};
        std::lock_guard<std::mutex> hold(m_lock);
        return f(m_logger);
    }
    // Sends bytes as they are: to the TCP client, or as one datagram.
    void SendRawTcp(const Bytes& bytes);
    void SendRawUdp(const Bytes& bytes);
    // Closes the TCP connection; the next connect is accepted.
    void DropTcpConnection();
    int TcpAccepts() const { return m_accepts.load(); }
    int UdpDatagramsReceived() const { return m_datagrams.load(); }

    // The records of this logger in the shape of discovery records, one a
    // line (tests/discovery/STATIC_DEVICES.md).
    std::string StaticDeviceRecords() const;

private:
    // Wakes the serving thread once the caller's lock is let go.
    struct WakeOnReturn {
        SimNetServer& server;
        ~WakeOnReturn() { server.Wake(); }
    };

    void Run();
    void Serve(std::int64_t& lastMs);
    void Wake();

    SimLogger m_logger;
    std::mutex m_lock;
    int m_listen = -1;
    int m_client = -1;
    int m_udp = -1;
    // Rings when the server should look at the logger before its wait ends.
    int m_wake = -1;
    std::uint16_t m_tcpPort = 0;
    std::uint16_t m_udpPort = 0;
    unsigned char m_udpPeer[28] = {}; // sockaddr_in6 of the last sender
    bool m_haveUdpPeer = false;
    bool m_replyByUdp = false;
    std::atomic<bool> m_drop{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepts{0};
    std::atomic<int> m_datagrams{0};
    std::thread m_thread;
};

} // namespace simlogger
