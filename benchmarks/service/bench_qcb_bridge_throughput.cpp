// 4 MiB of a CAN device's memory read by the memory-mode client (window 2,
// chunks of 1024 bytes) through an interface's UDP side, its gateway and the
// interface handle on the fake USB library, against the same client's same
// reads over a plain UDP socket whose far end hands each datagram to a twin
// interface through a handle of its own and sends back the answer: no
// peers, no slots, no pending requests. Both sides share the client and its
// transport, so that the figure is the bridge's own cost. "ratio" is the
// bridge's throughput over the plain loop's, the median over the
// iterations; the goal is at least 0.8 with interfaces that answer at
// once, and at least 0.95 with interfaces whose answers wait out a USB
// microframe (125 us) after the request, on both sides. Beside it: the time each request
// takes more through the bridge than through the plain loop, against the
// machine's own hand-off between two threads (goal: at most 1.5 of them),
// and how often the bridge's threads sleep and are woken per request,
// counted from their voluntary context switches (goal: at most 1.5).
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_paired.h"
#include "service/gw/rqv_protocol.h"
#include "service/qcb/ftdi_device_access.h"
#include "service/qcb/gateway.h"
#include "service/qcb/udp_side.h"
#include "tests/service/gw/udp_client_transport.h"
#include "tests/service/qcb/support/fake_usb.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using simlogger::Bytes;
constexpr std::uint32_t kLength = 4u << 20;
constexpr std::uint16_t kChunk = 1024;
constexpr std::uint8_t kWindow = 2;
constexpr std::uint8_t kArea = 8;
constexpr double kGoal = 0.8;
constexpr double kMicroframeGoal = 0.95;
constexpr long long kMicroframeUs = 125;
constexpr std::uint32_t kRequests = kLength / kChunk;
constexpr double kSleepsGoal = 1.5;
constexpr double kAddedGoal = 1.5;

// The process's threads.
std::vector<std::string> Threads()
{
    std::vector<std::string> threads;
    std::error_code failed;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failed))
        threads.push_back(task.path().filename().string());
    std::sort(threads.begin(), threads.end());
    return threads;
}

