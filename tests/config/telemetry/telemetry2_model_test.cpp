/*
 * Exercises the telemetry model: channels kept in groups, the choice of transmission rates, the
 * estimated load of the link, and the stored form of channel order, alias and display unit. Most
 * tests create channels by id, group and rate index and then ask the model for a derived result.
 * Rates are handled as indexes into a table whose values do not rise steadily with the index, so
 * comparing indexes is not the same as comparing rates. A second is divided into ten slots, and
 * the load depends on which slots and groups the channels occupy.
 */
#include "test_telemetry.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "foundation/blob_table.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/prompt.h"
#include "foundation/stream_io.h"
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <sstream>

using telemetrytest::CTestTelemetry;
using Channel = CTelemetry2::CChannel;

namespace {

// Creates a dictionary entry with all remaining fields zero. The default rate is a rate index, not
// a number of values per second.
CHANNEL_LIST_ENTRY Entry(std::int16_t id, std::int16_t defaultRate, std::int16_t dataType = 3)
{
    CHANNEL_LIST_ENTRY entry {};
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Channel " + std::to_string(id));
    entry.DataType = dataType;
    entry.DefaultRate = defaultRate;
    return entry;
}

// Reduces a channel list to its ids, in the same order, so that a failed comparison prints
// readable numbers.
std::vector<std::int16_t> Ids(const std::vector<Channel*>& channels)
{
    std::vector<std::int16_t> ids;
    for (const Channel* channel : channels)
        ids.push_back(channel->GetChannelId());
    return ids;
}

} // namespace

TEST(Telemetry2Model, NewChannelDefaultsAndFilterTexts)
{
    const Channel channel(42, 3, true);
    EXPECT_EQ(channel.GetGroup(), nullptr);
    EXPECT_EQ(channel.GetOrder(), 0u);
    EXPECT_EQ(channel.GetFilter(), 0);
    EXPECT_EQ(channel.GetPhase(), 0);
    EXPECT_EQ(channel.GetDisplayUnit(), -1);
    EXPECT_TRUE(channel.GetAlias().empty());

    // The named filters are 16, 32 and 48. Both 0 and the next step, 64, give empty texts.
    const struct {
        std::int32_t filter;
        const char* name;
        const char* suffix;
    } cases[] = {{0, "", ""}, {16, "Average", "(Avg)"}, {32, "Minimum", "(Min)"}, {48, "Maximum", "(Max)"}, {64, "", ""}};
    for (const auto& c : cases) {
        Channel filtered(1, 0, true);
        filtered.SetFilter(c.filter);
        EXPECT_EQ(filtered.GetFilterName(), c.name) << c.filter;
        EXPECT_EQ(filtered.GetFilterSuffix(), c.suffix) << c.filter;
    }
}

