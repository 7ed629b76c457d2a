/*
 * Checks how telemetry channels travel between the model, the packet table in the W5 area and the
 * older first generation block, and how the speed of the link is read from an image. Most tests
 * fill a CTestTelemetry, or write raw bytes into its image through PutEntry, then save, load or
 * convert and read the result back by byte offset. A table entry is a 20-byte header followed by
 * 8-byte records, and the offsets in the tests follow from these sizes. The link tests lean on
 * program-wide device type sources, which must be put back when a test ends.
 */
#include "test_telemetry.h"

#include "config/comms_device_type_list.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/telemetry_services.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using telemetrytest::CScriptedDeviceTypes;
using telemetrytest::CTestTelemetry;
using Channel = CTelemetry2::CChannel;
using namespace w5_layout;

namespace {

std::uint16_t Word(const std::uint8_t* at)
{
    return w5io::ReadUInt16(at);
}

// Writes one packet header and its records at a table position.
std::size_t PutEntry(std::uint8_t* area, std::size_t position, int group, int records, int rateIndex,
                     std::int16_t firstId = 1)
{
    // Positions count from the start of the table, not of the area, so the first entry is at 0.
    std::uint8_t* header = area + kTableOffset + position;
    w5io::WriteUInt16(header, static_cast<std::uint16_t>(group));
    w5io::WriteUInt16(header + 2, static_cast<std::uint16_t>(records));
    w5io::WriteInt16(header + 4, static_cast<std::int16_t>(rateIndex));
    // Only the channel id of a record is written. Its other bytes keep what the area held, which
    // is zero in a fresh CTestTelemetry.
    for (int r = 0; r < records; ++r)
        w5io::WriteInt16(header + kPacketHeaderSize + static_cast<std::size_t>(r) * kChannelRecordSize,
                         static_cast<std::int16_t>(firstId + r));
    // The result is the position just behind this entry, so calls can be chained. Two records
    // written at 0 give 20 + 2 x 8 = 36 for the next entry.
    return position + kPacketHeaderSize + static_cast<std::size_t>(records) * kChannelRecordSize;
}

// Stores the low byte first. The value is shifted as unsigned, so a set top bit as in 0x96000000
// is not smeared into the lower bytes.
void WriteInt32(std::uint8_t* at, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

} // namespace

// The table is sorted by falling rate and then cut into runs: channels 30 and 31 share a packet,
// 33 comes next, and 32 forms a packet of its own although it is in group 0 too.
TEST(TelemetryImage, SaveLaysOutRunsOfOneGroupAndRate)
{
    CTestTelemetry telemetry;
    telemetry.Wide.insert(31);
    telemetry.CreateChannel(30, 0, 4);
    telemetry.CreateChannel(31, 0, 4)->SetFilter(32);
    // This phase must not survive: saving hands out the phases anew, and the test expects 0 below.
    telemetry.CreateChannel(32, 0, 0)->SetPhase(7);
    telemetry.CreateChannel(33, 2, 3);
    std::memset(telemetry.Area(), 0x5A, kTableOffset); // the head of the area stays
    telemetry.SaveToImage();

    const std::uint8_t* area = telemetry.Area();
    EXPECT_EQ(Word(area + kPacketCountOffset), 3);
    EXPECT_EQ(area[20], 0x5A);
    const std::uint8_t* p = area + kTableOffset;
    // group 0, 20 per second, two records
    EXPECT_EQ(Word(p), 0);
    EXPECT_EQ(Word(p + 2), 2);
    EXPECT_EQ(Word(p + 4), 4);
    EXPECT_EQ(Word(p + 6), 20);
    EXPECT_EQ(Word(p + 20), 30);
    EXPECT_EQ(Word(p + 24), 3);
    EXPECT_EQ(Word(p + 28), 31);
    // The filter is joined by OR to the low bits of the same word. Channel 31 is in Wide and gets
    // 5, so 5 | 32 = 37 is stored, while channel 30 above gets 3 and has no filter.
    EXPECT_EQ(Word(p + 32), 5 | 32);
    EXPECT_EQ(Word(p + 34), 0);
    // Steps over the header and two records of 8 bytes, 36 bytes in all.
    p += 20 + 16;
    // group 2, 10 per second
    EXPECT_EQ(Word(p), 2);
    EXPECT_EQ(Word(p + 2), 1);
    EXPECT_EQ(Word(p + 4), 3);
    EXPECT_EQ(Word(p + 20), 33);
    p += 28;
    // group 0, once a second, phase counter 0
    EXPECT_EQ(Word(p), 0);
    EXPECT_EQ(Word(p + 4), 0);
    EXPECT_EQ(Word(p + 6), 1);
    EXPECT_EQ(Word(p + 20), 32);
    EXPECT_EQ(Word(p + 26), 0);
    EXPECT_EQ(telemetry.GetGroup(0).GetChannel(2)->GetPhase(), 0);

    // One info per written channel, in table order, holding the place in its group.
    ASSERT_EQ(telemetry.GetChannelInfos().size(), 4u);
    // Entry 2 belongs to channel 33, the first of group 2. Entry 3 belongs to channel 32, which
    // was created third in group 0 and therefore keeps place 2 although it is written last.
    EXPECT_EQ(telemetry.GetChannelInfos()[2].Order, 0u);
    EXPECT_EQ(telemetry.GetChannelInfos()[3].Order, 2u);
}

// The phase counter runs on over groups and packets in table order and wraps after 9, which
// spreads slow channels over ten phases.
TEST(TelemetryImage, SlowChannelsShareOnePhaseCounter)
{
    CTestTelemetry telemetry;
    for (int i = 0; i < 12; ++i)
        telemetry.CreateChannel(static_cast<std::int16_t>(200 + i), 0, 0);
    // Being faster than the twelve others, this channel comes earlier in the table and takes phase
    // 0. That is why the first channel of group 0 starts at 1.
    telemetry.CreateChannel(300, 1, 2); // 5 per second: also counted
    telemetry.CreateChannel(301, 1, 3); // 10 per second: not
    telemetry.SaveToImage();
    std::vector<int> phases;
    for (int i = 0; i < 12; ++i)
        phases.push_back(telemetry.GetGroup(0).GetChannel(i)->GetPhase());
    // The tenth channel would get 10 and wraps to 0, and the last two get 1 and 2 again.
    EXPECT_EQ(phases, (std::vector<int> {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}));
    EXPECT_EQ(telemetry.GetGroup(1).GetChannel(0)->GetPhase(), 0);
}

// Reads a saved area into a second object, so that nothing left in the first model can hide a
// loss.
TEST(TelemetryImage, LoadAfterSaveRestoresGroupsOrderAndExtras)
{
    CTestTelemetry telemetry;
    telemetry.CreateChannel(40, 3, 0)->SetAlias("Slow");
    Channel* fast = telemetry.CreateChannel(41, 3, 4);
    fast->SetFilter(48);
    fast->SetDisplayUnit(2);
    telemetry.CreateChannel(42, 0, 2);
    telemetry.SaveToImage();

    CTestTelemetry loaded;
    std::memcpy(loaded.Area(), telemetry.Area(), kAreaSize);
    // The infos are not among the area's bytes and have to be handed over separately. They must be
    // there before the load, which uses their order to arrange the channels.
    for (const auto& info : telemetry.GetChannelInfos())
        loaded.AddChannelInfo(info);
    ASSERT_TRUE(loaded.LoadFromImage());
    const CTelemetry2::CGroup& group = loaded.GetGroup(3);
    ASSERT_EQ(group.GetChannelCount(), 2);
    // The table holds the fast channel first; the stored order puts it back second.
    EXPECT_EQ(group.GetChannel(0)->GetChannelId(), 40);
    EXPECT_EQ(group.GetChannel(0)->GetAlias(), "Slow");
    EXPECT_EQ(group.GetChannel(1)->GetFilter(), 48);
    EXPECT_EQ(group.GetChannel(1)->GetDisplayUnit(), 2);
    EXPECT_EQ(group.GetChannel(1)->GetRateIndex(), 4);
    EXPECT_EQ(loaded.GetGroup(0).GetChannel(0)->GetRateIndex(), 2);
}

TEST(TelemetryImage, AFullRunOfOneGroupAndRateSplitsIntoPacketsThatLoadAgain)
{
    // A header counts below 300 records: the 300th channel of one run opens a
    // second packet, so the saved table is not refused as corrupt.
    CTestTelemetry telemetry;
    for (int i = 0; i < kMaxChannels; ++i)
        telemetry.CreateChannel(static_cast<std::int16_t>(1000 + i), 2, 4);
    telemetry.SaveToImage();
    const std::uint8_t* area = telemetry.Area();
    ASSERT_EQ(Word(area + kPacketCountOffset), 2);
    // The second packet starts behind a header and 299 full records: 20 + 299 x 8 = 2412 bytes
    // into the table.
    const std::uint8_t* second = area + kTableOffset + kPacketHeaderSize + kMaxPacketRecords * kChannelRecordSize;
    EXPECT_EQ(Word(area + kTableOffset + 2), kMaxPacketRecords);
    EXPECT_EQ(Word(second), 2);
    EXPECT_EQ(Word(second + 2), 1);
    EXPECT_EQ(Word(second + 4), 4);
    // The ids run on across the split: 299 records took 1000 to 1298, so the second packet starts
    // with 1299.
    EXPECT_EQ(Word(second + kPacketHeaderSize), 1000 + kMaxPacketRecords);

    ASSERT_TRUE(telemetry.LoadFromImage());
    // The load goes into the object that already holds these channels. The count stays the same
    // because loading replaces them and does not add to them.
    EXPECT_EQ(telemetry.GetGroup(2).GetChannelCount(), kMaxChannels);
}

// Old bytes and an old packet count are planted first, so the test fails if saving no channels
// leaves the earlier table standing.
TEST(TelemetryImage, EmptySetupSavesAZeroTable)
{
    CTestTelemetry telemetry;
    std::memset(telemetry.Area() + kTableOffset, 0x77, kTableSize);
    w5io::WriteUInt16(telemetry.Area() + kPacketCountOffset, 9);
    telemetry.SaveToImage();
    EXPECT_EQ(Word(telemetry.Area() + kPacketCountOffset), 0);
    const std::uint8_t* table = telemetry.Area() + kTableOffset;
    EXPECT_TRUE(std::all_of(table, table + kTableSize, [](std::uint8_t b) { return b == 0; }));
    // A packet count of zero is a valid table: the load succeeds and yields no channels.
    EXPECT_TRUE(telemetry.LoadFromImage());
    EXPECT_FALSE(telemetry.HasChannels());
}

TEST(TelemetryImage, LoadTakesTheFilterNibbleAndThePhaseByte)
{
    CTestTelemetry telemetry;
    w5io::WriteUInt16(telemetry.Area() + kPacketCountOffset, 1);
    PutEntry(telemetry.Area(), 0, 4, 1, 0, 77);
    std::uint8_t* record = telemetry.Area() + kTableOffset + kPacketHeaderSize;
    // Only the upper four bits are the filter: 0x35 gives 0x30, and the 5 is dropped.
    w5io::WriteUInt16(record + 4, 0x35);
    // Only the low byte is the phase: 0x0306 gives 6, and the 3 above it is ignored.
    w5io::WriteUInt16(record + 6, 0x0306);
    ASSERT_TRUE(telemetry.LoadFromImage());
    const Channel* channel = telemetry.GetGroup(4).GetChannel(0);
    EXPECT_EQ(channel->GetFilter(), 0x30);
    EXPECT_EQ(channel->GetPhase(), 6);
}

// A refused load returns false but does not roll back: channels from the good entries ahead of the
// bad one stay in the model. The channelsKept value states how many.
TEST(TelemetryImage, DamagedTablesAreRefused)
{
    struct Case {
        const char* what;
        void (*fill)(std::uint8_t*);
        std::size_t channelsKept;
    };
    const Case cases[] = {
        {"count above 256",
         [](std::uint8_t* area) {
             w5io::WriteUInt16(area + kPacketCountOffset, 257);
             PutEntry(area, 0, 0, 1, 0);
         },
         0},
        {"counts exceeding the table's bytes",
         [](std::uint8_t* area) {
             // Four entries of 20 + 299 x 8 = 2412 bytes need 9648, more than the 7520 bytes of
             // the table. No channel is expected, although the first entry is well formed.
             w5io::WriteUInt16(area + kPacketCountOffset, 4);
             std::size_t at = 0;
             for (int i = 0; i < 4; ++i)
                 at = PutEntry(area, at, 0, 299, 0);
         },
         0},
        {"headers past the table's end",
         [](std::uint8_t* area) {
             w5io::WriteUInt16(area + kPacketCountOffset, 256);
             std::size_t at = 0;
             // The first entry takes 2340 bytes and the others 28 each, so 186 entries fill the
             // 7520 bytes exactly. The count still announces 256, which puts the next header
             // behind the table.
             for (int i = 0; i < 256 && at + kPacketHeaderSize <= kTableSize; ++i)
                 at = PutEntry(area, at, 0, i == 0 ? 290 : 1, 0);
         },
         0},
        {"group 13 after a good entry",
         [](std::uint8_t* area) {
             w5io::WriteUInt16(area + kPacketCountOffset, 2);
             // The inner call writes a good entry with two records and returns 36, where the bad
             // one follows. Groups run from 0 to 12, so 13 is the first number out of range.
             PutEntry(area, PutEntry(area, 0, 1, 2, 0), 13, 1, 0);
         },
         2},
        {"record count 300",
         [](std::uint8_t* area) {
             w5io::WriteUInt16(area + kPacketCountOffset, 2);
             // A header may announce at most 299 records. The single channel of the entry before
             // it is kept.
             PutEntry(area, PutEntry(area, 0, 1, 1, 0), 0, 300, 0);
         },
         1},
        {"rate above 100 per second",
         [](std::uint8_t* area) {
             w5io::WriteUInt16(area + kPacketCountOffset, 1);
             PutEntry(area, 0, 0, 1, 7);
         },
         0},
        {"rate index 16",
         [](std::uint8_t* area) {
             w5io::WriteUInt16(area + kPacketCountOffset, 1);
             PutEntry(area, 0, 0, 1, 16);
         },
         0},
    };
    for (const Case& c : cases) {
        CTestTelemetry telemetry;
        // Every case counts on this channel being gone, even where the packet count alone is
        // refused. The old channels must therefore be cleared before the table is judged.
        telemetry.CreateChannel(5, 0, 0); // cleared by the load
        c.fill(telemetry.Area());
        EXPECT_FALSE(telemetry.LoadFromImage()) << c.what;
        EXPECT_EQ(static_cast<std::size_t>(telemetry.GetChannelCount()), c.channelsKept) << c.what;
    }
}

// Reaches the packet limit, the channel limit and the table's size at once: 45 + 255 = 300 records
// in 256 packets take 256 x 20 + 300 x 8 = 7520 bytes. One more record or header would not fit.
TEST(TelemetryImage, FullTableFitsExactly)
{
    CTestTelemetry telemetry;
    w5io::WriteUInt16(telemetry.Area() + kPacketCountOffset, 256);
    std::size_t at = PutEntry(telemetry.Area(), 0, 0, 45, 0);
    // The remainder keeps the groups within 0 to 12, since a higher one would be refused.
    for (int i = 1; i < 256; ++i)
        at = PutEntry(telemetry.Area(), at, i % 13, 1, 0);
    EXPECT_EQ(at, kTableSize);
    EXPECT_TRUE(telemetry.LoadFromImage());
    EXPECT_EQ(telemetry.GetChannelCount(), 300);
}

// With 13 groups and 8 rates no two channels can share a packet, which gives 13 x 8 = 104 packets
// of one record.
TEST(TelemetryImage, EveryGroupAndRateMakesItsOwnPacket)
{
    CTestTelemetry telemetry;
    const int rates[] = {0, 1, 2, 3, 4, 5, 6, 10};
    std::int16_t id = 1000;
    for (int group = 0; group < 13; ++group)
        for (int rate : rates)
            telemetry.CreateChannel(id++, group, static_cast<std::int16_t>(rate));
    telemetry.SaveToImage();
    EXPECT_EQ(Word(telemetry.Area() + kPacketCountOffset), 104);
    std::vector<w5io::PacketEntry> entries;
    ASSERT_TRUE(w5io::ReadPacketTable(telemetry.Area(), entries));
    ASSERT_EQ(entries.size(), 104u);
    // The rate is the first sort key and the group the second: the table begins with rate index 10
    // of group 0 and ends with index 0 of group 12.
    EXPECT_EQ(entries.front().RateIndex, 10);
    EXPECT_EQ(entries.front().Group, 0);
    EXPECT_EQ(entries.back().RateIndex, 0);
    EXPECT_EQ(entries.back().Group, 12);
}

// The bits of a character are summed from the parts of the format word and the start bit. 0x128
// gives 1 + 8 + 1 = 10, and 0x228 in the link test below gives 11 because parity adds one. A word
// of 0, or one with all the lower flags set at once, adds nothing to the start bit.
TEST(TelemetryImage, BitsPerCharacterOfTheFormatWord)
{
    const struct {
        std::uint16_t format;
        double bits;
    } cases[] = {{0x128, 10}, {0x101 | 0x20, 7}, {0x204 | 0x40, 10.5}, {0x410 | 0x80, 13}, {0, 1}, {0x3FF, 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(w5io::BitsPerCharacter(c.format), c.bits) << std::hex << c.format;
}

TEST(TelemetryImage, LinkOfTheFirstTelemetrySerialPortElseOfACanExpander)
{
    // Offset of the comms block in the image. The serial ports come first at 8052 bytes each, and
    // the CAN entries of 8044 bytes begin at 32208, which is 4 x 8052.
    constexpr std::size_t comms = 20652;
    CTestTelemetry telemetry;
    std::uint8_t* image = telemetry.ImageStart();
    std::uint8_t* port2 = image + comms + 2 * 8052;
    w5io::WriteUInt16(port2, 7);
    WriteInt32(port2 + 7884, 0x96000000); // halves exchanged: 0x9600
    w5io::WriteUInt16(port2 + 7892, 0x228); // 8 data, 1 stop, parity
    w5io::WriteUInt16(port2 + 8040, 1);
    std::uint8_t* can5 = image + comms + 32208 + 5 * 8044;
    // The CAN entry needs two matches: its own type 40 must be an expander, and the type 7 stored
    // inside it must be a telemetry serial device.
    w5io::WriteUInt16(can5, 40);
    w5io::WriteUInt16(can5 + 8022, 7);
    // Here the baud rate is stored plainly, without the exchanged halves of the serial port.
    WriteInt32(can5 + 8036, 19200);

    std::int32_t baud = -1;
    double bits = -1;
    bool streaming = false;
    {
        // The scripted types answer only inside this block. They are uninstalled at its end,
        // before the empty ones below are installed.
        CScriptedDeviceTypes types({7}, {40});
        ASSERT_TRUE(w5io::FindTelemetryLink(image, GetTelemetryDeviceTypes(), baud, bits, streaming));
        EXPECT_EQ(baud, 0x9600);
        EXPECT_DOUBLE_EQ(bits, 11);
        EXPECT_TRUE(streaming);

        // The second baud word wins when set.
        WriteInt32(port2 + 7888, 0x4B000000);
        ASSERT_TRUE(w5io::FindTelemetryLink(image, GetTelemetryDeviceTypes(), baud, bits, streaming));
        EXPECT_EQ(baud, 0x4B00);

        // Type 8 is not in the serial set, so the port no longer counts and the search goes on to
        // the CAN entry.
        w5io::WriteUInt16(port2, 8);
        ASSERT_TRUE(w5io::FindTelemetryLink(image, GetTelemetryDeviceTypes(), baud, bits, streaming));
        EXPECT_EQ(baud, 19200);
        EXPECT_DOUBLE_EQ(bits, 10);
        EXPECT_FALSE(streaming);
    }
    CScriptedDeviceTypes none({}, {});
    baud = -1;
    EXPECT_FALSE(w5io::FindTelemetryLink(image, GetTelemetryDeviceTypes(), baud, bits, streaming));
    // A failed search leaves the caller's baud rate as it was.
    EXPECT_EQ(baud, -1);
}

// The configuration tree and the telemetry ask the same program-wide lists:
// once the comms setup has filled them, a serial telemetry device is found
// without any other source being installed.
TEST(TelemetryImage, LinkSearchAsksTheProgramDeviceTypeLists)
{
    CTestTelemetry telemetry;
    std::uint8_t* image = telemetry.ImageStart();
    std::uint8_t* port = image + 20652;
    w5io::WriteUInt16(port, 7);
    WriteInt32(port + 7884, 0x96000000);
    w5io::WriteUInt16(port + 7892, 0x228);
    w5io::WriteUInt16(port + 8040, 1);

    // The lists outlive the test, so a destructor empties them. It also runs when an ASSERT leaves
    // the test early, and the test with empty lists below relies on that.
    struct ListsScope {
        ~ListsScope()
        {
            GetAsyncDeviceTypeList().SetEntries({});
            GetCanDeviceTypeList().SetEntries({});
        }
    } restore;
    std::int32_t baud = -1;
    double bits = -1;
    bool streaming = false;
    // A telemetry type that no port uses is not enough: the port holds 7 and the list knows only
    // 8.
    GetAsyncDeviceTypeList().SetEntries({{.EnumValue = 8, .IsTelemetry = true, .Name = {}}});
    EXPECT_FALSE(w5io::FindTelemetryLink(image, GetTelemetryDeviceTypes(), baud, bits, streaming));
    GetAsyncDeviceTypeList().SetEntries({{.EnumValue = 7, .IsTelemetry = true, .Name = {}}});
    ASSERT_TRUE(w5io::FindTelemetryLink(image, GetTelemetryDeviceTypes(), baud, bits, streaming));
    EXPECT_EQ(baud, 0x9600);
}

TEST(TelemetryImage, LinkSearchWithEmptyListsFindsNoLink)
{
    CTestTelemetry telemetry;
    std::uint8_t* port = telemetry.ImageStart() + 20652;
    w5io::WriteUInt16(port, 7);
    std::int32_t baud = -1;
    double bits = -1;
    bool streaming = false;
    // States the precondition: entries left behind by another test would make the search below
    // meaningless.
    ASSERT_TRUE(GetAsyncDeviceTypeList().IsEmpty());
    EXPECT_FALSE(w5io::FindTelemetryLink(telemetry.ImageStart(), GetTelemetryDeviceTypes(), baud, bits, streaming));
    EXPECT_EQ(baud, -1);
}

// Four channels go in and two come out: 51 is dropped for its filter, and the second 50 as a
// repeat. Delays and start text move along, and afterwards both the W5 area and the model are
// empty.
TEST(TelemetryImage, ToFirstGenerationDropsFilteredAndRepeatedChannels)
{
    CTestTelemetry telemetry;
    std::uint8_t* area = telemetry.Area();
    w5io::WriteInt16(area + kInitDelayOffset, 12);
    w5io::WriteInt16(area + kTransmitDelayOffset, 34);
    // Copies the closing zero too, so the text can be compared as a string after the conversion.
    std::memcpy(area + kInitTextOffset, "ATZ", 4);
    telemetry.CreateChannel(50, 0, 3);
    telemetry.CreateChannel(51, 0, 3)->SetFilter(16);
    telemetry.CreateChannel(50, 4, 0);
    telemetry.CreateChannel(52, 4, 0);
    telemetry.SaveToImage();
    telemetry.ConvertToFirstGeneration();

    const std::uint8_t* block = telemetry.FirstGen();
    EXPECT_EQ(Word(block + kFirstGenRealTimeCountOffset), 2);
    EXPECT_EQ(Word(block), 50);
    // Entries of the old list are 4 bytes apart, so the second channel is at offset 4.
    EXPECT_EQ(Word(block + 4), 52);
    EXPECT_EQ(Word(block + kFirstGenEndOfLapCountOffset), 0);
    EXPECT_EQ(Word(block + kFirstGenMarkerOffset), 1);
    EXPECT_EQ(Word(block + kFirstGenInitDelayOffset), 12);
    EXPECT_EQ(Word(block + kFirstGenTransmitDelayOffset), 34);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + kFirstGenInitTextOffset), "ATZ");
    EXPECT_TRUE(std::all_of(area, area + kAreaSize, [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(telemetry.HasChannels());
}

TEST(TelemetryImage, ToFirstGenerationFillsNoMoreThanItsList)
{
    CTestTelemetry telemetry;
    for (int i = 0; i < 140; ++i)
        telemetry.CreateChannel(static_cast<std::int16_t>(2000 + i), i % 13, 0);
    // Nothing was saved before, so the channels must come from the model and not from the packet
    // table.
    telemetry.ConvertToFirstGeneration();
    // The list ends at 128 entries, and the other 12 of the 140 channels are dropped.
    EXPECT_EQ(Word(telemetry.FirstGen() + kFirstGenRealTimeCountOffset), 128);
    EXPECT_EQ(Word(telemetry.FirstGen() + kFirstGenEndOfLapOffset), 0) << "the end-of-lap list stays empty";
}

// Both old lists end up in group 0. The rates start at their defaults and are lowered until the
// traffic fits the scripted link.
TEST(TelemetryImage, FromFirstGenerationLowersRatesUntilTheLinkCopes)
{
    CTestTelemetry telemetry;
    std::uint8_t* block = telemetry.FirstGen();
    w5io::WriteInt16(block + kFirstGenInitDelayOffset, 5);
    std::memcpy(block + kFirstGenInitTextOffset, "INIT", 5);
    w5io::WriteInt16(block, 125);     // distance: 10 per second
    w5io::WriteInt16(block + 4, 125); // repeated
    w5io::WriteInt16(block + 8, 110); // beacon: once a second
    w5io::WriteInt16(block + kFirstGenEndOfLapOffset, 60);
    // A negative id makes no channel, and neither does the repeated 125, so three of the five
    // entries remain.
    w5io::WriteInt16(block + kFirstGenEndOfLapOffset + 4, -3);
    // 36 + 20 + 8 + 2 + 24 x 10 packets = 306 bytes at 10 bits: 3060 bits.
    telemetry.LinkBaud = 3000;
    telemetry.LinkBits = 10;
    telemetry.LinkStreaming = true;
    telemetry.ConvertFromFirstGeneration();

    const CTelemetry2::CGroup& group = telemetry.GetGroup(0);
    ASSERT_EQ(group.GetChannelCount(), 3);
    EXPECT_EQ(group.GetChannel(0)->GetChannelId(), 125);
    // 10 per second lowered to 5: 36 + 10 + 8 + 2 + 24 x 5 = 176 bytes.
    EXPECT_EQ(group.GetChannel(0)->GetRateIndex(), 2);
    EXPECT_EQ(group.GetChannel(2)->GetChannelId(), 60);
    EXPECT_EQ(group.GetChannel(2)->GetRateIndex(), 0);
    // 176 bytes at 10 bits are 1760 bits, about 59 percent of 3000, while the default rates came
    // to 3060 and were over the limit.
    EXPECT_LT(telemetry.BuildPackets(3000, 10, true), 100);

    const std::uint8_t* area = telemetry.Area();
    EXPECT_EQ(Word(area + kInitDelayOffset), 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(area + kInitTextOffset), "INIT");
    // Channel 125 at rate index 2 fills one packet. The other two share rate index 0 and group 0,
    // and so share the second.
    EXPECT_EQ(Word(area + kPacketCountOffset), 2);
    EXPECT_TRUE(std::all_of(block, block + kFirstGenSize, [](std::uint8_t b) { return b == 0; }));
}

// LinkBaud is left at 0, so GetLinkSettings returns false. With no capacity to compare against,
// the default of 10 per second stays.
TEST(TelemetryImage, FromFirstGenerationWithoutALinkKeepsDefaultRates)
{
    CTestTelemetry telemetry;
    w5io::WriteInt16(telemetry.FirstGen(), 7065);
    telemetry.ConvertFromFirstGeneration();
    ASSERT_EQ(telemetry.GetGroup(0).GetChannelCount(), 1);
    EXPECT_EQ(telemetry.GetGroup(0).GetChannel(0)->GetRateIndex(), 3);
}
