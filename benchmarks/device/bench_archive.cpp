// Saving and loading device-tree archives of the KVR device classes: a main
// unit with expanders and their pins, about 1,000, 10,000 and 100,000
// objects. Saving is timed without building the tree, loading without
// destroying what was loaded. Prints the cost per object at each size (the
// fastest of nine repetitions, run shuffled) and its growth from the
// smallest tree to the largest; the goal is at most 1.5.
#include "device/device_pin.h"
#include "device/device_pointer_archive.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGrowthGoal = 1.5;

struct DestroyDevice {
    void operator()(IQuarnDevice* device) const { device->Destroy(); }
};
using DevicePtr = std::unique_ptr<IQuarnDevice, DestroyDevice>;

std::size_t CountObjects(IQuarnDevice* device)
{
    std::size_t count = 1;
    if (auto* pins = InterfaceOf<IPinsManager>(device))
        count += pins->GetPins().size();
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device))
        for (IQuarnDevice* slave : slaves->GetSlaves())
            count += CountObjects(slave);
    return count;
}

// A main unit with expanders (each with its default pins) until the tree
// holds at least `objects` devices and pins.
DevicePtr BuildTree(std::size_t objects)
{
    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    DevicePtr root(factory.CreateMainDevice(nullptr));
    ISlaveDevicesMgr& slaves = *InterfaceOf<ISlaveDevicesMgr>(root.get());
    std::size_t count = CountObjects(root.get());
    while (count < objects) {
        IQuarnDevice* expander = factory.CreateSlaveDevice(4, root.get());
        expander->SetName("Expander " + std::to_string(count));
        slaves.AddSlave(expander);
        count += CountObjects(expander);
    }
    return root;
}

// Appends what is written to a string whose storage is kept from one save
// to the next, so the timing holds the archive's work, not the growing of a
// buffer.
class CStringSink : public std::streambuf {
public:
    explicit CStringSink(std::string& bytes) : m_bytes(bytes) { m_bytes.clear(); }

protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        m_bytes.append(data, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            m_bytes.push_back(traits_type::to_char_type(ch));
        return traits_type::not_eof(ch);
    }

private:
    std::string& m_bytes;
};

void SaveTree(IQuarnDevice* root, std::string& bytes)
{
    CStringSink sink(bytes);
    std::ostream out(&sink);
    CGexnetArchiveSaver saver(out, root);
    saver.Save();
}

// Nanoseconds per object by operation and tree size, for the summary.
std::map<std::string, std::map<std::int64_t, double>> g_perObject;

void Report(benchmark::State& state, const char* operation, double seconds, std::size_t objects)
{
    const double perObject =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(objects));
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["ns_per_object"] = perObject;
    // The fastest repetition: other work on the machine only ever adds.
    auto [slot, added] = g_perObject[operation].emplace(state.range(0), perObject);
    if (!added)
        slot->second = std::min(slot->second, perObject);
}

void BM_SaveArchive(benchmark::State& state)
{
    DevicePtr root = BuildTree(static_cast<std::size_t>(state.range(0)));
    const std::size_t objects = CountObjects(root.get());
    std::string saved;
    SaveTree(root.get(), saved);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        SaveTree(root.get(), saved);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(saved.data());
    }
    Report(state, "save", seconds, objects);
}

void BM_LoadArchive(benchmark::State& state)
{
    std::string saved;
    std::size_t objects = 0;
    {
        DevicePtr root = BuildTree(static_cast<std::size_t>(state.range(0)));
        objects = CountObjects(root.get());
        SaveTree(root.get(), saved);
    }
    double seconds = 0;
    for (auto _ : state) {
        std::istringstream in(saved, std::ios::in | std::ios::binary);
        const auto start = Clock::now();
        auto loader = std::make_unique<CGexnetArchiveLoader>(in);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(loader->GetRoot());
        state.PauseTiming();
        loader.reset();
        state.ResumeTiming();
    }
    Report(state, "load", seconds, objects);
}

BENCHMARK(BM_SaveArchive)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArchive)->Arg(1000)->Arg(10000)->Arg(100000)->Repetitions(9)->Unit(benchmark::kMillisecond);

void PrintSummary()
{
    for (const auto& [operation, bySize] : g_perObject) {
        std::printf("%s:", operation.c_str());
        for (const auto& [size, perObject] : bySize)
            std::printf("  %lld objects %.0f ns/object", static_cast<long long>(size), perObject);
        if (bySize.size() > 1) {
            const double growth = bySize.rbegin()->second / bySize.begin()->second;
            std::printf("  growth %.2f (goal: at most %.1f) %s", growth, kGrowthGoal,
                        growth <= kGrowthGoal ? "ok" : "MISSED");
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The repetitions of the three sizes run shuffled, so a busy spell on the
    // machine does not fall on one size alone.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
