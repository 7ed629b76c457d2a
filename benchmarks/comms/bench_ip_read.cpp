// Memory reads from the simulated logger on loopback through the network
// gateway driver and the program's gateway protocol, over TCP and over UDP,
// against plain requests and replies on a socket of the same kind (a TCP
// stream, or one UDP datagram each way) to the same kind of logger with the
// same block size and window: requests built once, replies taken whole at
// their known size and checked with the same CRC, nothing else.
// "ratio" is the protocol's throughput over the plain socket's, the median
// over the iterations; the goal is at least 0.8 on a quiet machine and 0.7
// on a loaded one. "cpu_ratio" is the protocol's processor time over the
// plain socket's for the same bytes; the goal is at most 1.2. Beside them
// the times the threads slept per request on each side, for a sleep and
// its wake-up are a large part of a request's processor time. The
// simulated loggers run in a process of their own, so that the processor
// time of this one is the reading side's alone.
#include "benchmarks/bench_goals.h"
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
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlock = 1024;
constexpr int kWindow = 2;
constexpr int kLength = 262144; // all of area 47
constexpr int kReplySize = 3 + 7 + 2 + kBlock + 2;
constexpr double kCpuGoal = 1.2;

double WallGoal()
{
    return benchgoals::MachineLoaded() ? 0.7 : 0.8;
}

// The simulated loggers, served by a child process until this object goes:
// over TCP one for the protocol and one for the plain socket, for a logger
// takes one connection at a time; over UDP one for both, answering whoever
// sent last, so that both sides wait on the wake-ups of the same thread
// (each on a thread of its own, one side could get the better placed
// thread for a whole run of a quiet machine).
class LoggerProcess {
public:
    struct Ports {
        std::uint16_t tcp[2];
        std::uint16_t udp;
        std::uint32_t loopback;
    };

    LoggerProcess()
    {
        int ports[2], hold[2];
        if (pipe(ports) != 0 || pipe(hold) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(ports[0]);
            close(hold[1]);
            {
                simlogger::SimNetServer tcp[2], udp;
                const Ports served {{tcp[0].TcpPort(), tcp[1].TcpPort()}, udp.UdpPort(), udp.LoopbackIndex()};
                if (write(ports[1], &served, sizeof served) != sizeof served)
                    _exit(1);
                // Serves until the parent closes its end.
                char byte;
                while (read(hold[0], &byte, 1) > 0) {
                }
            }
            _exit(0);
        }
        close(ports[1]);
        close(hold[0]);
        m_hold = hold[1];
        m_ready = m_child > 0 && read(ports[0], &m_ports, sizeof m_ports) == sizeof m_ports;
        close(ports[0]);
    }
    ~LoggerProcess()
    {
        if (m_hold >= 0)
            close(m_hold);
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
    }
    LoggerProcess(const LoggerProcess&) = delete;
    LoggerProcess& operator=(const LoggerProcess&) = delete;

    bool Ready() const { return m_ready; }
    const Ports& Served() const { return m_ports; }

private:
    pid_t m_child = -1;
    int m_hold = -1;
    bool m_ready = false;
    Ports m_ports {};
};

// The times the reading thread slept: its voluntary context switches.
long ThreadSleeps()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Those of all the process's threads.
long ProcessSleeps()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Started before the benchmarks start any thread.
LoggerProcess* g_loggers = nullptr;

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

