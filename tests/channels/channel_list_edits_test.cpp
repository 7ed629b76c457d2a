// Edits of every kind keep the dictionary's answers those of the plain walk:
// the name lookups answer, after each edit, for old and new names alike, what
// a search over every channel in id order answers; replacing and adding
// channels in place leaves what the general path leaves; the lookups by id
// answer, after each edit, what the channel map holds.
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/dictionary/channel_list_filer.h"
#include "platform/ansi_text.h"
#include "tests/channels/channel_test_support.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace chantest;

namespace {

// The lookups' comparison written out: trimmed of codes 32 and below and
// upper-cased under the user's locale.
QString Compared(const std::string& name)
{
    // begin and end close in on the text from both sides: for " Oil\t" begin stops at 1 and end at
    // 4, so substr takes the three letters from index 1.
    std::size_t begin = 0;
    std::size_t end = name.size();
    // The cast matters where char is signed: a byte of 128 or more would be negative there and be
    // trimmed as a blank. The begin < end test comes first, so a name that is empty or all blanks
    // ends with begin equal to end and compares as the empty string.
    while (begin < end && static_cast<unsigned char>(name[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(name[end - 1]) <= 32)
        --end;
    // QLocale() is made anew on each call, so a later QLocale::setDefault changes the comparison
    // at once. The case change comes after the conversion to Unicode, since letters outside ASCII
    // cannot be upper-cased byte by byte.
    return QLocale().toUpper(AnsiToUnicode(name.substr(begin, end - begin)));
}

// The channels come in ascending id order, so the first match is the lowest id with that name.
// That is the answer the lookup has to give when several channels share a name. On a miss, id
// keeps the value the caller put in.
bool WalkFind(const ChannelList& list, const std::string& name, std::int16_t& id)
{
    for (const auto& [channelId, channel] : list.GetChannels()) {
        if (Compared(channel.Name) == Compared(name)) {
            id = channelId;
            return true;
        }
    }
    return false;
}

// skipId takes one channel out of the search, as when asking whether a channel's new name clashes
// with some other one. Callers pass 0 for no exception, which works here because the name test
// lists no channel with id 0.
bool WalkUsed(const ChannelList& list, const std::string& name, std::int16_t skipId)
{
    for (const auto& [channelId, channel] : list.GetChannels()) {
        if (channelId != skipId && Compared(channel.Name) == Compared(name))
            return true;
    }
    return false;
}

// Every probe in the case and blanks it has and in two others, against the
// walk: the id found (an unfound name leaves the id alone), and whether the
// name is used apart from each listed id and from none.
void ExpectLookupsAsTheWalk(const ChannelList& list, const std::vector<std::string>& probes, const std::string& step)
{
    // Three spellings of 14 probes make 42 names, and each is asked with every listed id left out
    // in turn.
    std::vector<std::string> names;
    for (const std::string& probe : probes) {
        names.push_back(probe);
        // The blank in front and the tab behind exercise the trimming, and the lower case
        // exercises the upper-casing. QString's own case functions do not follow the default
        // locale, so the probes stay the same when a test switches to Turkish.
        names.push_back(" " + QString::fromStdString(probe).toLower().toStdString() + "\t");
        names.push_back(QString::fromStdString(probe).toUpper().toStdString());
    }
    for (const std::string& name : names) {
        // Both ids start from the same value, which is no listed id. If the lookup wrote to its
        // result on a miss, found would differ from walked even though both calls returned false.
        std::int16_t found = -99;
        std::int16_t walked = -99;
        EXPECT_EQ(list.FindChannelByName(name, found), WalkFind(list, name, walked)) << step << ": '" << name << "'";
        EXPECT_EQ(found, walked) << step << ": '" << name << "'";
        EXPECT_EQ(list.IsChannelNameUsed(name, 0), WalkUsed(list, name, 0)) << step << ": '" << name << "'";
        // Leaving out each listed id in turn covers shared names: when two channels have the same
        // name, leaving out one must still report the name as used because of the other.
        for (const auto& [id, channel] : list.GetChannels())
            EXPECT_EQ(list.IsChannelNameUsed(name, id), WalkUsed(list, name, id))
                << step << ": '" << name << "' apart from " << id;
    }
}

// The bytes hold the differences of list from base, so reading them over another list carries just
// those changes across. The tests use this to make edits that come from a file instead of from
// direct calls.
std::string OverrideBytes(const ChannelList& list, const ChannelList& base, bool userFile)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    list.WriteOverrides(base, userFile, out, nullptr);
    return out.str();
}

// Restores the user's locale when the test is done with it.
class DefaultLocale {
public:
    // m_saved is default-constructed and so takes the default locale in force at that moment. The
    // object must therefore be made before the test first calls QLocale::setDefault. Copies are
    // forbidden because each would set the locale again when it ends.
    DefaultLocale() = default;
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    QLocale m_saved;
};

// One named change to a list. The edits of a table run in order on the same list, so each starts
// from what the earlier ones left, and moving or removing one changes what the later ones test.
// The name is printed with a failure.
struct Edit {
    const char* what;
    std::function<void(ChannelList&)> apply;
};

} // namespace

// One list goes through the whole table of edits, and all probes are checked after each step.
// Anything the lookups keep between calls must therefore follow every way a name can change:
// direct edits, handed-out references, file reads, copies and a change of locale.
TEST(ChannelListNameLookups, AnswerAsTheWalkAfterEveryEdit)
{
    DefaultLocale restore;
    // The probes include names before and after their renames, so a lookup that still answers for
    // an old name is caught as well as one that does not know the new name. The empty string
    // covers a name with nothing to compare.
    const std::vector<std::string> probes = {
        "Water Temp", "Oil Temp", "Oil Pressure", "Engine Water", "Coolant", "Brake", "Brake Front",
        "istanbul",   "",         "Kanal",        "Old Oil",      "Second",  "Fuel",  "Late",
    };
    // A second list for the copies and the files; the sample list's channels
    // renamed as a locale file would.
    ChannelList other = SampleList();
    other.SetChannel(10, Entry(10, "Coolant", {{2, 1}}, "WaterT"));
    // With its lower case and trailing blank this compares equal to the "Oil Pressure" of channel
    // 20, so the list holds two equal names and a search must answer 11, the lower id.
    other.SetChannel(11, Entry(11, "oil pressure ", {{2, 2}}, "OilT"));
    ChannelList fresh = SampleList();

    const Edit edits[] = {
        {"rename in place", [](ChannelList& l) { l.SetChannel(10, Entry(10, "Engine Water", {{2, 1}}, "WaterT")); }},
        {"rename and move to another category",
         [](ChannelList& l) { l.SetChannel(11, Entry(11, "Old Oil", {{4, 1}, {3, 0}}, "OilT")); }},
        {"rename to the name of a higher id",
         [](ChannelList& l) { l.SetChannel(10, Entry(10, "oil pressure", {{2, 1}}, "WaterT")); }},
        {"the lower id of two equal names renamed away",
         [](ChannelList& l) { l.SetChannel(10, Entry(10, "Water Temp", {{2, 1}}, "WaterT")); }},
        {"add below an equal name", [](ChannelList& l) { l.AddChannel(Entry(5, " OIL PRESSURE", {{3, 1}})); }},
        {"add a listed id changes nothing", [](ChannelList& l) { l.AddChannel(Entry(5, "Brake", {{3, 1}})); }},
        {"add at the end", [](ChannelList& l) { l.AddChannel(Entry(30, "Brake Front", {{4, 0}})); }},
        {"add without a category", [](ChannelList& l) { l.AddChannel(Entry(31, "Brake")); }},
        {"category added later, a channel moved into it",
         [](ChannelList& l) {
             // The category comes first, so that it exists when channel 31 is placed in it.
             // Position 0 in the new category and position 2 in category 4 give the channel two
             // links at once.
             l.InsertCategory(Category(6, -1, 0, "Brakes"));
             l.SetChannel(31, Entry(31, "Brake", {{6, 0}, {4, 2}}));
         }},
        {"category renamed", [](ChannelList& l) { l.GetListedCategory(6).Name = "Brake"; }},
        {"channels of a category moved out",
         [](ChannelList& l) {
             // Both channels leave the categories they were in. Channel 30 goes to a listed
             // category, while 31 names category 99, which the list does not have, so it stays a
             // channel without a listed category and must still be found by name.
             l.SetChannel(30, Entry(30, "Brake Front", {{2, 1}}));
             l.SetChannel(31, Entry(31, "Brake", {{99, 1}}));
         }},
        {"renamed through a handed-out channel", [](ChannelList& l) { l.GetListedChannel(30).Name = "Fuel"; }},
        {"edited after the hand-out", [](ChannelList& l) { l.SetChannel(20, Entry(20, "Second", {{3, 1}})); }},
        {"renamed again through a handed-out channel, then read",
         [&](ChannelList& l) {
             // The name changes through a reference, without a call that tells the list, and a
             // locale file is then read that renames channels 10 and 11. The lookups have to
             // reflect both changes.
             l.GetListedChannel(31).Name = "Water Temp";
             ReadBytes(l, OverrideBytes(other, fresh, false));
         }},
        {"channels inserted in an update",
         [](ChannelList& l) {
             // The update stays open when this edit returns, so the lookups are checked in the
             // middle of it; the next edit ends it. "Late" goes in as 40 and "late" as 2, so the
             // later insert has the lower id and has to become the answer.
             l.BeginUpdate();
             l.InsertChannel(ListedChannel(Entry(40, "Late", {{2, 0}})));
             l.InsertChannel(ListedChannel(Entry(2, "late", {{2, 0}})));
         }},
        {"the update ended", [](ChannelList& l) { l.EndUpdate(); }},
        {"locale file read over the list", [&](ChannelList& l) { ReadBytes(l, OverrideBytes(other, fresh, false)); }},
        {"user file read over the list",
         [&](ChannelList& l) {
             // The copy is taken from the list as it stands, and the same list is the base of the
             // file. The file thus holds the renaming of channel 40 and nothing else, and reading
             // it back applies just that.
             ChannelList user = l;
             user.SetChannel(40, Entry(40, "Kanal", {{2, 0}}));
             ReadBytes(l, OverrideBytes(user, l, true));
         }},
        {"custom file adds", [&](ChannelList& l) {
             ChannelList custom;
             custom.AddChannel(Entry(41, "Kanal"));
             custom.AddChannel(Entry(10, "Kanal"));
             // The filter looks at the list being read into, so 41 comes in while 10, which is
             // already listed, is passed over. Channels 40 and 41 are then both "Kanal", and the
             // search must give 40.
             CCustomChanIdFilter newOnly(&l);
             ReadBytes(l, FullFileBytes(custom, AddToChannelList), ReadAllOverrides, &newOnly);
         }},
        {"the user's locale changed",
         [](ChannelList& l) {
             // Upper-casing under Turkish rules turns "i" into a dotted capital, so "istanbul" no
             // longer equals "ISTANBUL". The locale changes without a call to the list, so
             // upper-cased names kept from before would give wrong answers for channels added
             // earlier.
             QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
             l.AddChannel(Entry(50, "ISTANBUL"));
         }},
        {"edited under the new locale", [](ChannelList& l) { l.AddChannel(Entry(51, "istanbul", {{2, 0}})); }},
        {"the locale changed back", [](ChannelList&) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }},
        {"copied from another list", [&](ChannelList& l) { l = other; }},
        {"a copy renamed leaves its source",
         [](ChannelList& l) {
             // The rename of channel 10 is made in the copy alone, and then the source gets an
             // edit of its own. If the two shared what the lookups keep, "Brake" would turn up in
             // the source or the rename to "Second" would be lost.
             ChannelList copy(l);
             copy.SetChannel(10, Entry(10, "Brake", {{2, 1}}));
             l.SetChannel(11, Entry(11, "Second", {{2, 2}}));
         }},
        {"full file read over the list", [&](ChannelList& l) { ReadBytes(l, FullFileBytes(fresh)); }},
        {"categories kept, channels deleted", [&](ChannelList& l) { l.AssignCategories(l); }},
        {"refilled", [&](ChannelList& l) { l.Assign(other); }},
        {"categories of another list, channels deleted", [&](ChannelList& l) { l.AssignCategories(fresh); }},
        {"refilled one by one",
         [&](ChannelList& l) {
             // The preceding step deleted the channels, so these adds fill a list that has
             // categories but no channels, one call at a time, where the earlier refill used a
             // single Assign.
             for (const auto& [id, channel] : other.GetChannels())
                 l.AddChannel(channel.ToEntry());
         }},
        {"cleared", [](ChannelList& l) { l.Clear(); }},
        {"added to an empty list", [](ChannelList& l) { l.AddChannel(Entry(7, "Water Temp")); }},
    };
    ChannelList list = SampleList();
    // The check before the first edit also makes the lookups run once, so whatever they prepare on
    // first use already exists when the edits begin.
    ExpectLookupsAsTheWalk(list, probes, "the sample list");
    for (const Edit& edit : edits) {
        edit.apply(list);
        ExpectLookupsAsTheWalk(list, probes, edit.what);
    }
    // The list was assigned from other and then edited many times. Checking other again shows that
    // none of those edits reached the source of the copy.
    ExpectLookupsAsTheWalk(other, probes, "the copied list after all");
}

