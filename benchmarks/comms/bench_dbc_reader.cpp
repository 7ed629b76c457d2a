// The DBC reader on the two shapes of large file: one message of 100,000
// signals, and 64 MB of messages of eight signals each (the largest file
// the import reads). The figures are the time of one read, goal under 2 s
// each, and the heap the reading holds at its peak with the file's own
// bytes, as a multiple of the file, goal under 3. A third file has a
// broken line before each of a message's 100,000 signals, the message
// taken up again after each: its time, goal under 2 s, stays linear.
#include "benchmarks/bench_goals.h"
#include "comms/dbc_reader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <malloc.h>

namespace {

constexpr double kGoalMs = 2000;
constexpr double kGoalMemory = 3;

std::string ManySignals(int signals)
{
    std::string text = "VERSION \"\"\n\nBU_: Ecu Logger\n\nBO_ 1024 Wide: 64 Ecu\n";
    for (int s = 0; s < signals; ++s)
        text += " SG_ Signal_" + std::to_string(s) + " : " + std::to_string(s % 512) + "|1@1+ (1,0) [0|1] \"\" Logger\n";
    return text;
}

std::string ManyMessages(std::size_t bytes)
{
    static const char* const kUnits[] = {"C", "kPa", "rpm", "V"};
    std::string text;
    text.reserve(bytes + 4096);
    text += "VERSION \"\"\n\nBU_: Ecu Logger\n\n";
    for (int m = 0; text.size() < bytes - 1024; ++m) {
        const std::string id = std::to_string(0x80000000u + static_cast<unsigned>(m));
        text += "BO_ " + id + " Message_" + std::to_string(m) + ": 8 Ecu\n";
        for (int s = 0; s < 8; ++s)
            text += " SG_ Value_" + std::to_string(m) + "_" + std::to_string(s) + " : " + std::to_string(8 * s + 7)
                    + "|8@0+ (0.5,-40) [-40|87.5] \"" + kUnits[s % 4] + "\" Logger\n";
        text += "\n";
    }
    return text;
}

// A lone CM_, or a signal's comment without its ';', before each signal.
std::string BrokenLines(int signals)
{
    std::string text = "VERSION \"\"\n\nBU_: Ecu Logger\n\nBO_ 1024 Wide: 64 Ecu\n";
    for (int s = 0; s < signals; ++s) {
        const std::string name = "Signal_" + std::to_string(s);
        text += s % 2 == 0 ? "CM_\n" : "CM_ SG_ 1024 Signal_" + std::to_string(s - 1) + " \"Comment\"\n";
        text += " SG_ " + name + " : " + std::to_string(s % 512) + "|1@1+ (1,0) [0|1] \"\" Logger\n";
    }
    return text;
}

// The bytes the program holds from the heap now, and at most since the
// last reset: every allocation of this program goes through the operators
// below.
std::atomic<long long> g_held {0};
std::atomic<long long> g_peak {0};

void Held(long long change)
{
    const long long now = g_held += change;
    long long peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

// The peak memory of one read, with the file's bytes, over the file's size.
double PeakMemory(const std::string& text)
{
    g_peak = g_held.load();
    const long long before = g_held;
    {
        std::string bytes = text;
        const DbcReading reading = ReadDbcText(std::move(bytes));
        benchmark::DoNotOptimize(reading);
    }
    return double(g_peak - before) / double(text.size());
}

void Read(benchmark::State& state, const std::string& text, std::size_t messages)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The file's bytes as the import holds them, handed to the reader.
        std::string bytes = text;
        state.ResumeTiming();
        const DbcReading reading = ReadDbcText(std::move(bytes));
        state.PauseTiming();
        if (!reading.Parsed() || reading.Database.Messages.size() != messages) {
            state.SkipWithError("the file did not read whole");
            break;
        }
        state.ResumeTiming();
    }
    benchgoals::SetItems(state, 1);
}

void BM_OneMessageOf100000Signals(benchmark::State& state)
{
    static const std::string text = ManySignals(100000);
    Read(state, text, 1);
}

void BM_SixtyFourMegabytes(benchmark::State& state)
{
    static const std::string text = ManyMessages(64 * 1024 * 1024);
    static const std::size_t messages = [] {
        std::size_t count = 0;
        for (std::size_t at = text.find("\nBO_ "); at != std::string::npos; at = text.find("\nBO_ ", at + 1))
            ++count;
        return count;
    }();
    Read(state, text, messages);
}

void BM_BrokenLineBeforeEachSignal(benchmark::State& state)
{
    static const std::string text = BrokenLines(100000);
    Read(state, text, 1);
}

BENCHMARK(BM_OneMessageOf100000Signals)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_SixtyFourMegabytes)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_BrokenLineBeforeEachSignal)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    Held(static_cast<long long>(malloc_usable_size(block)));
    return block;
}
void operator delete(void* block) noexcept
{
    if (block == nullptr)
        return;
    Held(-static_cast<long long>(malloc_usable_size(block)));
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintGoal("DBC file of one message of 100,000 signals read, ms",
                              reporter.NsPerItem("BM_OneMessageOf100000Signals", 1) / 1e6, kGoalMs);
        benchgoals::PrintGoal("  its peak memory with the file's bytes, times the file", PeakMemory(ManySignals(100000)),
                              kGoalMemory);
        benchgoals::PrintGoal("DBC file of 64 MB read, ms", reporter.NsPerItem("BM_SixtyFourMegabytes", 1) / 1e6,
                              kGoalMs);
        benchgoals::PrintGoal("  its peak memory with the file's bytes, times the file",
                              PeakMemory(ManyMessages(64 * 1024 * 1024)), kGoalMemory);
        benchgoals::PrintGoal("DBC file of a broken line before each of 100,000 signals read, ms",
                              reporter.NsPerItem("BM_BrokenLineBeforeEachSignal", 1) / 1e6, kGoalMs);
    });
}
