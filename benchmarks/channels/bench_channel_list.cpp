// The dictionary at 1,000, 10,000 and 29,000 channels (ids are 16-bit):
// loading its layers as at start-up, adding channels one at a time (at the
// next positions and at sparse ones), replacing channels with SetChannel
// and saving the user channels. The category count stays the same, so the
// categories grow with the list; the cost per channel should not grow with
// it.

#include "benchmarks/bench_goals.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_file.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/locale_chan_list_filer.h"
#include "foundation/named_directories.h"
#include "platform/registry.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

constexpr int kCategories = 40;
const std::vector<long long> kSizes = {1000, 10000, 29000};
// Channels added per timed iteration, and the iterations.
constexpr int kEdits = 1000;
constexpr int kAddIterations = 10;

CHANNEL_LIST_ENTRY Channel(int id, const std::string& name, int category, int position, int secondPosition)
{
    CHANNEL_LIST_ENTRY e;
    e.Id = static_cast<std::int16_t>(id);
    SetFixedFieldText(e.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(e.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "C" + std::to_string(id % 100000));
    e.DataType = static_cast<std::int16_t>(id % 25);
    e.CategoryIds[0] = static_cast<std::int16_t>(category);
    e.CategoryPositions[0] = static_cast<std::int16_t>(position);
    // Every fourth channel is also listed in a second category.
    if (category > 0 && id % 4 == 0) {
        e.CategoryIds[1] = static_cast<std::int16_t>(1 + (category + 7) % kCategories);
        e.CategoryPositions[1] = static_cast<std::int16_t>(secondPosition);
    }
    e.CheckRecommendedRate = 1;
    e.NoAntiAliasFilter = 1;
    return e;
}

std::string Bytes(const ChannelList& list, ChannelListKind kind, const std::string& description)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteChannelListFile(list, kind, description, out);
    return out.str();
}

std::string OverrideBytes(const ChannelList& list, const ChannelList& base, bool userFile)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    list.WriteOverrides(base, userFile, out, nullptr);
    return out.str();
}

void Read(ChannelList& list, const std::string& bytes, ChanIdFilter* filter)
{
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    list.Read(in, ReadAllOverrides, filter);
}

// The master list of the size: ids 1..n over 40 categories in a tree, the
// positions in each category running against the id order, as lists built
// over years do.
ChannelList MasterList(int channels)
{
    ChannelList master;
    for (int c = 1; c <= kCategories; ++c) {
        ListedCategory category;
        category.Id = static_cast<std::int16_t>(c);
        category.ParentId = static_cast<std::int16_t>(c <= 8 ? -1 : 1 + c % 8);
        category.Order = static_cast<std::int16_t>(kCategories - c + 1);
        category.Name = "Category " + std::to_string(c);
        master.InsertCategory(category);
    }
    master.BeginUpdate();
    for (int i = 0; i < channels; ++i) {
        const int id = 1 + i;
        master.InsertChannel(ListedChannel(
            Channel(id, "Channel " + std::to_string(id), 1 + i % kCategories, channels - i, channels - i)));
    }
    master.EndUpdate();
    return master;
}

struct LayerBytes {
    std::string master, custom, locale;
};

LayerBytes MakeLayers(int channels)
{
    LayerBytes layers;
    const ChannelList master = MasterList(channels);
    layers.master = Bytes(master, FullChannelList, kMasterFileDescription);

    // The custom list adds a tenth more channels and tries to redefine as
    // many master ones.
    ChannelList custom;
    for (int i = 0; i < channels / 10; ++i) {
        custom.AddChannel(Channel(channels + 1 + i, "Custom " + std::to_string(i), 0, 0, 0));
        custom.AddChannel(Channel(1 + i * 7 % channels, "Redefined", 0, 0, 0));
    }
    layers.custom = Bytes(custom, AddToChannelList, "custom");

    // The locale list renames half the channels and every category.
    ChannelList localised = master;
    for (const auto& [id, channel] : master.GetChannels()) {
        if (id % 2 == 0) {
            CHANNEL_LIST_ENTRY e = channel.ToEntry();
            SetFixedFieldText(e.Name, CHANNEL_LIST_ENTRY::kNameSize, "Kanal " + std::to_string(id));
            e.Units = 1;
            localised.SetChannel(id, e);
        }
    }
    for (int c = 1; c <= kCategories; ++c)
        localised.GetListedCategory(static_cast<std::int16_t>(c)).Name = "Kategorie " + std::to_string(c);
    layers.locale = OverrideBytes(localised, master, false);
    return layers;
}

void BM_LoadLayers(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const LayerBytes layers = MakeLayers(channels);
    std::size_t loaded = 0;
    for (auto _ : state) {
        auto master = std::make_unique<ChannelList>();
        Read(*master, layers.master, nullptr);
        auto custom = std::make_unique<ChannelList>(*master);
        CCustomChanIdFilter newOnly(custom.get());
        Read(*custom, layers.custom, &newOnly);
        auto locale = std::make_unique<ChannelList>(*custom);
        Read(*locale, layers.locale, nullptr);
        loaded = locale->GetChannels().size();
        benchmark::DoNotOptimize(loaded);
        // Loading is timed apart from destroying the lists.
        state.PauseTiming();
        locale.reset();
        custom.reset();
        master.reset();
        state.ResumeTiming();
    }
    benchgoals::SetItems(state, static_cast<double>(loaded));
}