namespace {

// A fixed script of replacements and adds that keep most categories
// numbered: replacements in place, moves within and across categories,
// renames, adds at the end and now and then in the middle. Sparse, the
// adds mostly go past the end at positions that leave gaps, and now and
// then name their category twice.
class EditScript {
public:
    explicit EditScript(bool sparse) : m_sparse(sparse) {}

    // Gives the entry for the next step and sets add to tell whether it is to be added or to
    // replace the channel with its id. The choice reads the list, so the same script gives the
    // same steps only for lists with the same content.
    CHANNEL_LIST_ENTRY Next(const ChannelList& list, bool& add)
    {
        // The ten outcomes split into 0 to 2 for putting a channel back unchanged, 3 and 4 for a
        // rename, 5 for new positions within its categories, 6 to 8 for placements in any
        // category, and 9 for an add.
        const int op = Pick(0, 9);
        // An empty list forces an add, because the replacement below picks an existing channel and
        // would otherwise dereference the end of the map.
        add = op == 9 || list.GetChannels().empty();
        if (add) {
            // The id can already be listed, in which case the add must change nothing. The
            // category is drawn from 1 to 6, the ones ScriptBase makes, so at() finds it.
            const auto id = static_cast<std::int16_t>(Pick(1, 400));
            const auto category = static_cast<std::int16_t>(Pick(1, 6));
            const int size = static_cast<int>(list.GetCategories().at(category).GetChannels().size());
            if (m_sparse) {
                // With 10 channels in the category, three in four adds go to positions 31 to 39,
                // and the rest land anywhere from 1 to 33.
                const auto position = static_cast<std::int16_t>(Pick(0, 3) == 0 ? Pick(1, 3 * size + 3)
                                                                                : 3 * size + Pick(1, 9));
                // One add in eight names the category in two slots. Otherwise twice is 0, which
                // leaves the second slot empty whatever position is drawn for it.
                const auto twice = static_cast<std::int16_t>(Pick(0, 7) == 0 ? category : 0);
                return Entry(id, "Added " + std::to_string(id),
                             {{category, position}, {twice, static_cast<std::int16_t>(Pick(1, 3 * size + 3))}});
            }
            // One add in four goes anywhere from 1 to size + 1. The others split evenly between 0,
            // which leaves the number to the list, and size + 1, the next position after the last
            // when the category is numbered without gaps.
            const int position = Pick(0, 3) == 0 ? Pick(1, size + 1) : Pick(0, 1) == 0 ? 0 : size + 1;
            return Entry(id, "Added " + std::to_string(id), {{category, static_cast<std::int16_t>(position)}});
        }
        // Takes the first channel whose id is not below the drawn number, so a draw of 7 gives
        // channel 8 if 7 is not listed. Past the highest id it wraps to the first channel.
        auto it = list.GetChannels().lower_bound(static_cast<std::int16_t>(Pick(1, 400)));
        if (it == list.GetChannels().end())
            it = list.GetChannels().begin();
        CHANNEL_LIST_ENTRY entry = it->second.ToEntry();
        if (op <= 2)
            return entry;
        if (op <= 4) {
            // There are 51 possible names for 200 channels and more, so renames soon produce equal
            // names.
            SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, "Renamed " + std::to_string(Pick(0, 50)));
            return entry;
        }
        // New placements: a shift within its categories or a move, with
        // positions at the front, inside, past the end and 0.
        const int used = Pick(0, 3);
        for (int s = 0; s < 4; ++s) {
            // The old category is read before the slot is cleared, because operation 5 needs it
            // below. Clearing first also means that both continue statements leave an empty slot
            // behind.
            const std::int16_t kept = entry.CategoryIds[s];
            entry.CategoryIds[s] = 0;
            entry.CategoryPositions[s] = 0;
            if (s >= used)
                continue;
            // Operation 5 keeps the slot's category and changes the position; a slot that was
            // empty gets a drawn one. The draw goes up to 7, one more than ScriptBase makes, so
            // some placements name a category that is not listed.
            const auto category = static_cast<std::int16_t>(op == 5 && kept > 0 ? kept : Pick(1, 7));
            // Searches the slots already filled, so that a replacement names a category at most
            // once; a repeat stays an empty slot. Naming one twice is left to the sparse adds.
            if (std::find(entry.CategoryIds, entry.CategoryIds + s, category) != entry.CategoryIds + s)
                continue;
            entry.CategoryIds[s] = category;
            entry.CategoryPositions[s] = static_cast<std::int16_t>(Pick(-1, 60));
        }
        return entry;
    }

private:
    // Both ends are included: Pick(-1, 60) takes the remainder by 62 and gives -1 to 60. The
    // remainder is used because the standard fixes the numbers mt19937 produces but not those of
    // uniform_int_distribution, so the script is the same with any standard library.
    int Pick(int low, int high) { return low + static_cast<int>(m_engine() % std::uint32_t(high - low + 1)); }
    bool m_sparse;
    // The fixed seed makes a failing step number repeatable, and each EditScript starts the
    // sequence from its beginning.
    std::mt19937 m_engine{7u};
};

