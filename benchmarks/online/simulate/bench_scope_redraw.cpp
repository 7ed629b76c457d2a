// One redraw of the oscilloscope view: a full display copy of 5000 samples
// drawn into its off-screen image with the graticule on and copied to the
// screen image. The figure is the CPU time of one redraw; the goal is at most
// 10 ms, a tenth of the 100 ms between redraws, also with the values zoomed.

#include "app/controls/graph_interaction.h"
#include "benchmarks/bench_goals.h"
#include "online/simulate/form_scope_view.h"
#include "tests/online/simulate/simulate_config.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct Environment {
    Environment()
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
    }
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

void ScopeRedraw(benchmark::State& state, bool zoomed)
{
    // No comms and no slot: no read thread, the samples are the benchmark's.
    // The channel of the configuration's dictionary: speeds in km/h.
    simtest::SimConfig config;
    TFormScopeView view(nullptr, simtest::kFirstLive, -1, nullptr, &config.Document);
    view.TimerRedraw->stop();
    GraphPoints samples;
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
        samples.push_back({static_cast<std::int16_t>(50 + 45 * std::sin(i / 40.0)), static_cast<std::uint32_t>(15 * i)});
    view.AppendSamples(samples);
    view.TimerRedrawTimer();
    if (view.DisplayCopy().size() != samples.size() || !view.Context().ShowGraticule)
        state.SkipWithError("the view does not hold the full display copy");
    if (zoomed) {
        view.Graph().ZoomAt(view.Graph().Plot().center(), 0.5, GraphZoomAxis::Y);
        if (view.Graph().AtHome())
            state.SkipWithError("the values did not zoom");
    }
    for (auto _ : state)
        view.DrawView();
    benchgoals::SetItems(state, 1);
}

void BM_ScopeRedraw(benchmark::State& state)
{
    ScopeRedraw(state, false);
}

void BM_ScopeRedrawZoomed(benchmark::State& state)
{
    ScopeRedraw(state, true);
}

BENCHMARK(BM_ScopeRedraw)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ScopeRedrawZoomed)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    const auto environment = std::make_unique<Environment>();
    benchgoals::GoalReporter reporter;
    benchgoals::Run(argc, argv, reporter);
    benchgoals::PrintGoal("CPU time of one oscilloscope redraw of 5000 samples (ms)",
                          reporter.NsPerItem("BM_ScopeRedraw", 5000) / 1e6, 10.0);
    benchgoals::PrintGoal("CPU time of one oscilloscope redraw of 5000 samples, values zoomed (ms)",
                          reporter.NsPerItem("BM_ScopeRedrawZoomed", 5000) / 1e6, 10.0);
    return 0;
}
