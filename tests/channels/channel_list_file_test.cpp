// Channel list files: the bytes the override writer makes, what the reader
// takes in each list kind, and every reader against cut-off and hostile files.
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/dictionary/channel_list_file.h"
#include "foundation/file_exceptions.h"
#include "tests/channels/channel_test_support.h"
#include "tests/foundation/stream_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace chantest;

namespace {

// The length the record's name gives it.
constexpr std::int64_t kNameLength = std::numeric_limits<std::int64_t>::min();

std::string CategoryRecord(std::int16_t id, std::int16_t parent, std::int16_t order, const std::string& name,
                           bool nameOverridden = false, std::int32_t version = 1, std::int64_t length = kNameLength)
{
    // The length counts the whole record: 16 bytes of chunk header, 16 of fixed fields, the name
    // and its NUL, so the name "x" gives 34. A length passed in changes only the number in the
    // header, not the bytes after it, which is how the tests make a record lie about its size.
    // Zero and negative lengths can be passed too.
    return ChunkHeader("CATEG_D", version,
                       length != kNameLength ? length : 33 + static_cast<std::int64_t>(name.size())) +
           Le16(id) + Le16(0) + Le16(parent) + Le16(order) + Le16(nameOverridden ? 1 : 0) + std::string(6, '\0') +
           name + '\0';
}

// Gives the file as a string, so that the tests can compare it byte for byte or cut out single
// fields. A filter, if given, decides which channels may be written.
std::string OverridesOf(const ChannelList& list, const ChannelList& base, bool userFile,
                        ChanIdFilter* filter = nullptr)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    list.WriteOverrides(base, userFile, out, filter);
    return out.str();
}

std::vector<std::int16_t> Ids(const ChannelList& list)
{
    std::vector<std::int16_t> ids;
    for (const auto& [id, channel] : list.GetChannels())
        ids.push_back(id);
    return ids;
}

template <typename E>
std::string ReadFailure(const std::string& bytes, ChannelList& list, ChanIdFilter* filter = nullptr)
{
    // Returns the outcome as text, so one comparison shows a wrong message, a wrong exception type
    // or no exception at all. E is caught first; any other standard exception comes back with a
    // prefix that no expected message has. The list is the caller's and can be inspected after the
    // failure.
    try {
        ReadBytes(list, bytes, ReadAllOverrides, filter);
    } catch (const E& e) {
        return e.Message().toStdString();
    } catch (const std::exception& e) {
        return std::string("other exception: ") + e.what();
    }
    return "raised nothing";
}

} // namespace

TEST(ChannelListFile, UserFileOfAnUnchangedListIsTheBareHeader)
{
    const ChannelList base = SampleList();
    const ChannelList same = base;
    // The header adds up to 256 bytes: 16 of chunk header, 64 of description, 4 for the chunk
    // count, 2 for the list kind, 1 byte and 169 zeros. The count is 1 although no record follows,
    // because the header counts itself.
    const std::string expected = ChunkHeader("CHANLST", 1, 256) + Padded("Channel List User File", 64) + Le32(1) +
                                 Le16(2) + '\x1A' + std::string(169, '\0');
    const std::string bytes = OverridesOf(same, base, true);
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes, expected);

    // The locale file differs from the user file in two places, the description and the list kind,
    // which is 1 instead of 2.
    const std::string locale = OverridesOf(same, base, false);
    EXPECT_EQ(locale, ChunkHeader("CHANLST", 1, 256) + Padded("Channel List Locale File", 64) + Le32(1) + Le16(1) +
                          '\x1A' + std::string(169, '\0'));
}