int PlainConnect(const LoggerProcess::Ports& ports, bool stream)
{
    int fd;
    if (stream) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(ports.tcp[1]);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else {
        fd = socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(ports.udp);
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

// Gives the handle back: both sides of UDP share one logger, whose handles
// run out when a plain session leaves its own behind.
void PlainClose(int fd, bool stream, std::uint8_t handle)
{
    const simlogger::Bytes close = simlogger::EncodeFrame({4, 1, handle, 0xAB});
    send(fd, close.data(), close.size(), 0);
    std::uint8_t reply[3 + 5 + 2] = {};
    Take(fd, stream, reply, sizeof reply);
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
    if (g_loggers == nullptr || !g_loggers->Ready()) {
        state.SkipWithError("the simulated loggers did not start");
        return;
    }
    const LoggerProcess::Ports& ports = g_loggers->Served();
    kvrtest::FakeDiscovery discovery;
    discovery.devices = {stream ? kvrtest::Ipv4Device("127.0.0.1", ports.tcp[0])
                                : kvrtest::Ipv6Device("::1", ports.udp, ports.loopback)};
    CIPDiscoverySettings settings;
    settings.ServiceTypes = {"_quarn-0E._udp"};
    settings.Key = "4321";
    CGatewayToLocalCommsProtocol protocol(new CGatewayDriver_WinSock(settings), 3);
    protocol.SetReadBlockSize(kBlock);
    protocol.SetMaxOutstanding(kWindow);
    std::vector<std::uint8_t> buffer(kLength);

    const int plain = PlainConnect(ports, stream);
    const std::uint8_t plainHandle = PlainOpen(plain, stream);
    std::vector<std::uint8_t> plainBuffer(kLength);

    benchpair::PairedRatio pair;
    long sleeps = 0, plainSleeps = 0, processSleeps = 0, plainProcessSleeps = 0, steps = 0;
    for (auto _ : state) {
        int read = 0;
        const bool ran = pair.Step(
            state,
            [&] {
                const long slept = ThreadSleeps(), processSlept = ProcessSleeps();
                const auto start = Clock::now();
                read = protocol.Read(buffer.data(), kLength, MemoryArea::VenueGps, 0);
                sleeps += ThreadSleeps() - slept;
                processSleeps += ProcessSleeps() - processSlept;
                return read == kLength ? std::chrono::duration<double>(Clock::now() - start).count() : -1.0;
            },
            [&] {
                const long slept = ThreadSleeps(), processSlept = ProcessSleeps();
                const double seconds = PlainSeconds(plain, stream, plainHandle, plainBuffer);
                plainSleeps += ThreadSleeps() - slept;
                plainProcessSleeps += ProcessSleeps() - processSlept;
                return seconds > 0 ? seconds : -1.0;
            });
        ++steps;
        benchmark::DoNotOptimize(read);
        if (!ran || plainBuffer != buffer) {
            state.SkipWithError("the two reads differ");
            break;
        }
    }
    PlainClose(plain, stream, plainHandle);
    close(plain);
    pair.Report(state, kLength, WallGoal());
    const double requests = static_cast<double>(steps) * (kLength / kBlock);
    state.counters["sleeps/req"] = requests > 0 ? static_cast<double>(sleeps) / requests : 0;
    state.counters["plain_sleeps/req"] = requests > 0 ? static_cast<double>(plainSleeps) / requests : 0;
    state.counters["all_sleeps/req"] = requests > 0 ? static_cast<double>(processSleeps) / requests : 0;
    state.counters["plain_all_sleeps/req"] = requests > 0 ? static_cast<double>(plainProcessSleeps) / requests : 0;
}

void BM_GatewayReadOverTcp(benchmark::State& state) { ReadOverIp(state, true); }
void BM_GatewayReadOverUdp(benchmark::State& state) { ReadOverIp(state, false); }

BENCHMARK(BM_GatewayReadOverTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GatewayReadOverUdp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    LoggerProcess loggers;
    g_loggers = &loggers;
    const int result = benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintLoad();
        for (const char* transport : {"Tcp", "Udp"}) {
            const std::string function = std::string("BM_GatewayReadOver") + transport;
            const std::string what = std::string("gateway read over ") + (transport[0] == 'T' ? "TCP" : "UDP");
            benchgoals::PrintGoalAtLeast(what + ", throughput against a plain socket",
                                         reporter.Counter(function, "", "ratio"), WallGoal());
            benchgoals::PrintGoal(what + ", processor time against a plain socket",
                                  reporter.Counter(function, "", "cpu_ratio"), kCpuGoal);
            std::printf("  %s, sleeps per request of the reading thread: %.2f (plain socket %.2f), of all "
                        "threads: %.2f (plain socket %.2f)\n",
                        what.c_str(), reporter.Counter(function, "", "sleeps/req"),
                        reporter.Counter(function, "", "plain_sleeps/req"),
                        reporter.Counter(function, "", "all_sleeps/req"),
                        reporter.Counter(function, "", "plain_all_sleeps/req"));
        }
    });
    g_loggers = nullptr;
    return result;
}