// 1,000 channels added one by one to a copy of the master list, each at the
// end of its categories: with the next position, as the master list's own
// tool adds them, or (sparse) at positions ten apart past the last, as
// lists merged from others leave them.
void AddChannels(benchmark::State& state, int spacing)
{
    const int channels = static_cast<int>(state.range(0));
    ChannelList master;
    Read(master, Bytes(MasterList(channels), FullChannelList, kMasterFileDescription), nullptr);
    std::map<std::int16_t, int> counts;
    for (const auto& [id, category] : master.GetCategories())
        counts[id] = static_cast<int>(category.GetChannels().size());
    std::vector<CHANNEL_LIST_ENTRY> added;
    for (int i = 0; i < kEdits; ++i) {
        const int id = channels + 1 + i;
        const int category = 1 + i % kCategories;
        const int second = 1 + (category + 7) % kCategories;
        const int position = spacing * ++counts[static_cast<std::int16_t>(category)];
        const int secondPosition = id % 4 == 0 ? spacing * ++counts[static_cast<std::int16_t>(second)] : 0;
        added.push_back(Channel(id, "Added " + std::to_string(id), category, position, secondPosition));
    }
    // Each iteration adds to a fresh copy, made just before the timing
    // resumes in the memory the previous copy gave back, so every size
    // starts from a list it has just built and no size pays for the copy,
    // for pages the heap first takes from the system or for copies that
    // fell out of the cache while others were made.
    std::unique_ptr<ChannelList> list;
    for (auto _ : state) {
        state.PauseTiming();
        list.reset();
        list = std::make_unique<ChannelList>(master);
        state.ResumeTiming();
        for (const CHANNEL_LIST_ENTRY& entry : added)
            list->AddChannel(entry);
        benchmark::DoNotOptimize(list->GetChannels().size());
    }
    benchgoals::SetItems(state, kEdits);
}

void BM_AddChannel(benchmark::State& state)
{
    AddChannels(state, 1);
}

void BM_AddChannelAtSparsePositions(benchmark::State& state)
{
    AddChannels(state, 10);
}

// Every channel replaced, in id order, by its own record with a new name and
// units, as a save of the user channels replaces them.
void BM_SetChannel(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    ChannelList list;
    Read(list, Bytes(MasterList(channels), FullChannelList, kMasterFileDescription), nullptr);
    std::vector<CHANNEL_LIST_ENTRY> renamed[2];
    for (const auto& [id, channel] : list.GetChannels()) {
        for (int round = 0; round < 2; ++round) {
            CHANNEL_LIST_ENTRY entry = channel.ToEntry();
            SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize,
                              "Round " + std::to_string(round) + " " + std::to_string(id));
            entry.Units = static_cast<std::int16_t>(round);
            renamed[round].push_back(entry);
        }
    }
    int round = 0;
    for (auto _ : state) {
        for (const CHANNEL_LIST_ENTRY& entry : renamed[round])
            list.SetChannel(entry.Id, entry);
        round = 1 - round;
        benchmark::DoNotOptimize(list.GetChannels().size());
    }
    benchgoals::SetItems(state, channels);
}

// Saving a configuration's channels, a tenth of them renamed, into the user
// file over the dictionary of the size; the cost is per dictionary channel.
void BM_SaveUserChannels(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    CScopedRegistryHives hives({QString::fromStdString(root + "/user.db"), QString::fromStdString(root + "/machine.db")});
    for (const char* sub : {"/master", "/locale", "/user"})
        std::filesystem::create_directories(root + sub);
    SetNamedDirectory(MasterChannelFilesDir, root + "/master");
    SetNamedDirectory(LocaleChannelFilesDir, root + "/locale");
    SetNamedDirectory(UserChannelFilesDir, root + "/user");
    {
        std::ofstream out(root + "/master/main.chl", std::ios::out | std::ios::binary | std::ios::trunc);
        out << Bytes(MasterList(channels), FullChannelList, kMasterFileDescription);
    }
    CChannelListFilerChain chain;
    CLocaleChanListFiler& filer = *chain.GetLocale();
    if (filer.GetChannelList()->GetChannels().size() != std::size_t(channels)) {
        state.SkipWithError("the master list did not load");
        return;
    }
    ChannelList configuration = *filer.GetChannelList();
    for (const auto& [id, channel] : filer.GetChannelList()->GetChannels()) {
        if (id % 10 != 0)
            continue;
        CHANNEL_LIST_ENTRY entry = channel.ToEntry();
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "User " + std::to_string(id));
        configuration.SetChannel(id, entry);
    }
    for (auto _ : state)
        filer.SaveUserChannels(configuration, nullptr);
    benchgoals::SetItems(state, channels);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (long long size : kSizes)
        b->Arg(size);
    b->Unit(benchmark::kMicrosecond)->Repetitions(5);
}

BENCHMARK(BM_LoadLayers)->Apply(Sizes);
BENCHMARK(BM_AddChannel)->Apply(Sizes)->Iterations(kAddIterations);
BENCHMARK(BM_AddChannelAtSparsePositions)->Apply(Sizes)->Iterations(kAddIterations);
BENCHMARK(BM_SetChannel)->Apply(Sizes);
BENCHMARK(BM_SaveUserChannels)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchgoals::GoalReporter reporter;
    benchgoals::Run(argc, argv, reporter);
    benchgoals::PrintGrowth(reporter, "layered load", "BM_LoadLayers", kSizes, "channel", 1.5);
    benchgoals::PrintGrowth(reporter, "adding a channel", "BM_AddChannel", kSizes, "channel", 1.5);
    benchgoals::PrintGrowth(reporter, "adding a channel at a sparse position", "BM_AddChannelAtSparsePositions",
                            kSizes, "channel", 1.5);
    benchgoals::PrintGrowth(reporter, "SetChannel", "BM_SetChannel", kSizes, "channel", 1.5);
    benchgoals::PrintGrowth(reporter, "saving the user channels", "BM_SaveUserChannels", kSizes, "channel", 1.5);
    return 0;
}
