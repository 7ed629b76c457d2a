/*
 * Checks how a telemetry value store keeps a slot's value in a 16-bit or a 32-bit half, chosen by
 * the slot's flag, and how a table of slot ids becomes a channel list. The store tests write and
 * read through SetSlotValue and GetSlotValue and look at the raw arrays beside them. The
 * SlotChannels fixture fills a master list and an id table, and its tests run
 * AddSlotChannelsToList into a target that already holds a channel.
 */
#include "online/live_values.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/listed_category.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(TelemetryValueStore, SlotValuesFollowTheSlotWidth)
{
    struct Case {
        const char* what;
        bool wide;
        int slot;
        std::int32_t written;
        std::int32_t read;
    };
    // A narrow slot clamps instead of wrapping: 40000 reads back as 32767, not as -25536.
    const Case cases[] = {
        {"16-bit above the range", false, 4, 40000, 32767},
        {"16-bit below the range", false, 4, -40000, -32768},
        {"16-bit negative", false, 4, -5, -5},
        {"32-bit as it is", true, 4, 40000, 40000},
        {"32-bit negative", true, 999, -70000, -70000},
        {"16-bit first slot", false, 0, 123, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = std::make_unique<TelemetryValueStore>();
        // The flag has to be set before the write, because it decides which half the value goes
        // to.
        store->Is32Bit[c.slot] = c.wide ? 1 : 0;
        SetSlotValue(c.written, *store, c.slot);
        EXPECT_EQ(GetSlotValue(*store, c.slot), c.read);
        // The other half of the slot keeps what it held.
        if (c.wide)
            EXPECT_EQ(store->Values16[c.slot], 0);
        else
            EXPECT_EQ(store->Values32[c.slot], 0);
    }
}

TEST(TelemetryValueStore, TheFlagChoosesWhichValueIsRead)
{
    auto store = std::make_unique<TelemetryValueStore>();
    store->Values16[7] = -5;
    store->Values32[7] = 100000;
    EXPECT_EQ(GetSlotValue(*store, 7), -5);
    store->Is32Bit[7] = 1;
    EXPECT_EQ(GetSlotValue(*store, 7), 100000);
}

TEST(TelemetryValueStore, SlotsOutsideTheRealTimeRangeReadZeroAndTakeNothing)
{
    auto store = std::make_unique<TelemetryValueStore>();
    store->EndOfLapValues[0] = 9;
    // A full copy compared byte by byte shows a stray write anywhere in the store, not just in the
    // slot arrays.
    const auto before = std::make_unique<TelemetryValueStore>(*store);
    for (int slot : {-1, 1000, 1999}) {
        SCOPED_TRACE(slot);
        SetSlotValue(1234, *store, slot);
        EXPECT_EQ(GetSlotValue(*store, slot), 0);
    }
    EXPECT_EQ(std::memcmp(store.get(), before.get(), sizeof(TelemetryValueStore)), 0);
}

CHANNEL_LIST_ENTRY Entry(std::int16_t id)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Channel " + std::to_string(id));
    entry.DataType = 22;
    entry.CategoryIds[0] = 1;
    return entry;
}

class SlotChannels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ListedCategory category;
        category.Id = 1;
        category.ParentId = -1;
        category.Order = 1;
        category.Name = "Engine";
        Master.InsertCategory(category);
        // Channel 6 is put in no id table, so it shows that a master channel is not copied merely
        // for being known.
        for (std::int16_t id : {5, 6, 7})
            Master.AddChannel(Entry(id));
        Ids.fill(0);
        // What the target held before goes.
        Target.AddChannel(Entry(99));
    }

    ChannelList Master;
    ChannelList Target;
    TelemetrySlotIds Ids{};
};

TEST_F(SlotChannels, AllZeroIdsLeaveOnlyTheCategories)
{
    AddSlotChannelsToList(&Master, &Ids, &Target);
    EXPECT_TRUE(Target.GetChannels().empty());
    EXPECT_EQ(Target.GetCategories().size(), 1u);
    EXPECT_EQ(Target.GetCategories().count(1), 1u);
}

TEST_F(SlotChannels, CarriedChannelsTheMasterKnowsJoinOnce)
{
    Ids[3] = 7;
    Ids[8] = 7;
    // An id behind the real-time slots counts too. Of 7 twice, 5, 1234 and -6, two channels
    // remain: 7 and 5.
    Ids[kTelemetryRealTimeSlots + 2] = 5;
    Ids[4] = 1234; // not in the master
    Ids[9] = -6;
    AddSlotChannelsToList(&Master, &Ids, &Target);
    EXPECT_EQ(Target.GetChannels().size(), 2u);
    EXPECT_TRUE(Target.HasChannel(7));
    EXPECT_TRUE(Target.HasChannel(5));
    EXPECT_FALSE(Target.HasChannel(6));

    // Without a master or ids the target is not even cleared, so 99 stays; a null target just has
    // to return.
    ChannelList untouched;
    untouched.AddChannel(Entry(99));
    AddSlotChannelsToList(nullptr, &Ids, &untouched);
    AddSlotChannelsToList(&Master, nullptr, &untouched);
    EXPECT_TRUE(untouched.HasChannel(99));
    AddSlotChannelsToList(&Master, &Ids, nullptr);
}

} // namespace