ChannelList ScriptBase()
{
    // Categories 1 and 2 are at the top, and 3 to 6 lie under 1.
    ChannelList list;
    for (std::int16_t c = 1; c <= 6; ++c)
        list.InsertCategory(Category(c, c <= 2 ? -1 : 1, 0, "Category " + std::to_string(c)));
    list.BeginUpdate();
    for (int id = 1; id <= 200; ++id) {
        // The channels are dealt round the six categories, with ids 2 to 400 in steps of two so
        // that odd ids stay free for adds. Positions fall as ids rise, so the order within a
        // category is not the id order. Every fifth channel gets a second category three further
        // round: number 5 is in 6 and also in 3.
        const auto category = static_cast<std::int16_t>(1 + id % 6);
        list.InsertChannel(ListedChannel(
            Entry(static_cast<std::int16_t>(id * 2), "Channel " + std::to_string(id),
                  {{category, static_cast<std::int16_t>(300 - id)},
                   {static_cast<std::int16_t>(id % 5 == 0 ? 1 + (category + 2) % 6 : 0), 1}})));
    }
    list.EndUpdate();
    return list;
}

} // namespace

TEST(ChannelListEdits, InPlaceEditsLeaveWhatTheGeneralPathLeaves)
{
    for (const bool sparse : {false, true}) {
        SCOPED_TRACE(sparse ? "sparse adds" : "adds in order");
        ChannelList fast = ScriptBase();
        // Categories handed out for change could hold any positions, so every
        // edit of this list takes the general path.
        ChannelList general = ScriptBase();
        EditScript script(sparse);
        for (int step = 0; step < 1500; ++step) {
            // Only general is asked for its categories through the call that hands them out; fast
            // is just read, as the same call on it would take away the path under test. Repeating
            // this before each step means that it does not matter whether the last edit undid its
            // effect.
            for (const auto& [id, category] : fast.GetCategories())
                general.GetListedCategory(id);
            bool add = false;
            // The entry is made once and given to both lists, since a second call to Next would
            // move the random sequence on.
            const CHANNEL_LIST_ENTRY entry = script.Next(fast, add);
            if (add) {
                fast.AddChannel(entry);
                general.AddChannel(entry);
            } else {
                fast.SetChannel(entry.Id, entry);
                general.SetChannel(entry.Id, entry);
            }
            // The check stops at the first difference, because later steps are built from the fast
            // list and would only repeat the damage. The file bytes cover the records and the loop
            // below covers the order of channels in the categories.
            ASSERT_EQ(FullFileBytes(fast), FullFileBytes(general)) << "step " << step;
            for (const auto& [id, category] : fast.GetCategories())
                ASSERT_EQ(ChannelsIn(fast, id), ChannelsIn(general, id)) << "step " << step << " category " << id;
        }
    }
}

