// The id table walks its channels in the map's order: ascending signed id,
// negative ids first, whatever pages they sit on and in whatever order they
// came.
#include "channels/dictionary/channel_id_table.h"
#include "channels/dictionary/listed_channel.h"
#include "tests/channels/channel_test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

using chantest::Entry;

namespace {

// Collects addresses rather than ids, so a comparison also catches a slot that holds the wrong
// channel object.
std::vector<const ListedChannel*> Walk(const ChannelIdTable& table)
{
    std::vector<const ListedChannel*> visited;
    table.ForEach([&](const ListedChannel& channel) { visited.push_back(&channel); });
    return visited;
}

// The map's signed key gives the reference order: -32768 comes first and 32767 last.
std::vector<const ListedChannel*> InOrder(const std::map<std::int16_t, const ListedChannel*>& expected)
{
    std::vector<const ListedChannel*> channels;
    for (const auto& [id, channel] : expected)
        channels.push_back(channel);
    return channels;
}

} // namespace

TEST(ChannelIdTable, WalksItsChannelsInAscendingIdOrder)
{
    // A deque keeps its elements in place when it grows at the end, so the pointers held by the
    // table and the map stay valid; a vector could move them.
    std::deque<ListedChannel> channels;
    const auto make = [&](std::int16_t id) -> ListedChannel* {
        return &channels.emplace_back(Entry(id, "Channel " + std::to_string(id)));
    };
    // The fixed seed makes a failing scattered case repeatable with the same library.
    std::mt19937 random(7);
    std::vector<std::int16_t> scattered;
    for (int i = 0; i < 600; ++i)
        scattered.push_back(std::int16_t(std::uniform_int_distribution<int>(-32768, 32767)(random)));

    // Ids are grouped 256 to a page, so 512 and 767 are the first and last slots of one page, and
    // 255 and 256 lie on either side of an edge.
    const struct {
        const char* what;
        std::vector<std::int16_t> added;
        std::vector<std::int16_t> removed;
    } cases[] = {
        {"empty", {}, {}},
        {"the ends of the range and the page edges, added from the top",
         {32767, 256, 255, 1, 0, -1, -255, -256, -257, -32767, -32768},
         {}},
        {"one page's first and last slot", {512, 767}, {}},
        {"removed ones are not visited", {5, -5, 300, -300, 20000}, {-5, 300}},
        {"every one removed", {9, -9}, {9, -9}},
        {"scattered over the range", scattered, {scattered[3], scattered[100], scattered[599]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelIdTable table;
        std::map<std::int16_t, const ListedChannel*> expected;
        for (const std::int16_t id : c.added) {
            ListedChannel* channel = make(id);
            table.Set(id, channel);
            // If the scattered ids repeat, the later channel replaces the earlier one here, and
            // the table has to do the same to match.
            expected[id] = channel;
        }
        for (const std::int16_t id : c.removed) {
            table.Remove(id);
            expected.erase(id);
        }
        EXPECT_EQ(Walk(table), InOrder(expected));
        // Clearing follows the comparison so that it runs on whatever the removals left, including
        // a table that is already empty.
        table.Clear();
        EXPECT_TRUE(Walk(table).empty());
    }
}
