#pragma once

// Benchmarks that print each figure beside its goal once the table is out.
// A run says how many items one iteration handles in its counter "items";
// the figure of a run is the CPU time per item of its fastest repetition.
// Benchmarks whose figure is a counter of their own (a ratio) take the
// median of that counter over the repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace benchgoals {

class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items");
            if (run.error_occurred || run.run_type != Run::RT_Iteration || items == run.counters.end() ||
                items->second.value <= 0)
                continue;
            const double ns =
                run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit) / items->second.value;
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            const auto [it, fresh] = m_best.try_emplace(key, ns);
            if (!fresh)
                it->second = std::min(it->second, ns);
        }
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            for (const auto& [name, counter] : run.counters)
                m_counters[key + "#" + name].push_back(counter.value);
        }
    }

    // Nanoseconds per item of the benchmark with the argument; NaN when it
    // did not run.
    double NsPerItem(const std::string& function, long long arg) const
    {
        const auto it = m_best.find(function + "/" + std::to_string(arg));
        return it == m_best.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }
    // The same of a benchmark without arguments.
    double NsPerItem(const std::string& function) const
    {
        const auto it = m_best.find(function + "/");
        return it == m_best.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    }

    // The median over the repetitions of a counter the benchmark with the
    // arguments ("" for none, "16" or "16/2") set; NaN when it did not run.
    double Counter(const std::string& function, const std::string& args, const std::string& counter) const
    {
        const auto it = m_counters.find(function + "/" + args + "#" + counter);
        if (it == m_counters.end() || it->second.empty())
            return std::numeric_limits<double>::quiet_NaN();
        std::vector<double> values = it->second;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, double> m_best;
    std::map<std::string, std::vector<double>> m_counters;
};

inline void SetItems(benchmark::State& state, double items)
{
    state.counters["items"] = items;
}

// "what: figure (goal <= limit) ok", or "MISSED"; a figure that is not a
// number (the run failed or was filtered out) misses.
inline bool PrintGoal(const std::string& what, double figure, double limit)
{
    const bool ok = figure <= limit;
    std::printf("%s: %.2f (goal <= %.2f) %s\n", what.c_str(), figure, limit, ok ? "ok" : "MISSED");
    return ok;
}

// The same for a figure that is to reach the limit.
inline bool PrintGoalAtLeast(const std::string& what, double figure, double limit)
{
    const bool ok = figure >= limit;
    std::printf("%s: %.2f (goal >= %.2f) %s\n", what.c_str(), figure, limit, ok ? "ok" : "MISSED");
    return ok;
}

// The machine's load over the last minute for each of its processors; a
// machine counts as loaded from half of them busy.
inline double LoadPerProcessor()
{
    double load = 0;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load / std::max(1u, std::thread::hardware_concurrency());
}
inline bool MachineLoaded()
{
    return LoadPerProcessor() >= 0.5;
}
inline void PrintLoad()
{
    std::printf("machine load: %.2f per processor (%s)\n", LoadPerProcessor(), MachineLoaded() ? "loaded" : "quiet");
}

// The cost per item at each size and the growth from the smallest size to
// the largest, against a growth goal.
inline void PrintGrowth(const GoalReporter& reporter, const std::string& what, const std::string& function,
                        const std::vector<long long>& sizes, const std::string& item, double limit)
{
    std::printf("%s:", what.c_str());
    for (long long size : sizes)
        std::printf(" %lld -> %.1f ns/%s;", size, reporter.NsPerItem(function, size), item.c_str());
    std::printf("\n");
    PrintGoal("  growth " + std::to_string(sizes.front()) + " to " + std::to_string(sizes.back()),
              reporter.NsPerItem(function, sizes.back()) / reporter.NsPerItem(function, sizes.front()), limit);
}

// Runs the benchmarks the command line selects through the reporter. The
// repetitions of all sizes run interleaved at random, so that a busy spell
// of the machine does not fall on one size alone.
inline void Run(int argc, char** argv, GoalReporter& reporter)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        std::exit(1);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout.flush();
}

// The whole of a benchmark's main: runs the benchmarks, then hands what
// the reporter gathered to print.
template <class Print>
int Main(int argc, char** argv, Print print)
{
    GoalReporter reporter;
    Run(argc, argv, reporter);
    print(reporter);
    return 0;
}

} // namespace benchgoals