namespace {

// Every lookup by id of the probes and of every listed id against the map:
// whether it is listed, the record and name it gives, and the not-found
// answers of the lookups that raise.
void ExpectIdLookupsAsTheMap(const ChannelList& list, const std::string& step)
{
    // The fixed ids cover both ends of the 16-bit range, the change of sign around 0, and the
    // steps at multiples of 256 on both sides of 0, where a lookup divided into pages could pick
    // the wrong page.
    std::vector<std::int16_t> ids = {-32768, -257, -256, -1, 0, 1, 10, 11, 20, 255, 256, 257, 511, 512, 32767};
    for (const auto& [id, channel] : list.GetChannels())
        ids.push_back(id);
    for (const std::int16_t id : ids) {
        SCOPED_TRACE(step + ", id " + std::to_string(id));
        const auto it = list.GetChannels().find(id);
        const bool listed = it != list.GetChannels().end();
        EXPECT_EQ(list.HasChannel(id), listed);
        // The entry starts with a recognisable id, so that a failed TryGetChannel can be seen to
        // have left it alone.
        CHANNEL_LIST_ENTRY entry = Entry(-99, "untouched");
        ASSERT_EQ(list.TryGetChannel(id, entry), listed);
        if (!listed) {
            EXPECT_EQ(entry.Id, -99);
            EXPECT_THROW(list.GetListedChannel(id), EChannelNotFound);
            EXPECT_THROW(list.GetDisplayUnits(id), EChannelNotFound);
            if (id > 0) {
                EXPECT_EQ(list.GetChannelName(id, "not found", "none"), "not found");
            }
            continue;
        }
        const CHANNEL_LIST_ENTRY expected = it->second.ToEntry();
        // Compares the whole record, including the bytes of the fixed text fields that follow the
        // end of the text, which a comparison field by field would pass over.
        EXPECT_EQ(std::memcmp(&entry, &expected, sizeof entry), 0);
        // Comparing addresses shows that the lookup gives the record in the map itself. A
        // reference to a copy, or to a record that was since erased and inserted again, would fail
        // here even with equal content.
        EXPECT_EQ(&list.GetListedChannel(id), &it->second);
        if (id > 0) {
            EXPECT_EQ(list.GetChannelName(id, "not found", "none"), it->second.Name);
        }
    }
}

} // namespace