TEST(ChannelListFile, UnitOnlyChangeWritesOneFlaggedRecord)
{
    const ChannelList base = SampleList();
    ChannelList changed = base;
    CHANNEL_LIST_ENTRY e;
    // The entry is filled from the list first, so that everything except the two fields set below
    // stays equal to the base and the unit is the one override found.
    changed.TryGetChannel(20, e);
    e.Units = 5;
    e.DecimalExponent = 2;  // not an override: stays out of the file
    changed.SetChannel(20, e);

    // The record: base id, current name, abbreviation and unit, flags, and
    // the fresh values everywhere else.
    const std::string record = ChunkHeader("CHANL_D", 2, 144) + Le16(20) + Padded("Oil Pressure", 30) +
                               Padded("OilP", 8) + Le16(0) + Le16(5) + Le16(0) + Le16(0) + Le16(0) + Le16(0) +
                               Le16(0) + Le16(1) + std::string(16, '\0') + Le16(0) + Le16(0) + Le16(0) + Le16(1) +
                               Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le16(1) + std::string(36, '\0');
    ASSERT_EQ(record.size(), 144u);
    // The count is now 2, for the header and the one record.
    const std::string expected = ChunkHeader("CHANLST", 1, 256) + Padded("Channel List User File", 64) + Le32(2) +
                                 Le16(2) + '\x1A' + std::string(169, '\0') + record;
    EXPECT_EQ(OverridesOf(changed, base, true), expected);

    // Read over a list that lacks the channel: nothing changes, nothing raised.
    ChannelList without;
    // This list holds channel 10 alone, so the record for 20 finds nothing to change. An override
    // file adjusts channels and must not add them.
    without.AddChannel(Entry(10, "Water Temp"));
    const std::string before = FullFileBytes(without);
    ReadBytes(without, expected);
    EXPECT_EQ(FullFileBytes(without), before);

    // Read over the base: the unit comes back, the exponent does not.
    ChannelList again = base;
    ReadBytes(again, expected);
    EXPECT_EQ(again.GetListedChannel(20).Units, 5);
    EXPECT_EQ(again.GetListedChannel(20).DecimalExponent, 0);
    EXPECT_FALSE(again.IsUpdating());
    EXPECT_EQ(ChannelsIn(again, 3), std::vector<std::int16_t>{20}) << "overrides leave the links alone";
}

TEST(ChannelListFile, CategoryNameOverrideRecord)
{
    const ChannelList base = SampleList();
    ChannelList renamed = base;
    // The renamed category is the one difference the file may hold. The channel and the category
    // added next do not exist in the base, so there is nothing for them to override and they must
    // not be written.
    renamed.GetListedCategory(4).Name = "Chassis!";
    renamed.AddChannel(Entry(77, "Not in base"));
    renamed.InsertCategory(Category(50, -1, 0, "Not in base either"));
    const std::string bytes = OverridesOf(renamed, base, false);
    // Everything after the header is compared with a single record, so an extra record for channel
    // 77 or category 50 would fail here.
    EXPECT_EQ(bytes.substr(256), CategoryRecord(4, -1, 0, "Chassis!", true));
    // The chunk count lies at offset 80, behind the 16-byte chunk header and the 64-byte
    // description.
    EXPECT_EQ(bytes.substr(64 + 16, 4), Le32(2));

    // The same list is read into twice. The first read, with the units flag, must leave the name
    // as it was, so that the second read, with the name flag, is what changes it.
    ChannelList target = base;
    ReadBytes(target, bytes, ReadUnitsOverrides);
    EXPECT_EQ(target.GetListedCategory(4).Name, "Chassis") << "name overrides need read flag 1";
    ReadBytes(target, bytes, ReadNameOverrides);
    EXPECT_EQ(target.GetListedCategory(4).Name, "Chassis!");
    EXPECT_EQ(target.GetListedCategory(4).ParentId, -1);
    EXPECT_FALSE(target.HasChannel(77));
}

