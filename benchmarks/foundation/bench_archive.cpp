// Saving and loading device-tree archives of 1,000 and 10,000 objects.

#include "tests/foundation/archive_test_model.h"

#include "foundation/device_tree_archive.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

using namespace archivetest;

namespace {

using Loader = CGexnetArchiveLoaderT<ITestDevice>;
using Saver = CGexnetArchiveSaverT<ITestDevice>;

// A root with slave devices of eight input pins each (device, 8 pins and 8
// calibrations: 17 objects per slave) until the tree holds `objects` objects.
std::unique_ptr<CTestBusDevice> BuildTree(int objects)
{
    auto root = std::make_unique<CTestBusDevice>();
    int count = 1;
    CTestBusDevice* parent = root.get();
    // Each round adds one slave (1 object) and up to eight pins (2 objects each, the pin and its
    // calibration), and the count ends exactly on the target. For 1000, 58 full slaves bring it
    // from 1 to 987, then one more slave with six pins makes 1000.
    while (count < objects) {
        auto* slave = AddSlave<CTestBusDevice>(*parent, NewGuidString());
        ++count;
        // A pin goes in only if both its objects fit; a single object still missing becomes a
        // slave without pins in the next round.
        for (int pin = 0; pin < 8 && count + 1 < objects; ++pin, count += 2)
            AddInputPin(*slave, NewGuidString(), NewGuidString(), pin, pin * 10);
        // The slave that fills the list becomes the next parent, so the tree grows one level
        // deeper for every 30 slaves.
        if (parent->Slaves.size() >= 30)
            parent = slave; // keep bus lists to a realistic length
    }
    return root;
}

std::string SaveTree(ITestDevice* root)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    Saver saver(out, root);
    saver.Save();
    return out.str();
}

void BM_SaveArchive(benchmark::State& state)
{
    WarmUpFactories();
    auto root = BuildTree(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The time covers building the stream and copying the text out of it, as well as the save
        // itself.
        std::string saved = SaveTree(root.get());
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_LoadArchive(benchmark::State& state)
{
    WarmUpFactories();
    std::string saved;
    {
        // The scope destroys the source tree before the loop, so only the saved bytes stay alive
        // while loading is timed.
        auto root = BuildTree(static_cast<int>(state.range(0)));
        saved = SaveTree(root.get());
    }
    for (auto _ : state) {
        // Reading uses up a stream, so each iteration needs a new one; its copy of the bytes is
        // timed too.
        std::istringstream in(saved, std::ios::in | std::ios::binary);
        Loader loader(in);
        benchmark::DoNotOptimize(loader.GetRoot());
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}

} // namespace

BENCHMARK(BM_SaveArchive)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArchive)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