TEST(ChannelListIdLookups, AnswerAsTheMapAfterEveryEdit)
{
    ChannelList other = SampleList();
    other.AddChannel(Entry(256, "Other 256", {{2, 0}}));
    other.AddChannel(Entry(-5, "Other -5"));
    const ChannelList fresh = SampleList();

    const Edit edits[] = {
        {"added at the ends of the id range and on page edges",
         [](ChannelList& l) {
             // Takes the highest and lowest 16-bit ids and those next to 0 and to plus and minus
             // 256. Several of these were probed as unlisted ids in the check before.
             for (const std::int16_t id : {32767, -32768, 0, -1, 255, 256, -256})
                 l.AddChannel(Entry(id, "Edge " + std::to_string(id), {{4, 0}}));
         }},
        {"an id added twice keeps the first", [](ChannelList& l) { l.AddChannel(Entry(256, "Again", {{2, 0}})); }},
        {"replaced in place", [](ChannelList& l) { l.SetChannel(256, Entry(256, "Edge 256 renamed", {{4, 7}})); }},
        {"replaced by erasing and inserting",
         [](ChannelList& l) {
             // The returned category is not used. Handing it out is enough to send the SetChannel
             // after it down the general path, where the record may move, so the lookup must not
             // keep pointing at the old one.
             l.GetListedCategory(3);
             l.SetChannel(20, Entry(20, "Oil Pressure", {{3, 1}, {2, 0}}));
         }},
        {"a replacement naming another id replaces the one asked for",
         [](ChannelList& l) { l.SetChannel(11, Entry(512, "Oil Temp", {{2, 2}})); }},
        {"replacing an unlisted id raises",
         [](ChannelList& l) { EXPECT_THROW(l.SetChannel(257, Entry(257, "Unlisted")), EChannelNotFound); }},
        {"inserted in an update",
         [](ChannelList& l) {
             // The update begins and ends within this edit, so the lookups are first checked after
             // it has ended. The ids 511 and -257 lie just before a multiple of 256.
             l.BeginUpdate();
             l.InsertChannel(ListedChannel(Entry(511, "Late", {{2, 0}})));
             l.InsertChannel(ListedChannel(Entry(-257, "Late negative")));
             l.EndUpdate();
         }},
        {"custom file adds only new ids",
         [&](ChannelList& l) {
             ChannelList custom;
             custom.AddChannel(Entry(300, "Custom"));
             custom.AddChannel(Entry(10, "Redefined"));
             CCustomChanIdFilter newOnly(&l);
             ReadBytes(l, FullFileBytes(custom, AddToChannelList), ReadAllOverrides, &newOnly);
         }},
        {"categories kept, channels deleted", [](ChannelList& l) { l.AssignCategories(l); }},
        {"full file read into the emptied list", [&](ChannelList& l) { ReadBytes(l, FullFileBytes(other)); }},
        {"a copy cleared leaves its source",
         [](ChannelList& l) {
             // The copy is checked here, while it exists, and the source is checked after the edit
             // returns. Clearing one must neither empty the other nor leave the copy answering for
             // channels it no longer has.
             ChannelList copy(l);
             copy.Clear();
             ExpectIdLookupsAsTheMap(copy, "the cleared copy");
         }},
        {"copied from another list", [&](ChannelList& l) { l = other; }},
        {"categories of another list, channels deleted", [&](ChannelList& l) { l.AssignCategories(fresh); }},
        {"refilled one by one",
         [&](ChannelList& l) {
             for (const auto& [id, channel] : other.GetChannels())
                 l.AddChannel(channel.ToEntry());
         }},
        {"cleared", [](ChannelList& l) { l.Clear(); }},
        {"assigned", [&](ChannelList& l) { l.Assign(fresh); }},
    };
    ChannelList list = SampleList();
    ExpectIdLookupsAsTheMap(list, "the sample list");
    for (const Edit& edit : edits) {
        edit.apply(list);
        ExpectIdLookupsAsTheMap(list, edit.what);
    }
    ExpectIdLookupsAsTheMap(other, "the copied list after all");
}