TEST(ChannelListFile, ReadFlagsChooseWhichOverridesApply)
{
    const ChannelList base = SampleList();
    ChannelList changed = base;
    // One file carries both kinds of override: a new name and abbreviation for channel 10 and a
    // new unit for channel 20. Reading it with one flag at a time shows that neither kind comes in
    // with the other.
    changed.SetChannel(10, Entry(10, "Wassertemperatur", {{2, 1}}, "WasT"));
    CHANNEL_LIST_ENTRY e;
    changed.TryGetChannel(20, e);
    e.Units = 3;
    changed.SetChannel(20, e);
    const std::string bytes = OverridesOf(changed, base, true);

    ChannelList unitsOnly = base;
    ReadBytes(unitsOnly, bytes, ReadUnitsOverrides);
    EXPECT_EQ(unitsOnly.GetChannelName(10, "", ""), "Water Temp");
    EXPECT_EQ(unitsOnly.GetListedChannel(10).Abbreviation, "WaterT");
    EXPECT_EQ(unitsOnly.GetListedChannel(20).Units, 3);

    // The name flag brings in the abbreviation as well as the name, while channel 20 keeps the
    // unit 4 it has in the sample list.
    ChannelList namesOnly = base;
    ReadBytes(namesOnly, bytes, ReadNameOverrides);
    EXPECT_EQ(namesOnly.GetChannelName(10, "", ""), "Wassertemperatur");
    EXPECT_EQ(namesOnly.GetListedChannel(10).Abbreviation, "WasT");
    EXPECT_EQ(namesOnly.GetListedChannel(20).Units, 4);
}

TEST(ChannelListFile, WriterFilterLeavesChannelsOut)
{
    const ChannelList base = SampleList();
    ChannelList changed = base;
    changed.SetChannel(10, Entry(10, "A", {{2, 1}}));
    changed.SetChannel(11, Entry(11, "B", {{2, 2}}));
    // Both channels differ from the base, so the filter alone decides that one record is written.
    // The size check expects 256 bytes of header and one record of 144.
    ChanIdFilterIncludeSet only11({11});
    const std::string bytes = OverridesOf(changed, base, true, &only11);
    ASSERT_EQ(bytes.size(), 256u + 144u);
    // The id is the first field after the record's 16-byte chunk header, so it lies 272 bytes into
    // the file.
    EXPECT_EQ(bytes.substr(256 + 16, 2), Le16(11));
}

TEST(ChannelListFile, FullFileRoundTrip)
{
    ChannelList source = SampleList();
    // Gives values to fields that the other tests mostly leave at their defaults, so that a field
    // dropped or exchanged on the way out and back is noticed.
    CHANNEL_LIST_ENTRY every = Entry(33, "Everything", {{3, 0}, {4, 0}}, "Evry");
    every.DisplayMax = 900;
    every.DisplayMin = -900;
    every.DefaultRate = 6;
    every.NoAntiAliasFilter = 0;
    every.Spare1 = 11;
    every.Spare2 = 12;
    every.UserDefined = 1;
    source.AddChannel(every);
    source.GetListedCategory(4).IconFlag = true;
    const std::string bytes = FullFileBytes(source);

    ChannelList read;
    // A channel that the file does not have. It must be gone after the read, since a full file
    // replaces the channels of the list.
    read.AddChannel(Entry(1, "replaced"));
    ReadBytes(read, bytes);
    EXPECT_EQ(Ids(read), (std::vector<std::int16_t>{10, 11, 20, 33}));
    // Writing the list again must give the same bytes, which compares all written fields at once.
    // The links and the top categories are checked separately below, as they are built by the
    // read.
    EXPECT_EQ(FullFileBytes(read), bytes);
    EXPECT_EQ(ChannelsIn(read, 3), (std::vector<std::int16_t>{20, 33}));
    EXPECT_EQ(ChannelsIn(read, 4), (std::vector<std::int16_t>{20, 33}));
    EXPECT_EQ(Roots(read), (std::vector<std::int16_t>{1, 4}));
    CategoryBasics chassis;
    ASSERT_TRUE(read.TryGetCategory(4, chassis));
    EXPECT_TRUE(chassis.IconFlag);
}

