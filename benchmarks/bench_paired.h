#pragma once

// An operation against a plain transfer of the same bytes, once each per
// iteration, taking turns at going first. The figure is the median over the
// iterations of the plain side's time over the operation's, so that a stall
// of the shared machine during one run (some last ten times the usual)
// weighs on neither side. The processor time of the whole process is taken
// around each side as well, for operations whose threads are the process's
// own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace benchpair {

class PairedRatio {
public:
    // Each side times itself and gives its seconds, or a negative number
    // when it failed; the plain side runs with the benchmark's clock paused.
    // False when either side failed.
    template <typename Operation, typename Plain>
    bool Step(benchmark::State& state, Operation operation, Plain plain)
    {
        const bool plainFirst = m_ratios.size() % 2 == 1;
        double plainSeconds = 0, plainCpu = 0, cpu = 0;
        if (plainFirst)
            plainSeconds = Paused(state, plain, plainCpu);
        const double cpuStart = ProcessCpuSeconds();
        const double seconds = operation();
        cpu = ProcessCpuSeconds() - cpuStart;
        if (!plainFirst)
            plainSeconds = Paused(state, plain, plainCpu);
        if (seconds <= 0 || plainSeconds <= 0)
            return false;
        m_seconds += seconds;
        m_plainSeconds += plainSeconds;
        m_fastest = m_ratios.empty() ? seconds : std::min(m_fastest, seconds);
        m_plainFastest = m_ratios.empty() ? plainSeconds : std::min(m_plainFastest, plainSeconds);
        m_ratios.push_back(plainSeconds / seconds);
        m_cpu += cpu;
        m_plainCpu += plainCpu;
        if (plainCpu > 0)
            m_cpuRatios.push_back(cpu / plainCpu);
        return true;
    }

    // The counters "MB/s" and "plain_MB/s" for bytes moved per iteration,
    // "ratio" and its goal; beside them the processor time per megabyte of
    // each side, "cpu_us/MB" and "plain_cpu_us/MB", and "cpu_ratio", the
    // median of the operation's processor time over the plain side's.
    void Report(benchmark::State& state, double bytesPerIteration, double goal)
    {
        const double bytes = static_cast<double>(m_ratios.size()) * bytesPerIteration;
        state.counters["MB/s"] = m_seconds > 0 ? bytes / m_seconds / 1e6 : 0;
        state.counters["plain_MB/s"] = m_plainSeconds > 0 ? bytes / m_plainSeconds / 1e6 : 0;
        state.counters["ratio"] = Median(m_ratios);
        state.counters["goal_ratio_min"] = goal;
        state.counters["cpu_us/MB"] = bytes > 0 ? m_cpu * 1e12 / bytes : 0;
        state.counters["plain_cpu_us/MB"] = bytes > 0 ? m_plainCpu * 1e12 / bytes : 0;
        state.counters["cpu_ratio"] = Median(m_cpuRatios);
    }

    // For an operation that is to take at most goal times the plain side:
    // the counters "ms" and "plain_ms" per iteration, "fastest_ms" and
    // "plain_fastest_ms" of the fastest iterations, and "ratio", the median
    // of the operation's time over the plain side's.
    void ReportTimes(benchmark::State& state, double goal)
    {
        const double steps = static_cast<double>(m_ratios.size());
        state.counters["ms"] = steps > 0 ? m_seconds * 1000 / steps : 0;
        state.counters["plain_ms"] = steps > 0 ? m_plainSeconds * 1000 / steps : 0;
        state.counters["fastest_ms"] = m_fastest * 1000;
        state.counters["plain_fastest_ms"] = m_plainFastest * 1000;
        std::vector<double> times;
        for (double ratio : m_ratios)
            times.push_back(1 / ratio);
        state.counters["ratio"] = Median(times);
        state.counters["goal_ratio_max"] = goal;
    }

private:
    static double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }

    static double ProcessCpuSeconds()
    {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    template <typename Side>
    static double Paused(benchmark::State& state, Side side, double& cpu)
    {
        state.PauseTiming();
        const double start = ProcessCpuSeconds();
        const double seconds = side();
        cpu = ProcessCpuSeconds() - start;
        state.ResumeTiming();
        return seconds;
    }

    double m_seconds = 0;
    double m_plainSeconds = 0;
    double m_fastest = 0;
    double m_plainFastest = 0;
    double m_cpu = 0;
    double m_plainCpu = 0;
    std::vector<double> m_ratios;
    std::vector<double> m_cpuRatios;
};

} // namespace benchpair
