// Memory reads from the simulated logger on loopback through the network
// gateway driver and the program's gateway protocol, over TCP and over UDP,
// against plain requests and replies on a socket of the same kind (a TCP
// stream, or one UDP datagram each way) to the same kind of logger with the
// same block size and window: requests built once, replies taken whole at
// their known size and checked with the same CRC, nothing else.
// "ratio" is the protocol's throughput over the plain socket's, the median
// over the iterations; the goal is at least 0.8.
#include "benchmarks/bench_paired.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "comms/winsock_gateway_driver.h"
#include "foundation/crc.h"
#include "tests/comms/fake_discovery.h"
#include "tests/simlogger/sim_frame_codec.h"
#include "tests/simlogger/sim_net_server.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlock = 1024;
constexpr int kWindow = 2;
constexpr int kLength = 262144; // all of area 47
constexpr int kReplySize = 3 + 7 + 2 + kBlock + 2;

// Whole count bytes from a stream, or one datagram.
bool Take(int fd, bool stream, std::uint8_t* out, int count)
{
    if (!stream)
        return recv(fd, out, count, 0) == count;
    for (int got = 0; got < count;) {
        const ssize_t n = recv(fd, out + got, count - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return true;
}

int PlainConnect(simlogger::SimNetServer& server, bool stream)
{
    int fd;
    if (stream) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.TcpPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        fd = socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(server.UdpPort());
        address.sin6_addr = in6addr_loopback;
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    timeval bound{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    return fd;
}

std::uint8_t PlainOpen(int fd, bool stream)
{
    const simlogger::Bytes open = simlogger::EncodeFrame({5, 0, 0, 0xAA, 0});
    send(fd, open.data(), open.size(), 0);
    std::uint8_t reply[3 + 5 + 2] = {};
    Take(fd, stream, reply, sizeof reply);
    return reply[5];
}

double PlainSeconds(int fd, bool stream, std::uint8_t handle, std::vector<std::uint8_t>& buffer)
{
    const int blocks = kLength / kBlock;
    std::vector<simlogger::Bytes> requests;
    for (int i = 0; i < blocks; ++i) {
        const std::uint32_t offset = static_cast<std::uint32_t>(i * kBlock);
        requests.push_back(simlogger::EncodeFrame(
            {12, 4, handle, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(offset >> 24),
             static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 8),
             static_cast<std::uint8_t>(offset), kBlock >> 8, kBlock & 0xFF, MemoryArea::VenueGps, 0}));
    }
    std::vector<std::uint8_t> frame(kReplySize);
    const auto start = Clock::now();
    int sent = 0;
    for (; sent < kWindow; ++sent)
        send(fd, requests[sent].data(), requests[sent].size(), 0);
    for (int done = 0; done < blocks; ++done) {
        if (!Take(fd, stream, frame.data(), kReplySize))
            return 0;
        const std::uint16_t crc = CalcCrc16(frame.data() + 12, kBlock, 0xFFFF);
        if (crc != ((frame[12 + kBlock] << 8) | frame[13 + kBlock]))
            return 0;
        std::memcpy(buffer.data() + done * kBlock, frame.data() + 12, kBlock);
        if (sent < blocks) {
            send(fd, requests[sent].data(), requests[sent].size(), 0);
            ++sent;
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ReadOverIp(benchmark::State& state, bool stream)
{
    kvrtest::FakeDiscovery discovery;
    simlogger::SimNetServer server;
    discovery.devices = {stream ? kvrtest::Ipv4Device("127.0.0.1", server.TcpPort())
                                : kvrtest::Ipv6Device("::1", server.UdpPort(), server.LoopbackIndex())};
    CIPDiscoverySettings settings;
    settings.ServiceTypes = {"_quarn-0E._udp"};
    settings.Key = "4321";
    CGatewayToLocalCommsProtocol protocol(new CGatewayDriver_WinSock(settings), 3);
    protocol.SetReadBlockSize(kBlock);
    protocol.SetMaxOutstanding(kWindow);
    std::vector<std::uint8_t> buffer(kLength);

    simlogger::SimNetServer plainServer;
    const int plain = PlainConnect(plainServer, stream);
    const std::uint8_t plainHandle = PlainOpen(plain, stream);
    std::vector<std::uint8_t> plainBuffer(kLength);

    benchpair::PairedRatio pair;
    for (auto _ : state) {
        int read = 0;
        const bool ran = pair.Step(
            state,
            [&] {
                const auto start = Clock::now();
                read = protocol.Read(buffer.data(), kLength, MemoryArea::VenueGps, 0);
                return read == kLength ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
            },
            [&] {
                const double seconds = PlainSeconds(plain, stream, plainHandle, plainBuffer);
                return seconds > 0 ? seconds : -1.0;
            });
        benchmark::DoNotOptimize(read);
        if (!ran || plainBuffer != buffer) {
            state.SkipWithError("the two reads differ");
            break;
        }
    }
    close(plain);
    pair.Report(state, kLength, 0.8);
}

void BM_GatewayReadOverTcp(benchmark::State& state) { ReadOverIp(state, true); }
void BM_GatewayReadOverUdp(benchmark::State& state) { ReadOverIp(state, false); }

} // namespace

BENCHMARK(BM_GatewayReadOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GatewayReadOverUdp)->Unit(benchmark::kMillisecond)->UseRealTime();