TEST(ChannelListFile, CategoryWithEmptyName)
{
    // With an empty name the record still holds the NUL, so the length is 33, the smallest that a
    // well-formed category record has.
    const std::string record = CategoryRecord(9, -1, 1, "");
    EXPECT_EQ(record.substr(12, 4), Le32(33));
    ChannelList list;
    list.InsertCategory(Category(9, -1, 1, ""));
    // Here the writer is held against the record built by hand; the read below then takes the same
    // bytes, so both directions are tied to one layout.
    EXPECT_EQ(FullFileBytes(list).substr(256), record);
    ChannelList read;
    ReadBytes(read, Header(2, 0) + record);
    CategoryBasics basics;
    ASSERT_TRUE(read.TryGetCategory(9, basics));
    EXPECT_EQ(basics.Name, "");
    // Bytes after the name's NUL inside the record are read and dropped.
    ChannelList padded;
    // The explicit size of 5 keeps the bytes behind the NUL, which a plain literal would lose. The
    // record length is then 38, and the name that comes back ends at the NUL.
    ReadBytes(padded, Header(2, 0) + CategoryRecord(9, -1, 1, std::string("ab\0cd", 5)));
    ASSERT_TRUE(padded.TryGetCategory(9, basics));
    EXPECT_EQ(basics.Name, "ab");
}

TEST(ChannelListFile, VersionOneChannelRecord)
{
    // The old record has a body of 80 bytes, 96 with its chunk header, where version 2 has 128 and
    // 144. The body starts as zeros, and the test puts numbers at fixed offsets, so a field read
    // from the wrong place shows up as a wrong value below.
    std::string body(80, '\0');
    // Overwrites two bytes in place, so the body keeps its size of 80 whatever is put into it.
    auto put = [&](std::size_t at, int v) { body.replace(at, 2, Le16(v)); };
    put(0, 42);
    // Both texts fill their fields to the last byte with no NUL. The reader has to end them
    // itself, so 30 characters come back as 29 and the 8 of the abbreviation as 7.
    body.replace(2, 30, std::string(30, 'x'));
    body.replace(32, 8, "Abbrevia");
    put(40, 4);
    put(42, 2);
    put(44, -1);
    put(46, 0);
    put(48, 7);
    put(56, 3);
    put(58, 1);
    put(60, 2);
    put(68, 1);
    put(72, 1);
    put(74, 5);
    put(76, 9);
    put(78, 1);
    ChannelList list;
    list.InsertCategory(Category(7, -1, 1, "Seven"));
    // Channel 1 is there before the read. The new channel has position 2 in the same category, so
    // the links at the end of the test show both that the list was added to and that the order is
    // right.
    list.AddChannel(Entry(1, "first", {{7, 1}}));
    ReadBytes(list, Header(2, 4) + ChunkHeader("CHANL_D", 1, 96) + body);

    CHANNEL_LIST_ENTRY e;
    ASSERT_TRUE(list.TryGetChannel(42, e));
    EXPECT_EQ(std::string(e.Name), std::string(29, 'x'));
    EXPECT_EQ(std::string(e.Abbreviation), "Abbrevi");
    EXPECT_EQ(e.DataType, 4);
    EXPECT_EQ(e.Units, 2);
    EXPECT_EQ(e.DecimalExponent, -1);
    EXPECT_EQ(e.CheckRecommendedRate, 0);
    EXPECT_EQ(e.CategoryIds[0], 7);
    EXPECT_EQ(e.CategoryPositions[0], 2);
    EXPECT_EQ(e.Spare1, 3);
    EXPECT_EQ(e.UserDefined, 1);
    EXPECT_EQ(e.NameOverridden, 1);
    EXPECT_EQ(e.AbbreviationOverridden, 0);
    EXPECT_EQ(e.UnitsOverridden, 1);
    EXPECT_EQ(e.DefaultRate, 5);
    EXPECT_EQ(e.MaxRecommendedRate, 9);
    EXPECT_EQ(e.MinRecommendedRate, 1);
    // These four fields are 0 after an old record is read, where bytes left over from another
    // record or from uninitialised memory could have given anything.
    EXPECT_EQ(e.NoAntiAliasFilter, 0);
    EXPECT_EQ(e.DisplayMin, 0);
    EXPECT_EQ(e.DisplayMax, 0);
    EXPECT_EQ(e.DisplayDecimals, 0);
    EXPECT_EQ(ChannelsIn(list, 7), (std::vector<std::int16_t>{1, 42})) << "kind 4 adds to the list";
}

