// Contains in a loop of lookups over lists of 1,000 references to a full
// image's 78,305: the cost per lookup must not depend on the list's length
// (goal: the longest list's cost at most 1.5 times the shortest's). Timed
// for comparison, without goals: the walk without an index over the full
// list, building the reference list of a full image and the document's
// cached list.
#include "benchmarks/maths/full_image.h"
#include "channels/references/cfg_chan_desc_list_cache.h"
#include "maths/cfg_chan_desc_list_t.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct BenchDev {};

void BM_BuildChanDescListOfAFullImage(benchmark::State& state)
{
    std::vector<std::uint8_t> image = benchimage::FullImage();
    std::size_t references = 0;
    for (auto _ : state) {
        CCfgChanDescListT<BenchDev> list;
        list.Build(image.data(), image.size());
        references = list.GetDescs().size();
        benchmark::DoNotOptimize(list.GetDescs().data());
    }
    state.counters["references"] = static_cast<double>(references);
}
BENCHMARK(BM_BuildChanDescListOfAFullImage)->Unit(benchmark::kMillisecond);

// The document's second request with no structural edit in between.
void BM_CachedChanDescListRequest(benchmark::State& state)
{
    std::vector<std::uint8_t> image = benchimage::FullImage();
    CCfgChanDescListCache cache(&MakeCfgChanDescList<BenchDev>);
    cache.Get(image.data(), image.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Get(image.data(), image.size()));
}
BENCHMARK(BM_CachedChanDescListRequest)->Unit(benchmark::kNanosecond);

constexpr double kLengthGoal = 1.5;
constexpr int kLookups = 2000;
// Nanoseconds per lookup by list length, for the summary.
std::map<std::size_t, double> g_nsPerLookup;
double g_nsPerWalk = 0;

// The full image's list cut to its first `length` references (all of them
// for 0).
void BuildList(CCfgChanDescListT<BenchDev>& list, std::vector<std::uint8_t>& image, std::int64_t length)
{
    list.Build(image.data(), image.size());
    auto& descs = list.GetDescs();
    if (length > 0 && static_cast<std::size_t>(length) < descs.size())
        descs.erase(descs.begin() + length, descs.end());
}

// Identifiers 1 to 2,000, hits and misses; with batch set, inside one open
// lookup batch, else walking the list for each.
double TimeLookups(benchmark::State& state, bool batched)
{
    std::vector<std::uint8_t> image = benchimage::FullImage();
    CCfgChanDescListT<BenchDev> list;
    BuildList(list, image, state.range(0));
    CCfgChanDescList::CLookupBatch batch;
    if (batched)
        batch.Attach(&list);
    int found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int id = 1; id <= kLookups; ++id)
            found += list.Contains(static_cast<std::int16_t>(id)) ? 1 : 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(found);
    const double perLookup = seconds * 1e9 / (static_cast<double>(state.iterations()) * kLookups);
    state.counters["references"] = static_cast<double>(list.GetDescs().size());
    state.counters["ns_per_lookup"] = perLookup;
    if (batched)
        g_nsPerLookup[list.GetDescs().size()] = perLookup;
    else
        g_nsPerWalk = perLookup;
    return perLookup;
}

void BM_ContainsInALookupBatch(benchmark::State& state)
{
    TimeLookups(state, true);
}
BENCHMARK(BM_ContainsInALookupBatch)->Arg(1000)->Arg(10000)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ContainsWalkingTheList(benchmark::State& state)
{
    TimeLookups(state, false);
}
BENCHMARK(BM_ContainsWalkingTheList)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_nsPerLookup.size() > 1) {
        std::printf("Contains in a lookup batch:");
        for (const auto& [length, perLookup] : g_nsPerLookup)
            std::printf("  %zu references %.1f ns/lookup", length, perLookup);
        const double growth = g_nsPerLookup.rbegin()->second / g_nsPerLookup.begin()->second;
        std::printf("  longest/shortest %.2f (goal: at most %.1f) %s\n", growth, kLengthGoal,
                    growth <= kLengthGoal ? "holds" : "MISSED");
    }
    if (g_nsPerWalk > 0)
        std::printf("Contains walking the full list: %.0f ns/lookup (for comparison, no goal)\n", g_nsPerWalk);
    return 0;
}
