// Building the configuration tree of a full image whose channel references
// name 10 distinct channels, and of the same image naming 6,000: the cost per
// reference must be the same (goal: the 6,000-channel image's cost per
// reference at most 1.5 times the 10-channel one's, each the fastest of five
// repetitions).
#include "benchmarks/bench_home.h"
#include "benchmarks/maths/full_image.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "maths/cfg_chan_desc_list_t.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Tree = CDeviceConfigTree<Dev_WFT>;

constexpr double kGoal = 1.5;
std::map<std::int64_t, double> g_nsPerReference;

// The full image with every channel reference the reference list knows
// naming one of `distinct` channels in turn.
std::vector<std::uint8_t> ImageNaming(int distinct)
{
    std::vector<std::uint8_t> image = benchimage::FullImage();
    CCfgChanDescListT<Dev_WFT> list;
    list.Build(image.data(), image.size());
    int next = 0;
    for (CCfgChanDesc& desc : list.GetDescs()) {
        desc.GetIdent().Set(static_cast<std::int16_t>(1 + next));
        next = (next + 1) % distinct;
    }
    return image;
}

std::size_t CountReferences(const RQVSystem<Dev_WFT>& system)
{
    std::size_t count = system.GetInputs().size() + system.GetOutputs().size();
    for (const auto& child : system.GetChildren())
        count += CountReferences(*child);
    return count;
}

void BM_BuildConfigTree(benchmark::State& state)
{
    const std::vector<std::uint8_t> image = ImageNaming(static_cast<int>(state.range(0)));
    CDeviceConfigT<Dev_WFT> document;
    double seconds = 0;
    std::size_t references = 0;
    std::size_t channels = 0;
    for (auto _ : state) {
        // The build writes channel index words into the image.
        state.PauseTiming();
        std::memcpy(document.GetImage(), image.data(), image.size());
        state.ResumeTiming();
        const auto start = Clock::now();
        Tree tree(&document, 0);
        references = 0;
        for (const auto& root : tree.GetRootSystems())
            references += CountReferences(*root);
        channels = tree.GetChannels().size();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double perReference =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(references));
    state.counters["references"] = static_cast<double>(references);
    state.counters["channels"] = static_cast<double>(channels);
    state.counters["ns_per_reference"] = perReference;
    // The fastest repetition: other work on the machine only adds.
    auto [slot, added] = g_nsPerReference.emplace(state.range(0), perReference);
    if (!added)
        slot->second = std::min(slot->second, perReference);
}
BENCHMARK(BM_BuildConfigTree)->Arg(10)->Arg(6000)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchHome home;
    // No master channel file here: the dictionary must not ask for one.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_nsPerReference.size() == 2) {
        const double few = g_nsPerReference.begin()->second;
        const double many = g_nsPerReference.rbegin()->second;
        std::printf("configuration tree: 10 channels %.0f ns/reference  6000 channels %.0f ns/reference  ratio %.2f "
                    "(goal: at most %.1f) %s\n",
                    few, many, many / few, kGoal, many / few <= kGoal ? "holds" : "MISSED");
    }
    return 0;
}
