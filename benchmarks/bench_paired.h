#pragma once

// An operation against a plain transfer of the same bytes, once each per
// iteration, taking turns at going first. The figure is the median over the
// iterations of the plain side's time over the operation's, so that a stall
// of the shared machine during one run (some last ten times the usual)
// weighs on neither side.

#include <benchmark/benchmark.h>

#include <algorithm>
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
        double plainSeconds = 0;
        if (plainFirst)
            plainSeconds = Paused(state, plain);
        const double seconds = operation();
        if (!plainFirst)
            plainSeconds = Paused(state, plain);
        if (seconds <= 0 || plainSeconds <= 0)
            return false;
        m_seconds += seconds;
        m_plainSeconds += plainSeconds;
        m_ratios.push_back(plainSeconds / seconds);
        return true;
    }

    // The counters "MB/s" and "plain_MB/s" for bytes moved per iteration,
    // "ratio" and its goal.
    void Report(benchmark::State& state, double bytesPerIteration, double goal)
    {
        const double bytes = static_cast<double>(m_ratios.size()) * bytesPerIteration;
        state.counters["MB/s"] = m_seconds > 0 ? bytes / m_seconds / 1e6 : 0;
        state.counters["plain_MB/s"] = m_plainSeconds > 0 ? bytes / m_plainSeconds / 1e6 : 0;
        std::vector<double> sorted = m_ratios;
        std::sort(sorted.begin(), sorted.end());
        state.counters["ratio"] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        state.counters["goal_ratio_min"] = goal;
    }

private:
    template <typename Side>
    static double Paused(benchmark::State& state, Side side)
    {
        state.PauseTiming();
        const double seconds = side();
        state.ResumeTiming();
        return seconds;
    }

    double m_seconds = 0;
    double m_plainSeconds = 0;
    std::vector<double> m_ratios;
};

} // namespace benchpair
