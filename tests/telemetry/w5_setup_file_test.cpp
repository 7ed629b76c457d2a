/*
 * Checks that a telemetry setup written as a W5 setup file has the expected bytes and that reading
 * them back restores it. The fixture owns a device document and works on the telemetry setup
 * inside it: Add fills it, Written and Read pass it through strings, and Rows lists the outcome.
 * The free helpers look into or alter raw bytes, so tests can also hand the reader damaged files.
 * Offsets follow from a 16-byte header, a 240-byte description, a second 16-byte header at 256 and
 * 20-byte records from 272.
 */
#include "telemetry/w5_setup_file.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "foundation/file_exceptions.h"
#include "tests/config/document/document_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

using Channel = CTelemetry2::CChannel;

namespace {

// id, rate index, group, filter, phase, alias, unit of every channel, in group order.
using ChannelRow = std::tuple<int, int, int, int, int, std::string, int>;

class W5SetupFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest_support::QuietChannelFilers();
        Document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        Telemetry = Document->GetTelemetry();
    }

    // Group comes before rate here but after it in Record: Add(300, 4, 5, 48) matches Record(300,
    // 5, 4, 48). The new channel is handed to the group and not deleted by the tests.
    Channel* Add(std::int16_t id, int group, std::int16_t rateIndex, std::int32_t filter = 0)
    {
        auto* channel = new Channel(id, rateIndex, true);
        channel->SetFilter(filter);
        Telemetry->GetGroup(group).AddChannel(channel);
        return channel;
    }

    // Phase, alias and unit are listed although the file does not hold them, so a comparison also
    // shows that they came back as defaults.
    std::vector<ChannelRow> Rows() const
    {
        std::vector<ChannelRow> rows;
        for (int group = 0; group < CTelemetry2::kGroupCount; ++group) {
            const CTelemetry2::CGroup& channels = Telemetry->GetGroup(group);
            for (int i = 0; i < channels.GetChannelCount(); ++i) {
                const Channel* c = channels.GetChannel(i);
                rows.emplace_back(c->GetChannelId(), c->GetRateIndex(), group, c->GetFilter(), c->GetPhase(),
                                  c->GetAlias(), c->GetDisplayUnit());
            }
        }
        return rows;
    }

    std::string Written() const
    {
        std::ostringstream out;
        WriteW5SetupFile(*Telemetry, out);
        return out.str();
    }

    void Read(const std::string& bytes)
    {
        std::istringstream in(bytes);
        ReadW5SetupFile(*Telemetry, in);
    }

    std::unique_ptr<CDeviceConfigT<Dev_WFT>> Document;
    CTelemetry2T<Dev_WFT>* Telemetry = nullptr;
};

std::int32_t Int32At(const std::string& bytes, std::size_t offset)
{
    std::int32_t value = 0;
    // memcpy copes with offsets that are not aligned for an int32 and uses the host's byte order.
    // The caller must leave four bytes after the offset.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

std::string Record(std::uint16_t id, std::int32_t rate, std::int32_t group, std::int32_t filter)
{
    std::string record(20, '\0');
    std::memcpy(record.data(), &id, 2);
    PutInt32(record, 4, rate);
    PutInt32(record, 8, group);
    PutInt32(record, 12, filter);
    return record;
}

} // namespace

TEST_F(W5SetupFile, AnEmptySetupIsTheTwoHeadersAndTheDescription)
{
    const std::string bytes = Written();
    ASSERT_EQ(bytes.size(), 272u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("W5SETUP\0", 8));
    EXPECT_EQ(Int32At(bytes, 8), 1);
    // Both lengths count their own 16-byte header: 16 + 240 here, and just 16 for the second while
    // there are no records.
    EXPECT_EQ(Int32At(bytes, 12), 256);
    EXPECT_EQ(bytes.substr(16, 14), std::string("W5 setup file\0", 14));
    // The 14 bytes of text and these 50 zeros fill a 64-byte field, so the next value sits at 16 +
    // 64 = 80.
    EXPECT_EQ(bytes.substr(30, 50), std::string(50, '\0'));
    EXPECT_EQ(Int32At(bytes, 16 + 64), 2);
    EXPECT_EQ(bytes.substr(16 + 68, 2), std::string(2, '\0'));
    EXPECT_EQ(bytes[16 + 70], '\x1A');
    EXPECT_EQ(bytes.substr(16 + 71, 169), std::string(169, '\0'));
    EXPECT_EQ(bytes.substr(256, 8), std::string("W5HEADE\0", 8));
    EXPECT_EQ(Int32At(bytes, 264), 1);
    EXPECT_EQ(Int32At(bytes, 268), 16);

    // A channel is put in first to show that reading a file without records empties the setup.
    Add(7, 3, 2);
    Read(bytes);
    EXPECT_FALSE(Telemetry->HasChannels());
}