TEST(ChannelListFile, ListKindsAndChunkCounts)
{
    struct Case {
        const char* what;
        int kind;
        std::int64_t count;
        std::vector<std::int16_t> ids;
    };
    // All cases use the same single record, so the results differ only through the count and kind
    // in the header.
    const std::string extra = ChannelRecord(Entry(99, "Extra"));
    // The count includes the header, so 2 reads the record and 1 reads none, although its bytes
    // are in the file. The kind decides what happens to the channels already listed: 4 keeps them
    // and adds, 2 changes listed ones only, and 0, 3 and 7 empty the list first, even if no record
    // follows.
    const Case cases[] = {
        {"full list replaces", 0, 2, {99}},
        {"any other kind is full", 3, 2, {99}},
        {"kind 4 adds", 4, 2, {10, 11, 20, 99}},
        {"count 1 still empties a full list", 0, 1, {}},
        {"count 0 still empties a full list", 7, 0, {}},
        {"negative count reads nothing", 0, -5, {}},
        {"kind 4 with nothing to add", 4, 1, {10, 11, 20}},
        {"override kind ignores unknown ids", 2, 2, {10, 11, 20}},
    };
    for (const Case& c : cases) {
        ChannelList list = SampleList();
        ReadBytes(list, Header(c.count, c.kind) + extra);
        EXPECT_EQ(Ids(list), c.ids) << c.what;
        EXPECT_FALSE(list.IsUpdating()) << c.what;
    }
}

TEST(ChannelListFile, DuplicateIdentifiers)
{
    ChannelList list;
    // The count of 3 stands for the header and two records with the same id. The second raises,
    // and the first is kept under its own name.
    const std::string twice = Header(3, 0) + ChannelRecord(Entry(5, "first")) + ChannelRecord(Entry(5, "second"));
    EXPECT_EQ(ReadFailure<EDuplicateIdentifier>(twice, list), "Duplicate Identifier.");
    EXPECT_EQ(list.GetChannelName(5, "", ""), "first") << "records before the failure stay";

    // A custom list read with a filter: the filtered channel is skipped, but
    // categories are never filtered.
    ChannelList custom = SampleList();
    // The filter lets through 99 alone, so the record for channel 10 is passed over. The category
    // record that follows has an id already in the list and raises, which shows that the read went
    // on past the channel.
    ChanIdFilterIncludeSet only99({99});
    const std::string add = Header(3, 4) + ChannelRecord(Entry(10, "redefined")) + CategoryRecord(2, -1, 0, "again");
    EXPECT_EQ(ReadFailure<EDuplicateIdentifier>(add, custom, &only99), "Duplicate Identifier.");
    EXPECT_EQ(custom.GetChannelName(10, "", ""), "Water Temp");
}

TEST(ChannelListFile, FailedFullReadStillLeavesALinkedList)
{
    ChannelList list;
    // The third record repeats the id of the second, so the read fails after the category and one
    // channel are in. The list must still leave its update and build the links for what it has.
    const std::string bytes = Header(4, 0) + CategoryRecord(1, -1, 1, "One") + ChannelRecord(Entry(3, "c", {{1, 0}})) +
                              ChannelRecord(Entry(3, "again"));
    EXPECT_EQ(ReadFailure<EDuplicateIdentifier>(bytes, list), "Duplicate Identifier.");
    EXPECT_FALSE(list.IsUpdating());
    EXPECT_EQ(ChannelsIn(list, 1), std::vector<std::int16_t>{3});
    // The channel was stored with position 0 and has been given position 1, so the numbering was
    // done in spite of the failure.
    EXPECT_EQ(PositionIn(list, 3, 0), 1);
    // A further add shows that the list still works after the failed read: the new channel, also
    // with position 0, goes behind channel 3.
    list.AddChannel(Entry(4, "later", {{1, 0}}));
    EXPECT_EQ(ChannelsIn(list, 1), (std::vector<std::int16_t>{3, 4}));
}

