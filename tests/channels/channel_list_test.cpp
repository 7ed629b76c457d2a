// The channel dictionary: records in and out, the category tree and channel
// order, lookups by id and name, copies and overrides.
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "tests/channels/channel_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

using namespace chantest;

namespace {

// Runs the call and returns the message of the E it raises. A call that raises nothing yields the
// text "raised nothing", so a mismatch shows up readably in EXPECT_EQ. Types derived from E are
// caught too, but any other exception passes through and fails the test. E must be named by the
// caller, while F is deduced.
template <typename E, typename F>
std::string MessageOf(F&& call)
{
    try {
        call();
    } catch (const E& e) {
        return e.Message().toStdString();
    }
    return "raised nothing";
}

// Gives the numeric fields telling values so that a swapped field, slot or byte shows. The slots
// count up from 0x2100 and 0x3100, negative numbers exercise the sign, and UserDefined is 7 so
// that squeezing it to 0 or 1 would be noticed. The category ids match no listed category; a test
// that links the record must replace them first.
CHANNEL_LIST_ENTRY EveryFieldSet()
{
    CHANNEL_LIST_ENTRY e;
    e.Id = 0x1234;
    SetFixedFieldText(e.Name, CHANNEL_LIST_ENTRY::kNameSize, "Every Field");
    SetFixedFieldText(e.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "EvF");
    e.DataType = 3;
    e.Units = 5;
    e.DecimalExponent = -2;
    e.Spare1 = 0x0101;
    e.UserDefined = 7;
    e.NameOverridden = 1;
    e.AbbreviationOverridden = 0;
    e.UnitsOverridden = 1;
    for (int s = 0; s < 4; ++s) {
        e.CategoryIds[s] = static_cast<std::int16_t>(0x2100 + s);
        e.CategoryPositions[s] = static_cast<std::int16_t>(0x3100 + s);
    }
    e.DefaultRate = 6;
    e.MaxRecommendedRate = 9;
    e.MinRecommendedRate = 2;
    e.CheckRecommendedRate = 0;
    e.DisplayDecimals = 3;
    e.DisplayFilterTime = 250;
    e.Spare2 = -5;
    e.DisplayMin = -100;
    e.DisplayMax = 30000;
    e.NoAntiAliasFilter = 0;
    return e;
}

// Records are compared through their encoded form, so a difference in any stored field counts
// while padding inside the struct does not.
std::string EntryBytes(const CHANNEL_LIST_ENTRY& entry)
{
    unsigned char bytes[CHANNEL_LIST_ENTRY::kSize];
    EncodeChannelListEntry(entry, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Reads a signed 16-bit little-endian word. The bytes pass through unsigned char so that a high
// bit is not sign-extended into the other half: FE FF gives 0xFE | 0xFF00 = 0xFFFE, which is -2.
// The caller must make sure that offset + 1 lies within the string.
int Word(const std::string& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                     (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

} // namespace

TEST(ChannelListEntry, FieldsLieAtTheirOffsetsLittleEndian)
{
    const std::string b = EntryBytes(EveryFieldSet());
    // An ASSERT rather than an EXPECT, because the reads below index the string without a bounds
    // check.
    ASSERT_EQ(b.size(), 128u);
    // Pairs of byte offset and expected word. The name fills bytes 2 to 31 and the abbreviation 32
    // to 39, so the words resume at 40. Slot s of the category ids lies at 56 + 2s and its
    // position at 64 + 2s; the first and last slots, 56 and 62, 64 and 70, pin both runs.
    const std::pair<std::size_t, int> words[] = {
        {0, 0x1234}, {40, 3},   {42, 5},   {44, -2},  {46, 0x0101}, {48, 7},   {50, 1},    {52, 0},
        {54, 1},     {56, 0x2100}, {62, 0x2103}, {64, 0x3100}, {70, 0x3103}, {72, 6}, {74, 9}, {76, 2},
        {78, 0},     {80, 3},   {82, 250}, {84, -5},  {86, -100}, {88, 30000}, {90, 0},
    };
    for (const auto& [offset, value] : words)
        EXPECT_EQ(Word(b, offset), value) << "offset " << offset;
    // The explicit length keeps the terminating NUL in the expected string; built from the literal
    // alone it would end before it.
    EXPECT_EQ(b.substr(2, 12), std::string("Every Field\0", 12));
    EXPECT_EQ(b.substr(32, 4), std::string("EvF\0", 4));
    EXPECT_EQ(b.substr(92), std::string(36, '\0'));

    // The offsets above have pinned the encoder, so decoding and encoding again to the same bytes
    // shows that the decoder reads each field from the place it was written to.
    unsigned char raw[CHANNEL_LIST_ENTRY::kSize];
    std::memcpy(raw, b.data(), sizeof raw);
    EXPECT_EQ(EntryBytes(DecodeChannelListEntry(raw)), b);
}

TEST(ListedChannel, FreshChannelChecksRatesAndRefusesTheFilter)
{
    const ListedChannel fresh;
    const CHANNEL_LIST_ENTRY e = fresh.ToEntry();
    EXPECT_EQ(e.Id, -1);
    EXPECT_EQ(e.CheckRecommendedRate, 1);
    EXPECT_EQ(e.NoAntiAliasFilter, 1);
    // Only the three fields that differ from a default record are set, so the byte comparison
    // covers all the remaining fields at once, texts included.
    CHANNEL_LIST_ENTRY expected;
    expected.Id = -1;
    expected.CheckRecommendedRate = 1;
    expected.NoAntiAliasFilter = 1;
    EXPECT_EQ(EntryBytes(e), EntryBytes(expected)) << "every other number is 0";
    EXPECT_FALSE(fresh.HasOverrides());
}

TEST(ListedChannel, RecordRoundTripsThroughAList)
{
    ChannelList list;
    CHANNEL_LIST_ENTRY in = EveryFieldSet();
    // Each slot gets a listed category of its own, with this channel as sole member at position 1.
    // Linking renumbers members from 1, so the position stays as it was and the record can come
    // back byte for byte.
    for (int s = 0; s < 4; ++s) {
        in.CategoryIds[s] = static_cast<std::int16_t>(s + 1);
        in.CategoryPositions[s] = 1;
        list.InsertCategory(Category(static_cast<std::int16_t>(s + 1), -1, 0, "c"));
    }
    list.AddChannel(in);
    CHANNEL_LIST_ENTRY out;
    ASSERT_TRUE(list.TryGetChannel(in.Id, out));
    EXPECT_EQ(EntryBytes(out), EntryBytes(in));

    // A free-standing copy has no categories to report.
    const CHANNEL_LIST_ENTRY alone = ListedChannel(in).ToEntry();
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(alone.CategoryIds[s], 0);
        EXPECT_EQ(alone.CategoryPositions[s], 1) << "positions are copied whether linked or not";
    }
}

TEST(ListedChannel, ThirtyCharacterNameWithoutNulIsKeptAndHandedOutCut)
{
    CHANNEL_LIST_ENTRY e = Entry(5, "");
    // Both fields are filled to the last byte, leaving no room for a terminator. The channel
    // itself keeps all 30 and 8 characters, but a record handed out must end in NUL, so it holds
    // 29 and 7 characters, and the name lookup returns the same 29.
    std::memset(e.Name, 'N', sizeof e.Name);
    std::memset(e.Abbreviation, 'A', sizeof e.Abbreviation);
    const ListedChannel channel(e);
    EXPECT_EQ(channel.Name, std::string(30, 'N'));
    EXPECT_EQ(channel.Abbreviation, std::string(8, 'A'));

    ChannelList list;
    list.AddChannel(e);
    CHANNEL_LIST_ENTRY out;
    ASSERT_TRUE(list.TryGetChannel(5, out));
    EXPECT_EQ(std::string(out.Name, 30), std::string(29, 'N') + '\0');
    EXPECT_EQ(std::string(out.Abbreviation, 8), std::string(7, 'A') + '\0');
    EXPECT_EQ(list.GetChannelName(5, "x", "y"), std::string(29, 'N'));
}

TEST(ChannelList, UnlistedCategorySlotReadsZeroAndKeepsItsPosition)
{
    ChannelList list;
    list.InsertCategory(Category(1, -1, 1, "One"));
    // The pairs are category id and position, one per slot. Category 99 is not listed, so its slot
    // links to nothing: the id reads back as 0, the position 4 survives, and the slot before it
    // does not shift.
    list.AddChannel(Entry(7, "Seven", {{1, 1}, {0, 0}, {99, 4}}));
    CHANNEL_LIST_ENTRY out;
    ASSERT_TRUE(list.TryGetChannel(7, out));
    EXPECT_EQ(out.CategoryIds[0], 1);
    EXPECT_EQ(out.CategoryIds[2], 0);
    EXPECT_EQ(out.CategoryPositions[2], 4);
    EXPECT_EQ(ChannelsIn(list, 1), std::vector<std::int16_t>{7});
}

TEST(ChannelList, ChannelWithoutPositionIsAppendedAndNumbered)
{
    ChannelList list;
    list.InsertCategory(Category(1, -1, 1, "One"));
    list.AddChannel(Entry(3, "a", {{1, 1}}));
    list.AddChannel(Entry(2, "b", {{1, 2}}));
    // Position 0 asks for the end of the list. Two channels are already there, so this one becomes
    // number 3. The ids descend on purpose, so an order by id would give a different result.
    list.AddChannel(Entry(1, "c", {{1, 0}}));
    EXPECT_EQ(ChannelsIn(list, 1), (std::vector<std::int16_t>{3, 2, 1}));
    EXPECT_EQ(PositionIn(list, 1, 0), 3);
}

TEST(ChannelList, EqualPositionsPutTheHigherIdFirstAfterRelink)
{
    ChannelList list;
    list.BeginUpdate();
    list.InsertCategory(Category(1, -1, 1, "One"));
    // Linking goes by ascending id, and a channel is put before the first member whose position is
    // equal or greater. Channel 4 goes in first; channel 9 then finds 4 at position 1 >= 1 and
    // lands in front of it. Renumbering turns the two equal positions into 1 and 2.
    list.InsertChannel(ListedChannel(Entry(4, "low", {{1, 1}})));
    list.InsertChannel(ListedChannel(Entry(9, "high", {{1, 1}})));
    list.EndUpdate();
    EXPECT_EQ(ChannelsIn(list, 1), (std::vector<std::int16_t>{9, 4}));
    EXPECT_EQ(PositionIn(list, 9, 0), 1);
    EXPECT_EQ(PositionIn(list, 4, 0), 2);
}

TEST(ChannelList, CategoryTreeAndRoots)
{
    ChannelList list;
    list.BeginUpdate();
    // Among the roots, category 2 with order 1 goes before category 1 with order 2, and category 4
    // with order 0 is appended as third, which is the order it reports below.
    list.InsertCategory(Category(1, -1, 2, "Root B"));
    list.InsertCategory(Category(2, -1, 1, "Root A"));
    list.InsertCategory(Category(3, 1, 0, "Child"));
    list.InsertCategory(Category(4, 77, 0, "Orphan"));
    list.EndUpdate();
    // The orphan's parent is not listed: it is a root, appended after the others.
    EXPECT_EQ(Roots(list), (std::vector<std::int16_t>{2, 1, 4}));
    EXPECT_EQ(ChildrenOf(list, 1), std::vector<std::int16_t>{3});
    // The parent id is kept as it was given, although no such category is listed and the category
    // is enumerated as a root.
    EXPECT_EQ(list.GetCategoryParent(4), 77);
    CategoryBasics basics;
    ASSERT_TRUE(list.TryGetCategory(4, basics));
    EXPECT_EQ(basics.Order, 3);
    EXPECT_EQ(basics.Name, "Orphan");
    EXPECT_FALSE(list.TryGetCategory(5, basics));
}

// Linking every channel and category one after another by the ordering rule,
// as the dictionary's rebuild is defined; the dictionary must end up the same.
namespace {

// Slot s of cats belongs with slot s of pos. A category id of 0 or less marks an unused slot, and
// position 0 means append.
struct ModelChannel {
    std::int16_t id;
    std::int16_t cats[4];
    std::int16_t pos[4];
};
struct ModelCategory {
    std::int16_t id, parent, order;
};

// Members and children appear under a category id only if there are some, so a missing key means
// an empty list; orders and positions have an entry for every category and channel.
struct ModelResult {
    std::map<std::int16_t, std::vector<std::int16_t>> channels, children;
    std::vector<std::int16_t> roots;
    std::map<std::int16_t, std::vector<std::int16_t>> positions;
    std::map<std::int16_t, std::int16_t> orders;
};

// Reference model for the rebuild, kept simple rather than fast. It links channels and categories
// in ascending id order, then renumbers every list from 1. Both vectors are taken by value, since
// sorting and renumbering change them while the caller still needs its inputs.
ModelResult Relinked(std::vector<ModelChannel> chans, std::vector<ModelCategory> cats)
{
    std::sort(chans.begin(), chans.end(), [](auto& a, auto& b) { return a.id < b.id; });
    std::sort(cats.begin(), cats.end(), [](auto& a, auto& b) { return a.id < b.id; });
    // Returns an index into the sorted vector, or -1 for an unlisted id. The indices kept in
    // members, kids and roots stay valid because neither vector is reordered after the sorts.
    auto catIndex = [&](std::int16_t id) -> int {
        for (std::size_t i = 0; i < cats.size(); ++i)
            if (cats[i].id == id)
                return static_cast<int>(i);
        return -1;
    };
    std::map<std::int16_t, std::vector<int>> members; // category id -> channel indices
    for (std::size_t c = 0; c < chans.size(); ++c) {
        ModelChannel& ch = chans[c];
        for (int s = 0; s < 4; ++s) {
            const std::int16_t cat = ch.cats[s];
            if (cat <= 0 || catIndex(cat) < 0)
                continue;
            // When a channel names the same category in several slots, the last such slot decides
            // the position, yet the channel is linked once per slot. With categories {2, 2} and
            // positions {5, 0} it is first appended and numbered 1, then inserted again before
            // itself, so the list holds it twice.
            int last = -1;
            for (int t = 0; t < 4; ++t)
                if (ch.cats[t] == cat)
                    last = t;
            std::vector<int>& list = members[cat];
            const std::int16_t p = ch.pos[last];
            if (p != 0) {
                // Finds the first member with an equal or greater position in any slot naming this
                // category; if there is none, the channel goes to the end. Positions are compared
                // as given, because renumbering waits until everything is linked.
                auto it = std::find_if(list.begin(), list.end(), [&](int m) {
                    for (int t = 0; t < 4; ++t)
                        if (chans[m].cats[t] == cat && chans[m].pos[t] >= p)
                            return true;
                    return false;
                });
                list.insert(it, static_cast<int>(c));
            } else {
                list.push_back(static_cast<int>(c));
                // The number is stored at once because channels linked later compare against it.
                ch.pos[last] = static_cast<std::int16_t>(list.size());
            }
        }
    }
    std::map<std::int16_t, std::vector<int>> kids;
    std::vector<int> roots;
    // Same rule as for channels, with a single order in place of four slots. An appended category
    // takes the new list size as its order, so later siblings are compared with that number
    // instead of 0.
    auto insertCat = [&](std::vector<int>& list, int k) {
        const std::int16_t p = cats[k].order;
        if (p != 0) {
            auto it = std::find_if(list.begin(), list.end(), [&](int m) { return cats[m].order >= p; });
            list.insert(it, k);
        } else {
            list.push_back(k);
            cats[k].order = static_cast<std::int16_t>(list.size());
        }
    };
    for (std::size_t k = 0; k < cats.size(); ++k) {
        // A negative parent and an unlisted one both lead to the roots. A category that names
        // itself as parent becomes its own child and is not a root; nothing here walks the tree,
        // so such a loop does no harm.
        const int parent = cats[k].parent >= 0 ? catIndex(cats[k].parent) : -1;
        insertCat(parent >= 0 ? kids[cats[parent].id] : roots, static_cast<int>(k));
    }
    // Renumbering starts only after all linking, as it overwrites the positions that the
    // insertions compare. Every slot naming the category gets the number, and a channel listed
    // twice keeps the later one. Slots without a listed category retain their input position.
    for (const ModelCategory& cat : cats) {
        std::int16_t n = 0;
        for (int m : members[cat.id]) {
            ++n;
            for (int t = 0; t < 4; ++t)
                if (chans[m].cats[t] == cat.id)
                    chans[m].pos[t] = n;
        }
        n = 0;
        for (int k : kids[cat.id])
            cats[k].order = ++n;
    }
    std::int16_t n = 0;
    for (int k : roots)
        cats[k].order = ++n;

    ModelResult result;
    for (const ModelCategory& cat : cats) {
        for (int m : members[cat.id])
            result.channels[cat.id].push_back(chans[m].id);
        for (int k : kids[cat.id])
            result.children[cat.id].push_back(cats[k].id);
        result.orders[cat.id] = cat.order;
    }
    for (int k : roots)
        result.roots.push_back(cats[k].id);
    for (const ModelChannel& ch : chans)
        result.positions[ch.id] = std::vector<std::int16_t>(ch.pos, ch.pos + 4);
    return result;
}

} // namespace

TEST(ChannelList, RebuildOrdersEveryListAsLinkingOneByOneWould)
{
    // The fixed seed repeats the same rounds on each run with a given standard library. Another
    // library may draw other numbers, since the standard does not fix the algorithm of
    // uniform_int_distribution.
    std::mt19937 random(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        std::vector<ModelCategory> cats;
        const int catCount = pick(1, 6);
        // Parents range from -1 to 8 with at most six categories, so roots, unlisted parents,
        // self-references and loops all occur. Orders come from a small range to make ties
        // frequent.
        for (int k = 1; k <= catCount; ++k)
            cats.push_back({static_cast<std::int16_t>(k), static_cast<std::int16_t>(pick(-1, 8)),
                            static_cast<std::int16_t>(round % 3 == 0 ? pick(1, 4) : pick(0, 4))});
        std::vector<ModelChannel> chans;
        const int chanCount = pick(0, 30);
        for (int c = 0; c < chanCount; ++c) {
            // Ids run downwards from 100 in steps of 3, at the lowest 13, so they are distinct and
            // positive. Channels are thus inserted in the reverse of id order, and a rebuild that
            // relied on insertion order would place ties differently.
            ModelChannel ch{static_cast<std::int16_t>(100 - 3 * c), {}, {}};
            for (int s = 0; s < 4; ++s) {
                // The first slot mostly names a listed category and the others are mostly empty.
                // One time in four a slot draws from 0 to 8, which brings in unlisted ids and the
                // same category in two slots.
                ch.cats[s] = static_cast<std::int16_t>(pick(0, 3) == 0 ? pick(0, 8) : (s == 0 ? pick(1, catCount) : 0));
                // Every third round all positions are set, the common case of a written file.
                ch.pos[s] = static_cast<std::int16_t>(round % 3 == 0 ? pick(1, 6) : pick(0, 6));
            }
            chans.push_back(ch);
        }

        ChannelList list;
        list.BeginUpdate();
        for (const ModelCategory& cat : cats)
            list.InsertCategory(Category(cat.id, cat.parent, cat.order, "c"));
        for (const ModelChannel& ch : chans) {
            CHANNEL_LIST_ENTRY e = Entry(ch.id, "x");
            std::copy(ch.cats, ch.cats + 4, e.CategoryIds);
            std::copy(ch.pos, ch.pos + 4, e.CategoryPositions);
            list.InsertChannel(ListedChannel(e));
        }
        list.EndUpdate();

        const ModelResult expected = Relinked(chans, cats);
        EXPECT_EQ(Roots(list), expected.roots) << "round " << round;
        for (const ModelCategory& cat : cats) {
            auto lookup = [](const auto& map, std::int16_t id) {
                const auto it = map.find(id);
                return it == map.end() ? std::vector<std::int16_t>() : it->second;
            };
            EXPECT_EQ(ChannelsIn(list, cat.id), lookup(expected.channels, cat.id)) << "round " << round;
            EXPECT_EQ(ChildrenOf(list, cat.id), lookup(expected.children, cat.id)) << "round " << round;
            CategoryBasics basics;
            list.TryGetCategory(cat.id, basics);
            EXPECT_EQ(basics.Order, expected.orders.at(cat.id)) << "round " << round;
        }
        for (const ModelChannel& ch : chans) {
            // All four positions are compared, so slots that link to nothing must have kept their
            // input as well.
            const ListedChannel& listed = list.GetListedChannel(ch.id);
            EXPECT_EQ(std::vector<std::int16_t>(listed.CategoryPositions, listed.CategoryPositions + 4),
                      expected.positions.at(ch.id))
                << "round " << round << " channel " << ch.id;
        }
    }
}

TEST(ChannelList, ChannelNames)
{
    const ChannelList list = SampleList();
    // The second text is returned for a positive id that is not listed, the third for an id of 0
    // or below.
    EXPECT_EQ(list.GetChannelName(0, "Channel Not Found", ""), "");
    EXPECT_EQ(list.GetChannelName(-3, "Channel Not Found", "none"), "none");
    EXPECT_EQ(list.GetChannelName(99, "Channel Not Found", ""), "Channel Not Found");
    EXPECT_EQ(list.GetChannelName(10, "Channel Not Found", ""), "Water Temp");
}

TEST(ChannelList, NameSearchTrimsAndIgnoresCase)
{
    const ChannelList list = SampleList();
    std::int16_t id = 0;
    EXPECT_TRUE(list.FindChannelByName("  oil pressure\t ", id));
    EXPECT_EQ(id, 20);
    // The whole trimmed name has to match; a leading part of it is not enough.
    EXPECT_FALSE(list.FindChannelByName("oil", id));
    // The id names a channel to leave out of the search, so a channel does not clash with its own
    // name: 20 bears this name and gets false, while 11 gets true.
    EXPECT_FALSE(list.IsChannelNameUsed(" OIL PRESSURE", 20));
    EXPECT_TRUE(list.IsChannelNameUsed(" OIL PRESSURE", 11));
    EXPECT_FALSE(list.IsChannelNameUsed("Fuel Pressure", 0));
}

TEST(ChannelList, DisplayUnitsOfAChannel)
{
    const ChannelList list = SampleList();
    const DisplayUnits units = list.GetDisplayUnits(20);
    EXPECT_EQ(units.GetDataType(), 1);
    EXPECT_EQ(units.GetUnits(), 4);
    EXPECT_EQ(units.GetAbbreviation(), "bar");
    EXPECT_EQ(units.GetPrecision(), -1);
    const DisplayUnits base = list.GetBaseDisplayUnits(20);
    EXPECT_EQ(base.GetUnits(), 1) << "kilopascal is the base of pressure";
    EXPECT_EQ(list.GetBaseDisplayUnits(10).GetDecimalExponent(), -1);
    EXPECT_EQ(MessageOf<EChannelNotFound>([&] { list.GetDisplayUnits(5); }), "Channel not found");
    EXPECT_EQ(MessageOf<EChannelNotFound>([&] { list.GetBaseDisplayUnits(5); }), "Channel not found");

    ChannelList broken;
    CHANNEL_LIST_ENTRY bad = Entry(1, "Bad");
    bad.DataType = 40;
    // Adding the channel does not check its data type; the bad value is only raised once display
    // units are asked for.
    broken.AddChannel(bad);
    EXPECT_EQ(MessageOf<Exception>([&] { broken.GetDisplayUnits(1); }), "Bad data type");
}

TEST(ChannelList, SetChannelMovesItBetweenCategoriesAndRenumbers)
{
    ChannelList list = SampleList();
    // Water temp (first in 2) moves to 3, at its front.
    list.SetChannel(10, Entry(10, "Water", {{3, 1}}));
    EXPECT_EQ(ChannelsIn(list, 2), std::vector<std::int16_t>{11});
    EXPECT_EQ(PositionIn(list, 11, 0), 1) << "the old category is renumbered";
    EXPECT_EQ(ChannelsIn(list, 3), (std::vector<std::int16_t>{10, 20}));
    EXPECT_EQ(PositionIn(list, 20, 0), 2) << "the new category is renumbered";
    EXPECT_EQ(list.GetChannelName(10, "", ""), "Water");

    // The record's id does not pick another channel to replace.
    list.SetChannel(11, Entry(20, "Oil", {{2, 0}}));
    EXPECT_EQ(list.GetChannelName(11, "", ""), "Oil");
    EXPECT_EQ(list.GetChannelName(20, "", ""), "Oil Pressure");
}

TEST(ChannelList, SetChannelOfAnUnlistedIdChangesNothing)
{
    ChannelList list = SampleList();
    // The full file bytes stand for the whole stored state, so a partial change made before the
    // exception would show.
    const std::string before = FullFileBytes(list);
    EXPECT_EQ(MessageOf<EChannelNotFound>([&] { list.SetChannel(55, Entry(55, "New", {{2, 1}})); }),
              "Channel not found");
    EXPECT_EQ(FullFileBytes(list), before);
}

TEST(ChannelList, AddChannelKeepsAListedId)
{
    ChannelList list = SampleList();
    // Adding an id that is already listed is ignored without an exception; replacing a record
    // takes SetChannel, which in turn raises for an unlisted id.
    list.AddChannel(Entry(10, "Other"));
    EXPECT_EQ(list.GetChannelName(10, "", ""), "Water Temp");
    list.AddChannel(Entry(12, "Third", {{2, 0}}));
    EXPECT_EQ(ChannelsIn(list, 2), (std::vector<std::int16_t>{10, 11, 12}));
}

TEST(ChannelList, LookupsAndEnumerationsOfUnlistedCategoriesRaise)
{
    const ChannelList list = SampleList();
    const auto notFound = [&](auto call) { return MessageOf<ECategoryNotFound>(call); };
    EXPECT_EQ(notFound([&] { list.GetCategoryParent(9); }), "ListedCategory not found");
    EXPECT_EQ(notFound([&] { ChildrenOf(list, 9); }), "ListedCategory not found");
    EXPECT_EQ(notFound([&] { ChannelsIn(list, 9); }), "ListedCategory not found");
    EXPECT_EQ(notFound([&] { list.IsCategoryModified(9, list); }), "ListedCategory not found");
    EXPECT_EQ(MessageOf<EChannelNotFound>([&] { list.IsChannelModified(99, list); }), "Channel not found");
    EXPECT_EQ(MessageOf<EChannelNotFound>([&] { list.GetListedChannel(99); }), "Channel not found");
}

TEST(ChannelList, EnumerationsStopWhenTheCallbackSaysSo)
{
    const ChannelList list = SampleList();
    struct Seen {
        std::vector<std::int16_t> ids;
        std::size_t stopAfter;
    };
    // The lambda captures nothing, so its state arrives through the user pointer, and data must
    // come through unchanged. Returning false ends the enumeration: with stopAfter 1 the first id
    // makes 1 < 1 false, while a limit of 100 lets all three channels pass.
    const ItemCallback collect = [](void* user, std::int16_t id, void* data) {
        auto* seen = static_cast<Seen*>(user);
        EXPECT_EQ(data, &seen->stopAfter);
        seen->ids.push_back(id);
        return seen->ids.size() < seen->stopAfter;
    };
    Seen all{{}, 100};
    list.ForEachChannel(collect, &all, &all.stopAfter);
    EXPECT_EQ(all.ids, (std::vector<std::int16_t>{10, 11, 20}));
    Seen first{{}, 1};
    list.ForEachChannel(collect, &first, &first.stopAfter);
    EXPECT_EQ(first.ids, std::vector<std::int16_t>{10});
    Seen root{{}, 1};
    list.ForEachRootCategory(collect, &root, &root.stopAfter);
    EXPECT_EQ(root.ids, std::vector<std::int16_t>{1});
}

TEST(ChannelList, ModifiedAgainstABase)
{
    const ChannelList base = SampleList();
    ChannelList changed = base;
    EXPECT_FALSE(changed.IsChannelModified(20, base));
    CHANNEL_LIST_ENTRY e;
    changed.TryGetChannel(20, e);
    e.DecimalExponent = 3;  // not an override
    changed.SetChannel(20, e);
    EXPECT_FALSE(changed.IsChannelModified(20, base));
    e.Units = 5;
    changed.SetChannel(20, e);
    EXPECT_TRUE(changed.IsChannelModified(20, base));
    SetFixedFieldText(e.Abbreviation, 8, "oilp");
    changed.SetChannel(10, Entry(10, "Water Temp", {{2, 1}}, "waterT"));
    EXPECT_TRUE(changed.IsChannelModified(10, base)) << "abbreviations compare with case";

    // The reference reaches the category inside the list, so the new name takes effect without a
    // call to set it.
    changed.GetListedCategory(3).Name = "Druck";
    EXPECT_TRUE(changed.IsCategoryModified(3, base));
    EXPECT_FALSE(changed.IsCategoryModified(2, base));
    changed.AddChannel(Entry(30, "Only here"));
    // A channel missing from the base raises instead of counting as modified, so callers have to
    // handle added channels separately.
    EXPECT_EQ(MessageOf<EChannelNotFound>([&] { changed.IsChannelModified(30, base); }), "Channel not found");
}

TEST(ListedChannel, OverridesCarryOnlyNameAbbreviationAndUnits)
{
    ListedChannel base(Entry(8, "Speed", {{1, 2}}, "Spd"));
    base.Units = 2;
    base.DataType = 4;
    ListedChannel current(Entry(8, "Vitesse", {{1, 2}}, "Spd"));
    current.Units = 5;
    current.DataType = 9;

    // Name and units differ and are flagged. The data type differs too, 4 against 9, but is not
    // carried over. The abbreviation is equal, so it stays unflagged even though its text is still
    // filled in.
    const ListedChannel o = ListedChannel::MakeOverrides(base, current);
    EXPECT_TRUE(o.HasOverrides());
    EXPECT_TRUE(o.NameOverridden);
    EXPECT_FALSE(o.AbbreviationOverridden);
    EXPECT_TRUE(o.UnitsOverridden);
    EXPECT_EQ(o.Name, "Vitesse");
    EXPECT_EQ(o.Abbreviation, "Spd");
    EXPECT_EQ(o.Units, 5);
    EXPECT_EQ(o.DataType, 0) << "everything else stays fresh";
    EXPECT_EQ(o.CategoryIds[0], 0);
    EXPECT_EQ(o.CheckRecommendedRate, 1);

    ListedChannel target(Entry(8, "Old", {}, "Ab"));
    // Only the flags decide what is taken: the overrides hold "Spd" as abbreviation, yet the
    // target keeps "Ab".
    target.ApplyOverrides(o);
    EXPECT_EQ(target.Name, "Vitesse");
    EXPECT_EQ(target.Abbreviation, "Ab") << "not flagged, not taken";
    EXPECT_EQ(target.Units, 5);
    EXPECT_FALSE(ListedChannel::MakeOverrides(base, base).HasOverrides());

    ListedCategory cb = Category(3, 1, 2, "Engine");
    ListedCategory cc = Category(3, 4, 7, "Moteur");
    // For a category only the name is carried. The differing parent 4 and order 7 are dropped for
    // the fresh values -1 and 0, so applying overrides cannot move a category in the tree.
    const ListedCategory co = ListedCategory::MakeOverrides(cb, cc);
    EXPECT_TRUE(co.HasOverrides());
    EXPECT_EQ(co.ParentId, -1);
    EXPECT_EQ(co.Order, 0);
    cb.ApplyOverrides(co);
    EXPECT_EQ(cb.Name, "Moteur");
}

TEST(ChannelList, CopiesAreIndependentAndLinkedWithinThemselves)
{
    ChannelList source = SampleList();
    ChannelList copy(source);
    EXPECT_EQ(ChannelsIn(copy, 2), (std::vector<std::int16_t>{10, 11}));
    // Comparing addresses shows that the links were rebuilt inside the copy. Pointers copied as
    // they stood would still lead into the source and dangle once it was cleared.
    EXPECT_EQ(copy.GetListedCategory(2).GetChannels().front(), &copy.GetListedChannel(10));
    EXPECT_EQ(copy.GetListedChannel(20).GetCategory(1), &copy.GetListedCategory(4));
    EXPECT_EQ(copy.GetListedCategory(2).GetParent(), &copy.GetListedCategory(1));

    copy.SetChannel(10, Entry(10, "Changed", {{4, 1}}));
    EXPECT_EQ(source.GetChannelName(10, "", ""), "Water Temp");
    EXPECT_EQ(ChannelsIn(source, 2), (std::vector<std::int16_t>{10, 11}));

    ChannelList assigned;
    assigned.AddChannel(Entry(99, "gone"));
    assigned = source;
    EXPECT_FALSE(assigned.HasChannel(99));
    assigned = assigned;
    EXPECT_TRUE(assigned.HasChannel(10)) << "assigning a list to itself keeps it";

    ChannelList categoriesOnly;
    // Takes over the category tree without any channels, so the member lists must come out empty
    // rather than refer to channels of the source.
    categoriesOnly.AssignCategories(source);
    EXPECT_TRUE(categoriesOnly.GetChannels().empty());
    EXPECT_EQ(Roots(categoriesOnly), (std::vector<std::int16_t>{1, 4}));
    EXPECT_EQ(ChildrenOf(categoriesOnly, 1), (std::vector<std::int16_t>{2, 3}));
    EXPECT_TRUE(ChannelsIn(categoriesOnly, 2).empty());

    // Clearing the source comes last, so that the copy is read afterwards and must hold records
    // and links of its own.
    source.Clear();
    EXPECT_TRUE(source.GetChannels().empty());
    EXPECT_TRUE(Roots(source).empty());
    EXPECT_EQ(ChannelsIn(copy, 3), std::vector<std::int16_t>{20});
}

TEST(ChanIdFilter, IncludeSetAcceptsItsOwnCopy)
{
    std::set<std::int16_t> ids{3, 5};
    const ChanIdFilterIncludeSet filter(ids);
    // Added after the filter was built, so 7 is refused below; the filter does not follow later
    // changes to the caller's set.
    ids.insert(7);
    EXPECT_TRUE(filter.Accept(3));
    EXPECT_TRUE(filter.Accept(5));
    EXPECT_FALSE(filter.Accept(7));
    EXPECT_FALSE(filter.Accept(0));
}