TEST_F(W5SetupFile, KeepsIdsRatesGroupsAndFiltersOnly)
{
    Add(110, 0, 0);
    Add(7065, 0, 3, 16);
    Channel* aliased = Add(300, 4, 5, 48);
    aliased->SetPhase(7);
    aliased->SetAlias("Oil");
    aliased->SetDisplayUnit(2);
    // The same id in two groups gives two records; neither replaces the other.
    Add(300, 12, 6, 32);
    Add(-2, 12, 1); // ids are 16 bits unsigned in the file
    const std::string bytes = Written();
    ASSERT_EQ(bytes.size(), 272u + 5 * 20);
    EXPECT_EQ(Int32At(bytes, 268), 16 + 100);
    // Records follow group order, so the third one, 40 bytes into the body, is the channel of
    // group 4.
    EXPECT_EQ(bytes.substr(272 + 40, 20), Record(300, 5, 4, 48));

    Telemetry->ClearGroups();
    Add(9, 1, 1);
    Read(bytes);
    const std::vector<ChannelRow> expected {
        {110, 0, 0, 0, 0, "", -1}, {7065, 3, 0, 16, 0, "", -1}, {300, 5, 4, 48, 0, "", -1},
        {300, 6, 12, 32, 0, "", -1}, {-2, 1, 12, 0, 0, "", -1}};
    EXPECT_EQ(Rows(), expected);
}

TEST_F(W5SetupFile, IgnoresTheRemainderOfABodyThatIsNoWholeNumberOfRecords)
{
    Add(300, 2, 4);
    std::string bytes = Written() + std::string(19, '\x55');
    // The body is 39 bytes long: one record and 19 bytes over. The length has to cover the extra
    // bytes for the reader to meet them as part of the body.
    PutInt32(bytes, 268, 16 + 20 + 19);
    Read(bytes);
    EXPECT_EQ(Rows(), (std::vector<ChannelRow> {{300, 4, 2, 0, 0, "", -1}}));
}

TEST_F(W5SetupFile, ABadFileLeavesTheSetupAsItWas)
{
    Add(300, 2, 4, 16);
    Add(301, 5, 1);
    const std::vector<ChannelRow> before = Rows();
    const std::string good = Written();

    const auto with = [&](std::size_t offset, std::int32_t value) {
        std::string bytes = good;
        PutInt32(bytes, offset, value);
        return bytes;
    };
    std::string wrongTag = good;
    wrongTag[0] = 'X';
    std::string wrongSecondTag = good;
    wrongSecondTag[256] = 'X';
    // The bad record comes second, after a valid one, so a reader that changed the setup record by
    // record would be caught by the Rows check.
    std::string badGroup = good;
    badGroup.replace(272 + 20, 20, Record(301, 1, 13, 0));
    std::string negativeGroup = good;
    negativeGroup.replace(272, 20, Record(300, 4, -1, 16));
    std::string tooMany = good.substr(0, 272);
    PutInt32(tooMany, 268, 16 + 301 * 20);
    for (int i = 0; i < 301; ++i)
        tooMany += Record(static_cast<std::uint16_t>(400 + i), 0, 0, 0);
    const struct {
        const char* what;
        std::string bytes;
        bool version;
    } cases[] = {
        {"wrong first tag", wrongTag, false},
        {"first length 255", with(12, 255), false},
        {"first version 2", with(8, 2), true},
        {"description value 1", with(16 + 64, 1), false},
        {"wrong second tag", wrongSecondTag, false},
        {"second version 0", with(264, 0), true},
        {"second length 15", with(268, 15), false},
        {"second length negative", with(268, -20), false},
        {"group 13", badGroup, false},
        {"group -1", negativeGroup, false},
        {"301 records", tooMany, false},
        {"cut in a record", good.substr(0, good.size() - 1), false},
        {"cut in the second header", good.substr(0, 260), false},
        {"cut in the description", good.substr(0, 100), false},
        {"empty", std::string(), false},
        {"length beyond the file", with(268, 0x7FFFFFF0), false},
    };
    // The cases share one setup, which works because a failed read must leave it equal to before.
    for (const auto& c : cases) {
        if (c.version)
            EXPECT_THROW(Read(c.bytes), EFileVersion) << c.what;
        else
            EXPECT_THROW(Read(c.bytes), EFileFormat) << c.what;
        EXPECT_EQ(Rows(), before) << c.what;
    }
}

TEST_F(W5SetupFile, ThreeHundredRecordsAreTaken)
{
    std::string bytes = Written();
    PutInt32(bytes, 268, 16 + 300 * 20);
    // The largest count taken is 300. i % 13 spreads the ids over groups 0 to 12, with 24 in group
    // 0 and 23 in each of the others.
    for (int i = 0; i < 300; ++i)
        bytes += Record(static_cast<std::uint16_t>(400 + i), 0, i % 13, 0);
    Read(bytes);
    EXPECT_EQ(Telemetry->GetChannelCount(), 300);
}

TEST_F(W5SetupFile, ARateThisDeviceCannotSendBecomesItsDefault)
{
    CHANNEL_LIST_ENTRY entry {};
    entry.Id = 300;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Oil Pressure");
    entry.DefaultRate = 5; // 50 per second: the default fitted below it is 10 per second
    Document->GetChannelList()->AddChannel(entry);

    std::string bytes = Written();
    PutInt32(bytes, 268, 16 + 3 * 20);
    bytes += Record(300, 12, 1, 0);  // 2500 per second
    bytes += Record(110, 12, 1, 0);  // the beacon's rate is fixed
    bytes += Record(125, 0x10002, 1, 0); // the low 16 bits: index 2
    Read(bytes);
    // Channel 300 falls back to index 3, the 10 per second named above, and 110 to index 0; 125
    // keeps the index 2 that is left of 0x10002 once the upper half is dropped.
    const std::vector<ChannelRow> expected {
        {300, 3, 1, 0, 0, "", -1},
        {110, 0, 1, 0, 0, "", -1},
        {125, 2, 1, 0, 0, "", -1}};
    EXPECT_EQ(Rows(), expected);
}
