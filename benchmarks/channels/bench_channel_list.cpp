// Loading the dictionary's layers as at start-up: a master list of 1,000 and
// of 2,000 channels read from its file, a custom list added over a copy of
// it and a locale list over a copy of that. The category count stays the
// same, so the categories grow with the list; the time should grow no faster
// than the channel count.

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_file.h"
#include "channels/dictionary/channel_list_filer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kCategories = 40;

CHANNEL_LIST_ENTRY Channel(int id, const std::string& name, int category, int position)
{
    CHANNEL_LIST_ENTRY e;
    e.Id = static_cast<std::int16_t>(id);
    SetFixedFieldText(e.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(e.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "C" + std::to_string(id % 100000));
    e.DataType = static_cast<std::int16_t>(id % 25);
    e.CategoryIds[0] = static_cast<std::int16_t>(category);
    e.CategoryPositions[0] = static_cast<std::int16_t>(position);
    // Every fourth channel is also listed in a second category.
    if (id % 4 == 0) {
        e.CategoryIds[1] = static_cast<std::int16_t>(1 + (category + 7) % kCategories);
        e.CategoryPositions[1] = static_cast<std::int16_t>(position);
    }
    e.CheckRecommendedRate = 1;
    e.NoAntiAliasFilter = 1;
    return e;
}

struct LayerFiles {
    std::filesystem::path folder;
    std::string master, custom, locale;
};

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    out << bytes;
}

LayerFiles MakeFiles(int channels)
{
    LayerFiles files;
    files.folder = std::filesystem::temp_directory_path() /
                   ("bench_channel_list_" + std::to_string(getpid()) + "_" + std::to_string(channels));
    std::filesystem::create_directories(files.folder);
    files.master = (files.folder / "master.chl").string();
    files.custom = (files.folder / "custom.dat").string();
    files.locale = (files.folder / "locale.chz").string();

    // Positions in each category run against the id order, as lists built
    // over years do.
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
        master.InsertChannel(ListedChannel(Channel(id, "Channel " + std::to_string(id), 1 + i % kCategories,
                                                   channels - i)));
    }
    master.EndUpdate();
    std::ostringstream masterBytes(std::ios::out | std::ios::binary);
    WriteChannelListFile(master, FullChannelList, kMasterFileDescription, masterBytes);
    Write(files.master, masterBytes.str());

    // The custom list adds a tenth more channels and tries to redefine as
    // many master ones.
    ChannelList custom;
    for (int i = 0; i < channels / 10; ++i) {
        custom.AddChannel(Channel(20000 + i, "Custom " + std::to_string(i), 0, 0));
        custom.AddChannel(Channel(1 + i * 7 % channels, "Redefined", 0, 0));
    }
    std::ostringstream customBytes(std::ios::out | std::ios::binary);
    WriteChannelListFile(custom, AddToChannelList, "custom", customBytes);
    Write(files.custom, customBytes.str());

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
    std::ostringstream localeBytes(std::ios::out | std::ios::binary);
    localised.WriteOverrides(master, false, localeBytes, nullptr);
    Write(files.locale, localeBytes.str());
    return files;
}

void ReadFile(ChannelList& list, const std::string& path, ChanIdFilter* filter)
{
    std::ifstream in(path, std::ios::in | std::ios::binary);
    list.Read(in, ReadAllOverrides, filter);
}

void BM_LoadChannelListLayers(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const LayerFiles files = MakeFiles(channels);
    std::size_t loaded = 0;
    for (auto _ : state) {
        ChannelList master;
        ReadFile(master, files.master, nullptr);
        ChannelList custom(master);
        CCustomChanIdFilter newOnly(&custom);
        ReadFile(custom, files.custom, &newOnly);
        ChannelList locale(custom);
        ReadFile(locale, files.locale, nullptr);
        loaded = locale.GetChannels().size();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["channels"] = static_cast<double>(loaded);
    state.SetComplexityN(channels);
    std::filesystem::remove_all(files.folder);
}

} // namespace

BENCHMARK(BM_LoadChannelListLayers)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