// The voluntary context switches of the threads: the times they slept and
// were woken.
long long Sleeps(const std::vector<std::string>& threads)
{
    long long total = 0;
    for (const std::string& thread : threads) {
        std::ifstream status("/proc/self/task/" + thread + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stoll(line.substr(line.find(':') + 1));
    }
    return total;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qrntest::qcb::FakeUsbDevice Interface(std::uint8_t port, long long answerDelayUs)
{
    qrntest::qcb::FakeUsbDevice device;
    device.ports = {port};
    device.answerDelay = std::chrono::microseconds(answerDelayUs);
    simlogger::SimCanDevice can;
    can.bus = 0;
    can.areas[0] = {0x00, 0x01};
    can.areas[1] = Bytes(64, 0);
    can.areas[kArea] = Bytes(kLength);
    for (std::uint32_t i = 0; i < kLength; ++i)
        can.areas[kArea][i] = std::uint8_t(i * 7 + (i >> 12));
    device.side->Logger().AddCanDevice(can);
    return device;
}

// The plain far end: each datagram to the twin interface, and each of its
// requests' answers back as a datagram of its own, as the gateway sends them.
class PlainLoop {
public:
    explicit PlainLoop(USB::FTDI::IHandle* handle) : m_handle(handle)
    {
        m_server = ::socket(AF_INET6, SOCK_DGRAM, 0);
        m_client = ::socket(AF_INET6, SOCK_DGRAM, 0);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        socklen_t length = sizeof address;
        ::bind(m_server, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(m_server, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin6_port);
        // Only to end the loop: an empty datagram.
        ::connect(m_client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        m_thread = std::thread([this] { Serve(); });
    }
    ~PlainLoop()
    {
        ::send(m_client, "", 0, 0);
        m_thread.join();
        ::close(m_client);
        ::close(m_server);
        m_handle->Close();
        m_handle->Release();
    }

    std::uint16_t Port() const { return m_port; }

private:
    void Serve()
    {
        std::uint8_t in[2048];
        for (;;) {
            sockaddr_in6 from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(m_server, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0 || m_handle->Write(in, std::int32_t(n)) != n)
                return;
            // The client sends its window's requests in one datagram; none
            // of them carries a payload.
            for (ssize_t at = 0; at + 4 <= n; at += 3 + in[at + 3] + 2)
                if (!Answer(from, fromLength))
                    return;
        }
    }

    bool Answer(const sockaddr_in6& to, socklen_t toLength)
    {
        std::uint8_t out[4096];
        if (m_handle->Read(out, 8) != 8)
            return false;
        const int header = out[3];
        if (m_handle->Read(out + 8, header - 3) != header - 3)
            return false;
        std::int32_t total = 3 + header + 2;
        if (header == 7 && (out[4] & 0x0F) == 4 && out[7] == 0) {
            const std::int32_t payload = (out[8] << 8) | out[9];
            if (payload && m_handle->Read(out + total, payload + 2) != payload + 2)
                return false;
            total += payload ? payload + 2 : 0;
        }
        return ::sendto(m_server, out, std::size_t(total), 0, reinterpret_cast<const sockaddr*>(&to), toLength)
               == total;
    }

    USB::FTDI::IHandle* m_handle;
    int m_server = -1;
    int m_client = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

void BM_QcbBridgeThroughput(benchmark::State& state)
{
    qrntest::qcb::CFakeUsb usb;
    usb.Attach(Interface(1, state.range(0)));
    usb.Attach(Interface(2, state.range(0)));
    if (!USB::FTDI::Load()) {
        state.SkipWithError("the fake USB library did not load");
        return;
    }
    USB::FTDI::IHandle* handle = USB::FTDI::Open(0x01010000);
    USB::FTDI::IHandle* twinHandle = USB::FTDI::Open(0x01020000);
    if (!handle || !twinHandle) {
        state.SkipWithError("the interfaces did not open");
        return;
    }
    // The bridge's server side: the threads its gateway and UDP side start.
    const std::vector<std::string> before = Threads();
    auto gateway = QCB::GW::CreateGateway(handle);
    const std::uint16_t port = QCB::UDP::CreateUdpService(gateway.get(), 23);
    std::vector<std::string> server;
    const std::vector<std::string> after = Threads();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(server));
    auto transport = std::make_shared<qrntest::UdpClientTransport>(port);
    qrn::gw::CRQVProtocol client(transport);
    if (port == 0 || client.Open(0x280, 0x200, 0, kChunk, kChunk, kWindow, 0, false, 0) != 0) {
        state.SkipWithError("the client did not open its handle");
        return;
    }

    // The plain side's client opens the twin's handle through the plain loop.
    PlainLoop plain(twinHandle);
    auto plainTransport = std::make_shared<qrntest::UdpClientTransport>(plain.Port());
    qrn::gw::CRQVProtocol plainClient(plainTransport);
    if (plain.Port() == 0 || plainClient.Open(0x280, 0x200, 0, kChunk, kChunk, kWindow, 0, false, 0) != 0) {
        state.SkipWithError("the plain side did not open its handle");
        return;
    }

    std::vector<std::uint8_t> buffer(kLength);
    std::vector<std::uint8_t> plainBuffer(kLength);
    benchpair::PairedRatio pair;
    std::vector<double> sleeps, added;
    for (auto _ : state) {
        std::uint32_t read = 0;
        double bridgeSeconds = 0, plainSeconds = 0;
        const bool ran = pair.Step(
            state,
            [&] {
                const long long slept = Sleeps(server);
                const auto start = Clock::now();
                const auto result = client.Read(buffer.data(), kLength, kArea, 0, &read, nullptr);
                bridgeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                sleeps.push_back(double(Sleeps(server) - slept) / kRequests);
                return result == 0 && read == kLength ? bridgeSeconds : -1.0;
            },
            [&] {
                std::uint32_t plainRead = 0;
                const auto start = Clock::now();
                const auto result = plainClient.Read(plainBuffer.data(), kLength, kArea, 0, &plainRead, nullptr);
                plainSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                return result == 0 && plainRead == kLength ? plainSeconds : -1.0;
            });
        if (!ran || plainBuffer != buffer) {
            state.SkipWithError("the two reads differ");
            break;
        }
        added.push_back((bridgeSeconds - plainSeconds) * 1e6 / kRequests);
    }
    client.Close();
    plainClient.Close();
    pair.Report(state, kLength, state.range(0) > 0 ? kMicroframeGoal : kGoal);
    state.counters["sleeps/request"] = Median(sleeps);
    state.counters["added_us/request"] = Median(added);
}

// The median time a thread takes to wake another and be woken back, halved:
// what each hand-off between threads costs on this machine. Between a
// request leaving the client and its answer going back, the plain loop
// wakes one thread, and so does the bridge with an interface that answers
// at once (the UDP side's takes the answer); with a slower one it wakes the
// gateway's reader as well.
double HandOffMicroseconds()
{
    constexpr int kRounds = 2000;
    std::mutex lock;
    std::condition_variable changed;
    int turn = 0;
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            std::unique_lock hold(lock);
            changed.wait(hold, [&] { return turn == 1; });
            turn = 0;
            changed.notify_all();
        }
    });
    std::vector<double> rounds;
    rounds.reserve(kRounds);
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        std::unique_lock hold(lock);
        turn = 1;
        changed.notify_all();
        changed.wait(hold, [&] { return turn == 0; });
        rounds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    partner.join();
    std::nth_element(rounds.begin(), rounds.begin() + kRounds / 2, rounds.end());
    return rounds[kRounds / 2] / 2;
}

BENCHMARK(BM_QcbBridgeThroughput)->Arg(0)->Arg(kMicroframeUs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

} // namespace

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintLoad();
        const double handOff = HandOffMicroseconds();
        std::printf("thread hand-off on this machine: %.1f us\n", handOff);
        const double added = reporter.Counter("BM_QcbBridgeThroughput", "0", "added_us/request");
        std::printf("QCB bridge, time added per request: %.1f us\n", added);
        benchgoals::PrintGoal("QCB bridge, time added per request in hand-offs", added / handOff, kAddedGoal);
        benchgoals::PrintGoal("QCB bridge, server-side sleeps per request",
                              reporter.Counter("BM_QcbBridgeThroughput", "0", "sleeps/request"), kSleepsGoal);
        std::printf("QCB bridge read: %.1f MB/s, plain UDP loop: %.1f MB/s\n",
                    reporter.Counter("BM_QcbBridgeThroughput", "0", "MB/s"),
                    reporter.Counter("BM_QcbBridgeThroughput", "0", "plain_MB/s"));
        benchgoals::PrintGoalAtLeast("QCB bridge read, throughput against a plain UDP loop",
                                     reporter.Counter("BM_QcbBridgeThroughput", "0", "ratio"), kGoal);
        const std::string microframe = std::to_string(kMicroframeUs);
        benchgoals::PrintGoalAtLeast("QCB bridge read, interfaces answering after a USB microframe",
                                     reporter.Counter("BM_QcbBridgeThroughput", microframe, "ratio"),
                                     kMicroframeGoal);
    });
}
