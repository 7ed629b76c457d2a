// Lookups of channels among lists of 1,000, 10,000 and 100,000 references
// (a full image's 78,305, cut or repeated), each list watching the writes
// of its image as a document's list does. A window fill that asks about
// every row in a lookup batch, and one lookup with no image write since the
// last, must cost the same at every length (goal: the longest list's cost
// at most 1.5 times the shortest's, each the fastest of five repetitions);
// one lookup in a batch opened for it must cost at most twice one without.
// The first lookup after a write compares the image bytes its answer
// depends on, and those the references were placed by, so it grows with
// the part of the image the list's outputs cover: at every length it must cost at most 1.5 times one comparison of
// a whole image with a copy (its growth is printed beside). Timed for
// comparison, without goals: building the reference list of a full image
// and the document's cached list.
#include "benchmarks/bench_goals.h"
#include "benchmarks/maths/full_image.h"
#include "channels/references/cfg_chan_desc_list_cache.h"
#include "channels/references/image_write_handle.h"
#include "maths/cfg_chan_desc_list_t.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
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

const std::vector<long long> kLengths = {1000, 10000, 100000};
constexpr double kOneLookupToImageCompare = 1.5;

// The full image's list cut to, or repeated up to, the length.
void BuildList(CCfgChanDescListT<BenchDev>& list, std::vector<std::uint8_t>& image, long long length)
{
    list.Build(image.data(), image.size());
    auto descs = list.GetDescs();
    const std::size_t built = descs.size();
    while (descs.size() < static_cast<std::size_t>(length))
        descs.push_back(descs[descs.size() % built]);
    descs.resize(static_cast<std::size_t>(length), descs.front());
}

// A window that shows a row for every reference and asks, in one lookup
// batch, whether the configuration generates each row's channel; the batch
// is opened and closed by each fill.
void BM_WindowFill(benchmark::State& state)
{
    std::vector<std::uint8_t> image = benchimage::FullImage();
    CCfgChanDescListT<BenchDev> list;
    BuildList(list, image, state.range(0));
    std::vector<std::int16_t> rows;
    for (const CCfgChanDesc& desc : list.GetDescs())
        rows.push_back(desc.GetIdent());
    int found = 0;
    for (auto _ : state) {
        CCfgChanDescList::CLookupBatch batch(&list);
        for (std::int16_t id : rows)
            found += list.Contains(id) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    benchgoals::SetItems(state, static_cast<double>(rows.size()));
}
BENCHMARK(BM_WindowFill)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

enum class Before { Nothing, ABatch, AWrite };

// One lookup of a channel no reference names, the longest walk: with no
// write since the last lookup, in a batch opened for it, or after a write
// handle on the image ended; the lookups before it have made the index.
void OneLookup(benchmark::State& state, Before before)
{
    std::vector<std::uint8_t> image = benchimage::FullImage();
    CCfgChanDescListT<BenchDev> list;
    BuildList(list, image, state.range(0));
    CImageWrites writes;
    list.WatchWrites(&writes);
    constexpr std::int16_t kNamedByNone = 32000;
    int found = 0;
    for (auto _ : state) {
        if (before == Before::AWrite)
            writes.Open(image).End();
        CCfgChanDescList::CLookupBatch batch(before == Before::ABatch ? &list : nullptr);
        found += list.Contains(kNamedByNone) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    benchgoals::SetItems(state, 1);
}
void BM_OneLookupInABatch(benchmark::State& state)
{
    OneLookup(state, Before::ABatch);
}
void BM_OneLookupWithoutABatch(benchmark::State& state)
{
    OneLookup(state, Before::Nothing);
}
void BM_OneLookupAfterAWrite(benchmark::State& state)
{
    OneLookup(state, Before::AWrite);
}
// The bound of a lookup without a batch: the whole image compared with a
// copy of it.
void BM_CompareWholeImage(benchmark::State& state)
{
    const std::vector<std::uint8_t> image = benchimage::FullImage();
    const std::vector<std::uint8_t> copy = image;
    int same = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(image.data());
        benchmark::DoNotOptimize(copy.data());
        same += std::memcmp(image.data(), copy.data(), image.size()) == 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(same);
    benchgoals::SetItems(state, 1);
}
BENCHMARK(BM_CompareWholeImage)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneLookupInABatch)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneLookupWithoutABatch)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneLookupAfterAWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchgoals::Main(argc, argv, [](const benchgoals::GoalReporter& reporter) {
        benchgoals::PrintGrowth(reporter, "window fill asking about every row", "BM_WindowFill", kLengths, "row",
                                1.5);
        benchgoals::PrintGrowth(reporter, "one lookup with no write since the last", "BM_OneLookupWithoutABatch",
                                kLengths, "lookup", 1.5);
        std::printf("the first lookup after a write:");
        for (long long length : kLengths)
            std::printf(" %lld -> %.1f ns;", length, reporter.NsPerItem("BM_OneLookupAfterAWrite", length));
        std::printf(" one comparison of a whole image -> %.1f ns\n", reporter.NsPerItem("BM_CompareWholeImage"));
        std::printf("  growth %lld to %lld: %.2f (the image covered, not the list)\n", kLengths.front(),
                    kLengths.back(),
                    reporter.NsPerItem("BM_OneLookupAfterAWrite", kLengths.back()) /
                        reporter.NsPerItem("BM_OneLookupAfterAWrite", kLengths.front()));
        for (long long length : kLengths)
            benchgoals::PrintGoal("  the first lookup after a write against one comparison of a whole image, " +
                                      std::to_string(length) + " references",
                                  reporter.NsPerItem("BM_OneLookupAfterAWrite", length) /
                                      reporter.NsPerItem("BM_CompareWholeImage"),
                                  kOneLookupToImageCompare);
        for (long long length : kLengths)
            benchgoals::PrintGoal("one lookup in a batch against one without, " + std::to_string(length) + " references",
                                  reporter.NsPerItem("BM_OneLookupInABatch", length) /
                                      reporter.NsPerItem("BM_OneLookupWithoutABatch", length),
                                  2.0);
    });
}