TEST(Telemetry2Model, GroupsOwnAndFindTheirChannels)
{
    CTestTelemetry telemetry;
    EXPECT_FALSE(telemetry.HasChannels());
    // The arguments are channel id, group and rate index. The pointer returned stays usable while
    // the group holds the channel.
    Channel* a = telemetry.CreateChannel(10, 2, 0);
    Channel* b = telemetry.CreateChannel(11, 2, 0);
    telemetry.CreateChannel(12, 12, 0);
    EXPECT_TRUE(telemetry.HasChannels());
    EXPECT_EQ(telemetry.GetChannelCount(), 3);

    CTelemetry2::CGroup& group = telemetry.GetGroup(2);
    EXPECT_EQ(a->GetGroup(), &group);
    int index = -1;
    ASSERT_TRUE(group.FindChannel(b, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(group.ContainsChannelId(10));
    EXPECT_FALSE(group.ContainsChannelId(12));
    int groupIndex = -1;
    ASSERT_TRUE(telemetry.FindGroupIndex(&group, groupIndex));
    EXPECT_EQ(groupIndex, 2);
    // A group that is not part of this telemetry object is not found, even though it is as empty
    // as many of the object's own groups.
    CTelemetry2::CGroup stray;
    EXPECT_FALSE(telemetry.FindGroupIndex(&stray, groupIndex));

    // The orders reverse the sequence of creation, so b can come first only through the sort.
    a->SetOrder(5);
    b->SetOrder(1);
    group.SortByOrder();
    EXPECT_EQ(group.GetChannel(0), b);

    group.RemoveChannel(a, true);
    EXPECT_EQ(group.GetChannelCount(), 1);
    telemetry.ClearGroups();
    EXPECT_FALSE(telemetry.HasChannels());

    EXPECT_EQ(CTelemetry2::GetGroupName(0), "(No Group)");
    EXPECT_EQ(CTelemetry2::GetGroupName(12), "Group 12");
}

TEST(Telemetry2Model, CollectChannelsKeepsTheFirstInGroupOrderThenSortsByRateIndex)
{
    CTestTelemetry telemetry;
    // Groups are walked in ascending order, which gives channels 2, 3, 1, 4 and then 5. The limit
    // of 4 drops channel 5 although its index 6 would have placed it second. The remaining indexes
    // 3, 10, 0 and 4 are then sorted downwards, giving 3, 4, 2, 1.
    telemetry.MaxChannels = 4;
    telemetry.CreateChannel(1, 1, 0);
    telemetry.CreateChannel(2, 0, 3);
    telemetry.CreateChannel(3, 0, 10);
    telemetry.CreateChannel(4, 5, 4);
    telemetry.CreateChannel(5, 6, 6); // fifth: dropped before sorting
    std::vector<Channel*> channels;
    telemetry.CollectChannels(channels);
    // Index 10 (25 per second) sorts before index 4 (20): the order is by index.
    EXPECT_EQ(Ids(channels), (std::vector<std::int16_t> {3, 4, 2, 1}));

    // The device limit of 300: channel 301 onwards is dropped, whatever its rate.
    CTestTelemetry full;
    // Channels 1000 to 1299 have rate index 0 and the last two have 6, so a sort before the cut
    // would have kept those two.
    for (int i = 0; i < 302; ++i)
        full.CreateChannel(static_cast<std::int16_t>(1000 + i), i < 150 ? 0 : 1, i < 300 ? 0 : 6);
    std::vector<Channel*> kept;
    full.CollectChannels(kept);
    ASSERT_EQ(kept.size(), 300u);
    // With equal rates the channels must keep the order in which they were collected.
    EXPECT_EQ(kept.front()->GetChannelId(), 1000);
    EXPECT_EQ(kept.back()->GetChannelId(), 1299);
}

TEST(Telemetry2Model, DuplicatesNeedTheSameIdAndFilter)
{
    CTestTelemetry telemetry;
    telemetry.CreateChannel(7, 0, 0);
    // The same id with filters 0 and 16 counts as two different channels.
    telemetry.CreateChannel(7, 1, 0)->SetFilter(16);
    EXPECT_EQ(telemetry.FindDuplicateChannel(), nullptr);
    Channel* first = telemetry.CreateChannel(7, 2, 3);
    first->SetFilter(32);
    telemetry.CreateChannel(7, 3, 0)->SetFilter(32);
    // The earlier of the two matching channels is returned. Their groups and rates differ, so
    // neither plays a part in the comparison.
    EXPECT_EQ(telemetry.FindDuplicateChannel(), first);
}

TEST(Telemetry2Model, FitRateIndexFindsTheHighestDivisorAtOrBelowTheStart)
{
    // Index 10 stands for 25 per second. Searching downwards from 9, the rates 20 at index 4 and
    // 10 at index 3 do not divide 25, but 5 at index 2 does, hence the result 2. The start index
    // itself is tried first, as {6, 5, 5} shows.
    const struct {
        int target;
        int start;
        int expected;
    } cases[] = {{6, 5, 5}, {10, 9, 2}, {0, 15, 0}, {6, 4, 4}, {5, 4, 3}, {10, 4, 2}, {3, 2, 2}, {1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CTelemetry2::FitRateIndex(c.target, c.start), c.expected) << c.target << " from " << c.start;
    // No rate above 1 divides 1.
    for (int start = 0; start < CTelemetry2::kRateCount; ++start)
        EXPECT_EQ(CTelemetry2::FitRateIndex(0, start), 0) << "from " << start;
}

TEST(Telemetry2Model, RateOfANewChannel)
{
    ChannelList dictionary;
    dictionary.AddChannel(Entry(500, 6));
    dictionary.AddChannel(Entry(501, 10));
    dictionary.AddChannel(Entry(502, 5));
    dictionary.AddChannel(Entry(503, 2));
    dictionary.AddChannel(Entry(504, 40)); // damaged default
    // Requests of 3 and 6 are used as they are, while -1, 7 and 16 fall back to a default. For
    // dictionary channels the result agrees with FitRateIndex started at index 4: default 6 gives
    // 4, default 10 gives 2 and default 5 gives 3. Channels 7065 and 125 are not in the dictionary
    // and still get 3, whereas the unknown 999 gets 0.
    const struct {
        std::int16_t id;
        std::int16_t requested;
        std::int16_t expected;
    } cases[] = {
        {110, -1, 0}, {7065, 16, 3}, {125, 7, 3}, {500, -1, 4}, {501, 7, 2}, {502, 16, 3},
        {503, -1, 2}, {504, -1, 0}, {999, -1, 0}, {500, 6, 6}, {500, 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTelemetry2::ChooseRateIndex(c.id, c.requested, &dictionary), c.expected)
            << c.id << " asked " << c.requested;
    // Without a dictionary there is no default to look up, and the result is index 0.
    EXPECT_EQ(CTelemetry2::ChooseRateIndex(500, -1, nullptr), 0);
}

TEST(Telemetry2Model, ChannelTypeNames)
{
    // Both values matter. Channel 1005 is Int or Real depending on its data type, while with data
    // type 3 the id decides: 1031 is Int and its neighbour 1032 is Real.
    const struct {
        std::int16_t id;
        std::int16_t dataType;
        const char* expected;
    } cases[] = {{7350, 3, "Int"}, {1005, 19, "Int"}, {1005, 23, "Int"}, {1005, 3, "Real"}, {900, 3, "Int"},
                 {913, 3, "Real"}, {973, 3, "Int"}, {1031, 3, "Int"}, {1032, 3, "Real"}, {7352, 3, "Real"}};
    for (const auto& c : cases)
        EXPECT_EQ(CTelemetry2::GetChannelTypeName(Entry(c.id, 0, c.dataType)), c.expected) << c.id;
}

TEST(Telemetry2Model, LinkLoadCountsValuesPacketsAndOverhead)
{
    CTestTelemetry telemetry;
    // No channels: 36 bytes x 10 bits over 99 % of 1200.
    EXPECT_DOUBLE_EQ(telemetry.BuildPackets(1200, 10, false), 360.0 / 1188 * 100);
    // The last argument selects the full bit rate; with false, 99 % of it is available.
    EXPECT_DOUBLE_EQ(telemetry.BuildPackets(1200, 10, true), 360.0 / 1200 * 100);

    // One group: two at 1/s with phases 0 and 5, one at 2/s: packets 0 and 5.
    telemetry.CreateChannel(20, 1, 0);
    telemetry.CreateChannel(21, 1, 0)->SetPhase(5);
    telemetry.CreateChannel(22, 1, 1);
    // The fixed part is 36 bytes. A value takes 2 bytes, so the channel sent twice a second adds
    // 4. Its slots 0 and 5 coincide with those of the other two channels, which leaves two packets
    // of 24 bytes. The sum is 92 bytes, or 920 bits, and 9.2 % of the link.
    EXPECT_DOUBLE_EQ(telemetry.BuildPackets(10000, 10, true), (36 + 2 + 2 + 4 + 48) * 10 / 10000.0 * 100);

    // The same phase in another group is another packet; a 32-bit channel 4 bytes.
    telemetry.Wide.insert(23);
    telemetry.CreateChannel(23, 2, 0);
    // The new channel uses slot 0 like one of the others, but packets are not shared between
    // groups, so there are now three of them. The sum is 120 bytes, or 12 %.
    EXPECT_DOUBLE_EQ(telemetry.BuildPackets(10000, 10, true), (36 + 8 + 4 + 72) * 10 / 10000.0 * 100);

    // The beacon at 10/s: 80 bytes of values and ten packets of its group.
    CTestTelemetry beacon;
    beacon.CreateChannel(110, 3, 3);
    // The 80 bytes come from ten values of 8 bytes each. With 1 bit per byte the 356 bytes count
    // as 356 bits.
    EXPECT_DOUBLE_EQ(beacon.BuildPackets(10000, 1, true), (36 + 80 + 240) / 10000.0 * 100);

    // 100 bytes (36 + one packet + ten 32-bit values) at 10 bits on 1200 bit/s.
    CTestTelemetry hundred;
    for (std::int16_t id = 30; id < 40; ++id) {
        hundred.Wide.insert(id);
        hundred.CreateChannel(id, 4, 0);
    }
    EXPECT_DOUBLE_EQ(hundred.BuildPackets(1200, 10, false), 1000.0 / 1188 * 100);
    EXPECT_DOUBLE_EQ(hundred.BuildPackets(1200, 10, true), 1000.0 / 1200 * 100);
    // A link without a bit rate gives no load rather than a division by zero.
    EXPECT_EQ(hundred.BuildPackets(0, 10, false), 0.0);
    EXPECT_EQ(hundred.BuildPackets(0, 10, true), 0.0);

    // Bits are truncated before the division.
    EXPECT_DOUBLE_EQ(CTestTelemetry().BuildPackets(1000, 10.5, true), 378.0 / 1000 * 100);
}

TEST(Telemetry2Model, SlotsOfAChannel)
{
    // The arguments are rate index and phase. Two values a second are five slots apart, so phase 3
    // gives slots 3 and 8; five values a second are two slots apart.
    EXPECT_EQ(CTelemetry2::ChannelSlots(1, 3), (std::vector<int> {3, 8}));
    EXPECT_EQ(CTelemetry2::ChannelSlots(2, 0), (std::vector<int> {0, 2, 4, 6, 8}));
    EXPECT_EQ(CTelemetry2::ChannelSlots(0, 7), (std::vector<int> {7}));
    // 25 values a second exceed the ten slots, and the result names each slot once.
    EXPECT_EQ(CTelemetry2::ChannelSlots(10, 4).size(), 10u);
    // A damaged phase still ends the walk.
    EXPECT_EQ(CTelemetry2::ChannelSlots(1, 13), (std::vector<int> {3, 8}));
}

TEST(Telemetry2Model, ChannelOrderChunkGivesOrdersWithoutExtras)
{
    CTestTelemetry telemetry;
    // This entry must disappear: reading the chunk replaces the list, so the size checked below is
    // 2 and not 3.
    telemetry.AddChannelInfo({9, "old", 3});
    std::stringstream stream;
    WriteStreamDWord(stream, 4);
    WriteStreamDWord(stream, 0x01020304);
    WriteStreamByte(stream, 7); // remainder of a count not divisible by 4
    // The 9 is the chunk's size in bytes: two orders of 4 bytes each and one byte left over, which
    // gives no entry.
    telemetry.ReadChannelOrder(stream, 9);
    ASSERT_EQ(telemetry.GetChannelInfos().size(), 2u);
    EXPECT_EQ(telemetry.GetChannelInfos()[1].Order, 0x01020304u);
    // The chunk holds orders and nothing else, so alias and display unit take their empty values.
    EXPECT_TRUE(telemetry.GetChannelInfos()[0].Alias.empty());
    EXPECT_EQ(telemetry.GetChannelInfos()[0].DisplayUnit, -1);

    std::stringstream shortStream;
    // Four bytes are present where the call announces eight, so the second order cannot be read.
    WriteStreamDWord(shortStream, 1);
    EXPECT_THROW(telemetry.ReadChannelOrder(shortStream, 8), EFileFormat);
}

TEST(Telemetry2Model, ChannelInfoTableRoundTrip)
{
    CTestTelemetry telemetry;
    telemetry.AddChannelInfo({2, "Oil", 4});
    telemetry.AddChannelInfo({0, "", -1});
    CBlobTable table;
    telemetry.SaveChannelInfo(table);
    EXPECT_EQ(table.GetColumnCount(), 3);
    EXPECT_EQ(table.GetRowCount(), 2);
    // Order cells take 4 bytes and display units 2. The alias column has cell size 0 because its
    // texts differ in length.
    EXPECT_EQ(table.GetColumnCellSize(0), 4);
    EXPECT_EQ(table.GetColumnCellSize(1), 0);
    EXPECT_EQ(table.GetColumnCellSize(2), 2);

    std::stringstream stream;
    table.Write(stream, 101, "W5CHANORD");
    CBlobTable read;
    TFileChunkHeader header;
    // The chunk header and the description block precede the table data and have to be consumed in
    // this order before the table can read itself.
    ReadChunkHeader(header, stream);
    TFileDescriptionBlock description;
    StreamReadDescriptionBlock(description, stream);
    read.Read(stream);

    CTestTelemetry loaded;
    loaded.LoadChannelInfo(read);
    ASSERT_EQ(loaded.GetChannelInfos().size(), 2u);
    EXPECT_EQ(loaded.GetChannelInfos()[0].Order, 2u);
    EXPECT_EQ(loaded.GetChannelInfos()[0].Alias, "Oil");
    EXPECT_EQ(loaded.GetChannelInfos()[0].DisplayUnit, 4);
    EXPECT_EQ(loaded.GetChannelInfos()[1].DisplayUnit, -1);
}

TEST(Telemetry2Model, OversizedCellsFillNoMoreThanTheirField)
{
    CBlobTable table(3, 1);
    // The first four bytes give the order 1 and the first two the display unit 1. The nines lie
    // beyond both fields and must neither alter a value nor be written past it.
    const std::uint8_t wide[8] = {1, 0, 0, 0, 9, 9, 9, 9};
    table.GetCell(0, 0)->Assign(wide, 8);
    table.GetCell(1, 0)->Assign("Alias", 5);
    table.GetCell(2, 0)->Assign(wide, 8);
    CTestTelemetry telemetry;
    telemetry.LoadChannelInfo(table);
    ASSERT_EQ(telemetry.GetChannelInfos().size(), 1u);
    EXPECT_EQ(telemetry.GetChannelInfos()[0].Order, 1u);
    EXPECT_EQ(telemetry.GetChannelInfos()[0].DisplayUnit, 1);
}

TEST(Telemetry2Model, ServerChangeAsksFirst)
{
    CTestTelemetry telemetry;
    {
        kvrtest::ScriptedPrompts prompts;
        // Answering No has to return false and, as the counters checked after this block show,
        // start no conversion.
        prompts.Then(IDNO);
        EXPECT_FALSE(telemetry.ConfirmServerChange(1));
        const PromptRequest asked = prompts.Last();
        EXPECT_EQ(asked.Caption, QStringLiteral("Change Telemetry Server"));
        EXPECT_EQ(asked.Text, QStringLiteral("Some setup information may be lost if the telemetry server is changed."
                                             "\r\n\r\nAre you sure you want to continue ?"));
        // The second button, No, is the default, so confirming by accident does not change the
        // server.
        EXPECT_EQ(asked.Flags, MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2);
    }
    EXPECT_EQ(telemetry.ToFirst + telemetry.FromFirst, 0);
    {
        // A new script for the second half; its two answers serve the two calls in turn.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES).Then(IDYES);
        EXPECT_TRUE(telemetry.ConfirmServerChange(1));
        EXPECT_TRUE(telemetry.ConfirmServerChange(2));
    }
    // The change to server 1 runs one conversion and the change from 1 to 2 runs the other, each
    // exactly once.
    EXPECT_EQ(telemetry.ToFirst, 1);
    EXPECT_EQ(telemetry.FromFirst, 1);
}
