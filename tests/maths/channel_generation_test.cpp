// The channel list generation that stored maths code is checked against.
#include "channels/channel_list_generation.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// Entries made here differ in id and name alone, so a test that changes one thing about a channel
// changes just that. The name goes through SetFixedFieldText because the field has a fixed size.
CHANNEL_LIST_ENTRY Entry(std::int16_t id, const std::string& name)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    entry.DataType = 4;
    entry.Units = 2;
    return entry;
}

// Checks for a difference, not for a step of one, so an action that moves the generation several
// times still counts. No list is passed to the generation call, so work on a different list inside
// the step would count too; preparation belongs outside the lambda.
bool Moves(const std::function<void()>& step)
{
    const std::uint64_t before = GetChannelListGeneration();
    step();
    return GetChannelListGeneration() != before;
}

TEST(ChannelListGenerationTest, EveryChangeOfAListMovesIt)
{
    ChannelList list;
    EXPECT_TRUE(Moves([&] { list.AddChannel(Entry(1, "Speed")); }));
    EXPECT_TRUE(Moves([&] { list.SetChannel(1, Entry(1, "Road Speed")); }));
    // The list is not const here, so the call hands out an entry that can be written through.
    EXPECT_TRUE(Moves([&] { list.GetListedChannel(1).DecimalExponent = -2; }));
    ChannelList other;
    other.AddChannel(Entry(2, "Rpm"));
    EXPECT_TRUE(Moves([&] { list.Assign(other); }));
    EXPECT_TRUE(Moves([&] { list = other; }));
    EXPECT_TRUE(Moves([&] { list.Clear(); }));

    // Overrides read from a file change listed channels in place.
    ChannelList renamed(other);
    renamed.SetChannel(2, Entry(2, "Engine Speed"));
    std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
    renamed.WriteOverrides(other, false, file, nullptr);
    ChannelList target(other);
    file.seekg(0);
    EXPECT_TRUE(Moves([&] { target.Read(file, ReadAllOverrides, nullptr); }));
    EXPECT_EQ(target.GetChannelName(2, "", ""), "Engine Speed");
}

TEST(ChannelListGenerationTest, ReplacingAFilersListMovesIt)
{
    CChannelListFiler filer(nullptr);
    ChannelList replacement;
    // Filled before the measured step, since adding a channel moves the generation by itself.
    replacement.AddChannel(Entry(3, "Gear"));
    EXPECT_TRUE(Moves([&] { filer.SetChannelList(&replacement); }));
    EXPECT_TRUE(Moves([&] { filer.ResetToParent(); }));
}

TEST(ChannelListGenerationTest, ReadingAListLeavesIt)
{
    ChannelList list;
    list.AddChannel(Entry(1, "Speed"));
    // The const reference picks the const overloads. On the list itself GetListedChannel would
    // return a writable entry, which counts as a change.
    const ChannelList& view = list;
    std::ostringstream out(std::ios::out | std::ios::binary);
    EXPECT_FALSE(Moves([&] {
        std::int16_t id = 0;
        CHANNEL_LIST_ENTRY entry;
        view.FindChannelByName("speed", id);
        view.TryGetChannel(1, entry);
        view.GetBaseDisplayUnits(1);
        view.GetListedChannel(1);
        view.WriteOverrides(view, false, out, nullptr);
    }));
}

} // namespace