TEST(ChannelListFile, WriteFailures)
{
    const ChannelList base = SampleList();
    ChannelList changed = base;
    changed.SetChannel(10, Entry(10, "Changed", {{2, 1}}));

    // The whole file would take 400 bytes, 256 for the header and 144 for one record. The limits
    // stop the writer at the start, inside the chunk header, inside the description, one byte
    // before the end of the header and inside the record.
    for (std::size_t limit : {0u, 15u, 100u, 255u, 300u}) {
        kvrtest::LimitedOutputBuffer full(limit);
        std::ostream out(&full);
        EXPECT_THROW(changed.WriteOverrides(base, true, out, nullptr), EFileWrite) << limit;
    }
    // A stream that cannot go back for the count: nothing lies about the records.
    kvrtest::LimitedOutputBuffer unseekable(10000);
    std::ostream out(&unseekable);
    EXPECT_THROW(changed.WriteOverrides(base, true, out, nullptr), EFileWrite);
    kvrtest::LimitedOutputBuffer noRecords(10000);
    std::ostream bare(&noRecords);
    // With no record to write, the count of 1 already in the header is right and the writer has no
    // need to go back, so the same kind of stream is accepted.
    EXPECT_NO_THROW(base.WriteOverrides(base, true, bare, nullptr));
    EXPECT_EQ(noRecords.Written().size(), 256u);
}

// Every reader against broken files: the list raises one of its own file
// errors and never crashes or allocates from a bad count.
TEST(ChannelListFile, HostileFiles)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // A valid header that announces one chunk after itself, so each broken record below is
    // actually read.
    const std::string ok = Header(2, 0);
    // Each case breaks one thing and names the message it must give. Where a length is wrong, the
    // data disagrees with it: the category "name" takes 37 bytes and claims 40, so the reader runs
    // out of data inside the name. The huge chunk count is followed by one good record, and the
    // read must fail at the end of the data.
    const Case cases[] = {
        {"empty", "", "File format not valid"},
        {"bad tag", ChunkHeader("CHANLSX", 1, 256) + std::string(240, '\0'), "File format not valid"},
        {"no tag NUL", ChunkHeader("CHANLS", 1, 256) + std::string(240, '\0'), "File format not valid"},
        {"header version", ChunkHeader("CHANLST", 2, 256) + std::string(240, '\0'), "File version incompatible"},
        {"short description", ChunkHeader("CHANLST", 1, 256) + std::string(239, '\0'), "File format not valid"},
        {"unknown record", ok + ChunkHeader("BOGUS", 1, 16), "File format not valid"},
        {"channel version 3", ok + ChunkHeader("CHANL_D", 3, 144) + std::string(128, '\0'),
         "File version incompatible"},
        {"channel version 0", ok + ChunkHeader("CHANL_D", 0, 144) + std::string(128, '\0'),
         "File version incompatible"},
        {"short channel body", ok + ChunkHeader("CHANL_D", 2, 144) + std::string(127, '\0'), "File format not valid"},
        {"short old channel body", ok + ChunkHeader("CHANL_D", 1, 96) + std::string(79, '\0'),
         "File format not valid"},
        {"category version", ok + CategoryRecord(1, -1, 1, "x", false, 2), "File version incompatible"},
        {"category length 31", ok + CategoryRecord(1, -1, 1, "x", false, 1, 31), "File format not valid"},
        {"category length 0", ok + CategoryRecord(1, -1, 1, "x", false, 1, 0), "File format not valid"},
        {"category length negative", ok + CategoryRecord(1, -1, 1, "x", false, 1, -1000), "File format not valid"},
        {"category length huge", ok + CategoryRecord(1, -1, 1, "x", false, 1, 0x7FFFFFFF), "File format not valid"},
        {"category name cut", ok + CategoryRecord(1, -1, 1, "name", false, 1, 40), "File format not valid"},
        {"category fixed part cut", ok + ChunkHeader("CATEG_D", 1, 33) + std::string(10, '\0'),
         "File format not valid"},
        {"huge chunk count", Header(0x7FFFFFFF, 0) + ChannelRecord(Entry(1, "one")), "File format not valid"},
        {"record header cut", ok + std::string(15, '\0'), "File format not valid"},
    };
    for (const Case& c : cases) {
        // The same bytes are tried as a full list, a locale file and a custom list, since a broken
        // record has to be refused whatever the list would do with a good one.
        for (int kind : {0, 1, 4}) {
            std::string bytes = c.bytes;
            // The kind lies at offset 84, behind the chunk header, the description and the count.
            // It is replaced only where the header is long enough to contain it and has the right
            // tag, so the cases about a short or wrongly tagged header keep their bytes.
            if (bytes.size() >= 256 && bytes.substr(0, 7) == "CHANLST")
                bytes.replace(16 + 68, 2, Le16(kind));
            ChannelList list = SampleList();
            std::string raised;
            try {
                ReadBytes(list, bytes);
                // Reached only if the read returns, so a file that is wrongly accepted fails the
                // comparison below. Other exception types, such as a failed allocation from a bad
                // length, are not caught here and fail the test.
                raised = "nothing";
            } catch (const Exception& e) {
                raised = e.Message().toStdString();
            }
            EXPECT_EQ(raised, c.message) << c.what << ", kind " << kind;
            EXPECT_FALSE(list.IsUpdating()) << c.what;
        }
    }
}

