// Building and destroying the configuration tree of a full image whose
// every word is filled, its channel references naming one of 10 distinct
// channels, and of the same image naming 6,000 and 30,000: the cost per
// reference must be the same (goal: the largest image's cost per reference
// at most 1.5 times the 10-channel one's, each the fastest of five
// repetitions). A full image holds fewer references than 30,000, so there
// every reference names a channel of its own; the counters say how many.
#include "benchmarks/bench_goals.h"
#include "benchmarks/bench_home.h"
#include "benchmarks/maths/full_image.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/tree/device_config_tree.h"
#include "maths/cfg_chan_desc_list_t.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Tree = CDeviceConfigTree<Dev_WFT>;

constexpr double kGoal = 1.5;
const std::vector<long long> kDistinct = {10, 6000, 30000};

// The full image with every word filled: every channel reference the
// reference list knows enabled and naming one of `distinct` channels in
// turn, every other word at least 1.
std::vector<std::uint8_t> ImageNaming(int distinct)
{
    std::vector<std::uint8_t> image = benchimage::FullImage();
    // Every word the full image leaves 0 holds 1: every count, flag and
    // enable word of every area is set.
    for (std::size_t i = 0; i + 1 < image.size(); i += 2)
        if (image[i] == 0 && image[i + 1] == 0)
            image[i] = 1;
    CCfgChanDescListT<Dev_WFT> list;
    list.Build(image.data(), image.size());
    int next = 0;
    const std::vector<CCfgChanDesc>& descs = std::as_const(list).GetDescs();
    for (const CCfgChanDesc& desc : descs) {
        if (desc.GetEnableOffset() != 0)
            SetImageWord(image, desc.GetEnableOffset(), desc.GetExpectedEnableValue());
        if (desc.GetSuppressOffset() != 0)
            SetImageWord(image, desc.GetSuppressOffset(), 0);
        SetImageWord(image, desc.GetIdentOffset(), static_cast<std::int16_t>(1 + next));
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

std::size_t CountSystems(const RQVSystem<Dev_WFT>& system)
{
    std::size_t count = 1;
    for (const auto& child : system.GetChildren())
        count += CountSystems(*child);
    return count;
}

void BM_BuildConfigTree(benchmark::State& state)
{
    const std::vector<std::uint8_t> image = ImageNaming(static_cast<int>(state.range(0)));
    CDeviceConfigT<Dev_WFT> document;
    std::size_t references = 0;
    std::size_t channels = 0;
    std::size_t systems = 0;
    for (auto _ : state) {
        // The build writes channel index words into the image.
        state.PauseTiming();
        document.WriteImage().Write(0, image);
        state.ResumeTiming();
        std::optional<Tree> tree(std::in_place, &document, 0);
        references = 0;
        systems = 0;
        for (const auto& root : tree->GetRootSystems()) {
            references += CountReferences(*root);
            systems += CountSystems(*root);
        }
        channels = tree->GetChannels().size();
        tree.reset();
    }
    state.counters["references"] = static_cast<double>(references);
    state.counters["channels"] = static_cast<double>(channels);
    state.counters["systems"] = static_cast<double>(systems);
    benchgoals::SetItems(state, static_cast<double>(references));
}
BENCHMARK(BM_BuildConfigTree)->Arg(10)->Arg(6000)->Arg(30000)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const BenchHome home;
    // No master channel file here: the dictionary must not ask for one.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintGrowth(reporter, "configuration tree, built and destroyed", "BM_BuildConfigTree",
                                kDistinct, "reference", kGoal);
    });
}