// A channel whose slots were changed through a handed-out reference keeps
// its old links until the next relink; replacing it then must not take
// those links for the categories its slots now name, but leave what it
// leaves after a relink.
TEST(ChannelListEdits, ReplacingAChannelChangedByHandLeavesWhatItLeavesRelinked)
{
    // Each case changes the slots of one sample channel by hand and then replaces that channel.
    // Both steps run on two lists that differ only in whether a relink came between them.
    struct Case {
        const char* what;
        std::int16_t id;
        std::function<void(ListedChannel&)> change;
        CHANNEL_LIST_ENTRY replacement;
    };
    // In the first case channel 10 is linked in category 2 while its slot already says 3. A
    // replacement that also says 3 looks like a change in place, yet the old link in 2 has to go
    // and a new one in 3 has to be made.
    const Case cases[] = {
        {"slot moved to another category, replaced there", 10,
         [](ListedChannel& c) { c.CategoryIds[0] = 3; }, Entry(10, "Water Temp", {{3, 1}}, "WaterT")},
        {"slot moved to another category, replaced back", 11,
         [](ListedChannel& c) { c.CategoryIds[0] = 4; }, Entry(11, "Oil Temp", {{2, 2}}, "OilT")},
        {"second slot emptied, replaced with it", 20,
         [](ListedChannel& c) { c.CategoryIds[1] = 0; }, Entry(20, "Oil Pressure", {{3, 1}, {4, 1}}, "OilP")},
        {"slots swapped, replaced as swapped", 20,
         [](ListedChannel& c) { std::swap(c.CategoryIds[0], c.CategoryIds[1]); },
         Entry(20, "Oil Pressure", {{4, 1}, {3, 1}}, "OilP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelList fast = SampleList();
        ChannelList general = SampleList();
        c.change(fast.GetListedChannel(c.id));
        c.change(general.GetListedChannel(c.id));
        // Only general is relinked, so its links agree with its slots before the replacement. The
        // fast list goes into SetChannel with links that still follow the old slots.
        general.Relink();
        fast.SetChannel(c.id, c.replacement);
        general.SetChannel(c.id, c.replacement);
        EXPECT_EQ(FullFileBytes(fast), FullFileBytes(general));
        for (const auto& [id, category] : fast.GetCategories())
            EXPECT_EQ(ChannelsIn(fast, id), ChannelsIn(general, id)) << "category " << id;
    }
}
