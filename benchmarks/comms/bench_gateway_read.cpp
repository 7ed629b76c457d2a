// Memory reads from the simulated logger over the in-process pipe through
// the program's gateway protocol, against a plain request/response stream
// to the same logger with the same block size and window: requests built
// once, replies taken whole at their known size and checked with the same
// CRC, but no matching, no resynchronisation and no recovery.
// "ratio" is the protocol's throughput over the plain stream's; the goal is
// at least 0.8.
#include "benchmarks/bench_goals.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "foundation/crc.h"
#include "tests/simlogger/sim_frame_codec.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Must divide kLength evenly and fit the two size bytes of a request. 262144 / 1024 gives 256
// blocks, just enough for the one-byte number in each plain request to run 0 to 255 without
// repeating.
constexpr int kBlock = 1024;
constexpr int kWindow = 2;
constexpr int kLength = 262144; // all of area 47
constexpr double kGoal = 0.8;

// The reply is 3 bytes of framing, 5 of body and 2 of CRC; the handle is the body's third byte,
// hence index 3 + 2 = 5.
std::uint8_t PlainOpen(simlogger::SimLogger& logger)
{
    const simlogger::Bytes open = simlogger::EncodeFrame({5, 0, 0, 0xAA, 0});
    logger.Receive(open.data(), open.size());
    std::uint8_t reply[3 + 5 + 2];
    logger.Transmit(reply, sizeof reply);
    return reply[5];
}

// Returns the seconds for the whole area, or 0 when a block fails its CRC. The buffer must hold
// kLength bytes.
double PlainSeconds(simlogger::SimLogger& logger, std::uint8_t handle, std::vector<std::uint8_t>& buffer)
{
    const int blocks = kLength / kBlock;
    std::vector<simlogger::Bytes> requests;
    for (int i = 0; i < blocks; ++i) {
        const std::uint32_t offset = static_cast<std::uint32_t>(i * kBlock);
        // The first body byte is the body's own length, 12. Offset and size go high byte first:
        // block 5 starts at 5120 (0x1400), sent as 0, 0, 0x14, 0.
        requests.push_back(simlogger::EncodeFrame(
            {12, 4, handle, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(offset >> 24),
             static_cast<std::uint8_t>(offset >> 16), static_cast<std::uint8_t>(offset >> 8),
             static_cast<std::uint8_t>(offset), kBlock >> 8, kBlock & 0xFF, MemoryArea::VenueGps, 0}));
    }
    // Data starts at 3 + 7 + 2 = 12 and its CRC follows at 1036, high byte first.
    std::vector<std::uint8_t> frame(3 + 7 + 2 + kBlock + 2);
    // Requests and frame are ready by now, so neither is timed.
    const auto start = Clock::now();
    int sent = 0;
    // Fills the window; from then on each reply releases one request, so no more than kWindow are
    // outstanding.
    for (; sent < kWindow; ++sent)
        logger.Receive(requests[sent].data(), requests[sent].size());
    for (int done = 0; done < blocks; ++done) {
        logger.Transmit(frame.data(), frame.size());
        const std::uint16_t crc = CalcCrc16(frame.data() + 12, kBlock, 0xFFFF);
        if (crc != ((frame[12 + kBlock] << 8) | frame[13 + kBlock]))
            return 0;
        // The place comes from the count of replies alone, so they must arrive in request order.
        std::memcpy(buffer.data() + done * kBlock, frame.data() + 12, kBlock);
        if (sent < blocks) {
            logger.Receive(requests[sent].data(), requests[sent].size());
            ++sent;
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_GatewayReadOverPipe(benchmark::State& state)
{
    // Declared before the protocol, so it is destroyed after it.
    simlogger::SimLogger logger;
    auto* driver = new simlogger::SimPipeDriver(logger);
    CGatewayToLocalCommsProtocol protocol(driver, 3);
    protocol.SetReadBlockSize(kBlock);
    protocol.SetMaxOutstanding(kWindow);
    std::vector<std::uint8_t> buffer(kLength);
    simlogger::SimLogger plainLogger;
    std::vector<std::uint8_t> plainBuffer(kLength);
    const std::uint8_t plainHandle = PlainOpen(plainLogger);

    double protocolSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        // Both sides are timed with the same clock, since the ratio compares them directly.
        const auto start = Clock::now();
        const int read = protocol.Read(buffer.data(), kLength, MemoryArea::VenueGps, 0);
        protocolSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(read);

        state.PauseTiming();
        plainSeconds += PlainSeconds(plainLogger, plainHandle, plainBuffer);
        state.ResumeTiming();
        if (read != kLength || plainBuffer != buffer) {
            state.SkipWithError("the two reads differ");
            break;
        }
    }
    const double bytes = static_cast<double>(state.iterations()) * kLength;
    state.counters["MB/s"] = protocolSeconds > 0 ? bytes / protocolSeconds / 1e6 : 0;
    state.counters["plain_MB/s"] = plainSeconds > 0 ? bytes / plainSeconds / 1e6 : 0;
    // Both sides move the same bytes, so throughput over throughput reduces to inverted times: 8
    // ms plain against 10 ms gives 0.8.
    state.counters["ratio"] = (protocolSeconds > 0 && plainSeconds > 0) ? plainSeconds / protocolSeconds : 0;
    state.counters["goal_ratio_min"] = kGoal;
}

BENCHMARK(BM_GatewayReadOverPipe)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        // The function and counter names must match those registered and set above.
        benchgoals::PrintGoalAtLeast("gateway read over the pipe, throughput against a plain stream",
                                     reporter.Counter("BM_GatewayReadOverPipe", "", "ratio"), kGoal);
    });
}
