// Saving and loading device-tree archives of the KVR device classes: a main
// unit with expanders and their pins, about 1,000, 10,000 and 100,000
// objects. Saving is timed without building the tree, loading without
// destroying what was loaded. Prints the cost per object at each size and its
// growth from the smallest tree to the largest; the goal is at most 1.5.
#include "device/device_pin.h"
#include "device/device_pointer_archive.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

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

std::string SaveTree(IQuarnDevice* root)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    CGexnetArchiveSaver saver(out, root);
    saver.Save();
    return out.str();
}

// Nanoseconds per object by operation and tree size, for the summary.
std::map<std::string, std::map<std::int64_t, double>> g_perObject;

void Report(benchmark::State& state, const char* operation, double seconds, std::size_t objects)
{
    const double perObject =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(objects));
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["ns_per_object"] = perObject;
    g_perObject[operation][state.range(0)] = perObject;
}

void BM_SaveArchive(benchmark::State& state)
{
    DevicePtr root = BuildTree(static_cast<std::size_t>(state.range(0)));
    const std::size_t objects = CountObjects(root.get());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string saved = SaveTree(root.get());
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
        saved = SaveTree(root.get());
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

BENCHMARK(BM_SaveArchive)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArchive)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PrintSummary()
{
    for (const auto& [operation, bySize] : g_perObject) {
        std::printf("%s:", operation.c_str());
        for (const auto& [size, perObject] : bySize)
            std::printf("  %lld objects %.0f ns/object", static_cast<long long>(size), perObject);
        if (bySize.size() > 1) {
            const double growth = bySize.rbegin()->second / bySize.begin()->second;
            std::printf("  growth %.2f (goal: at most %.1f) %s", growth, kGrowthGoal,
                        growth <= kGrowthGoal ? "holds" : "MISSED");
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