TEST(ChannelListFile, EveryCutOfAValidFileFailsCleanly)
{
    ChannelList source = SampleList();
    std::string bytes = FullFileBytes(source);
    // An old-style record among the new ones.
    bytes.replace(64 + 16, 4, Le32(1 + 3 + 4 + 1));
    // The length of 96 is the 16-byte chunk header, the two bytes of the id and 78 zeros.
    bytes += ChunkHeader("CHANL_D", 1, 96) + Le16(50) + std::string(78, '\0');
    // Runs through each length from 0 to one byte short of the whole. Cuts exactly between two
    // records must fail too, because the header's count still promises more.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ChannelList list;
        std::istringstream in(bytes.substr(0, cut), std::ios::in | std::ios::binary);
        EXPECT_THROW(list.Read(in, ReadAllOverrides, nullptr), EFileFormat) << "cut at " << cut;
    }
    // The uncut file has to read without an error; otherwise the loop above would prove nothing
    // about the cuts.
    ChannelList whole;
    ReadBytes(whole, bytes);
    EXPECT_TRUE(whole.HasChannel(50));
}

TEST(ChannelListFile, ScrambledFilesRaiseOnlyFileErrors)
{
    ChannelList source = SampleList();
    const std::string valid = FullFileBytes(source);
    // The fixed seed repeats the same rounds on each run with the same standard library.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = valid;
        // From 1 to 8 bytes are overwritten in a round. A byte can be hit twice or get the value
        // it had, so some rounds may change less than that.
        const int flips = 1 + round % 8;
        for (int i = 0; i < flips; ++i) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
            bytes[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        // Every fifth round also cuts the file at a random length, possibly to nothing, which
        // mixes wrong values with an early end.
        if (round % 5 == 0)
            bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(random));
        ChannelList list = SampleList();
        // A scrambled file may still be readable, so raising nothing is accepted. The three file
        // errors are caught one by one and not through a common base, so that any other exception
        // fails the test.
        try {
            ReadBytes(list, bytes);
        } catch (const EFileFormat&) {
        } catch (const EFileVersion&) {
        } catch (const EDuplicateIdentifier&) {
        }
        // Checked after successful and failed reads alike: an update left open by an exception
        // would keep the list from linking later edits.
        EXPECT_FALSE(list.IsUpdating());
        // Whatever was read is a usable list.
        for (const auto& [id, channel] : list.GetChannels())
            list.GetChannelName(id, "", "");
    }
}
