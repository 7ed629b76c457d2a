// Channel list files read from outside bytes along every path the filers
// take: into an empty list (the master file), over a base list with only new
// ids let in (the custom file) and over a base list as overrides (the locale
// and user files), with each set of read flags. Whatever a read does, the
// list's links stay sound; a list read whole writes and reads back the same.
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_file.h"
#include "channels/dictionary/channel_list_filer.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

CHANNEL_LIST_ENTRY Entry(std::int16_t id, const char* name, const char* abbreviation, std::int16_t category,
                         std::int16_t position)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
    entry.CheckRecommendedRate = 1;
    entry.NoAntiAliasFilter = 1;
    entry.CategoryIds[0] = category;
    entry.CategoryPositions[0] = position;
    return entry;
}

ListedCategory Category(std::int16_t id, std::int16_t parent, std::int16_t order, const char* name)
{
    ListedCategory category;
    category.Id = id;
    category.ParentId = parent;
    category.Order = order;
    category.Name = name;
    return category;
}

// The list the override and custom files are read over.
const ChannelList& Base()
{
    static const ChannelList* base = [] {
        auto* list = new ChannelList;
        list->InsertCategory(Category(1, -1, 1, "Engine"));
        list->InsertCategory(Category(2, 1, 1, "Temperatures"));
        list->InsertCategory(Category(3, -1, 2, "Chassis"));
        list->AddChannel(Entry(10, "Water Temp", "WaterT", 2, 1));
        list->AddChannel(Entry(11, "Oil Temp", "OilT", 2, 2));
        CHANNEL_LIST_ENTRY speed = Entry(20, "Ground Speed", "Speed", 3, 1);
        speed.Units = 4;
        speed.CategoryIds[1] = 1;
        list->AddChannel(speed);
        return list;
    }();
    return *base;
}

// Every link points into the list's own maps and agrees with the other side.
void CheckLinks(const ChannelList& list)
{
    const auto& channels = list.GetChannels();
    const auto& categories = list.GetCategories();
    for (const auto& [id, channel] : channels) {
        KVR_FUZZ_REQUIRE(channel.Id == id);
        for (int slot = 0; slot < ChannelBasics::kSlots; ++slot) {
            const ListedCategory* category = channel.GetCategory(slot);
            if (category == nullptr)
                continue;
            const auto it = categories.find(category->Id);
            KVR_FUZZ_REQUIRE(it != categories.end() && &it->second == category);
        }
    }
    std::size_t linkedChildren = 0;
    for (const auto& [id, category] : categories) {
        KVR_FUZZ_REQUIRE(category.Id == id);
        if (const ListedCategory* parent = category.GetParent()) {
            const auto it = categories.find(parent->Id);
            KVR_FUZZ_REQUIRE(it != categories.end() && &it->second == parent);
        }
        for (const ListedCategory* child : category.GetChildren()) {
            KVR_FUZZ_REQUIRE(child->GetParent() == &category);
            ++linkedChildren;
        }
        for (const ListedChannel* channel : category.GetChannels()) {
            const auto it = channels.find(channel->Id);
            KVR_FUZZ_REQUIRE(it != channels.end() && &it->second == channel);
            KVR_FUZZ_REQUIRE(channel->LastSlotOf(id) >= 0);
        }
    }
    KVR_FUZZ_REQUIRE(linkedChildren <= categories.size());
}

std::string Hex(const unsigned char* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Categories that some channel names in more than one slot. Such a channel is
// linked into the category once per slot and the renumbering moves the
// positions of its neighbours, so positions there need not survive a round trip.
std::set<std::int16_t> CategoriesNamedTwice(const ChannelList& list)
{
    std::set<std::int16_t> twice;
    for (const auto& [id, channel] : list.GetChannels())
        for (int s = 0; s < ChannelBasics::kSlots; ++s)
            for (int t = s + 1; t < ChannelBasics::kSlots; ++t)
                if (channel.CategoryIds[s] > 0 && channel.CategoryIds[s] == channel.CategoryIds[t])
                    twice.insert(channel.CategoryIds[s]);
    return twice;
}

void ForgetPositions(CHANNEL_LIST_ENTRY& entry, const std::set<std::int16_t>& categories)
{
    for (int s = 0; s < CHANNEL_LIST_ENTRY::kSlots; ++s)
        if (categories.count(entry.CategoryIds[s]) != 0)
            entry.CategoryPositions[s] = 0;
}

// The first difference between the two lists' items, "" when there is none.
std::string Difference(const ChannelList& a, const ChannelList& b)
{
    const std::set<std::int16_t> twice = CategoriesNamedTwice(a);
    if (a.GetChannels().size() != b.GetChannels().size())
        return "channel counts";
    if (a.GetCategories().size() != b.GetCategories().size())
        return "category counts";
    for (const auto& [id, channel] : a.GetChannels()) {
        CHANNEL_LIST_ENTRY other;
        if (!b.TryGetChannel(id, other))
            return "channel " + std::to_string(id) + " missing";
        CHANNEL_LIST_ENTRY mine = channel.ToEntry();
        ForgetPositions(mine, twice);
        ForgetPositions(other, twice);
        unsigned char x[CHANNEL_LIST_ENTRY::kSize];
        unsigned char y[CHANNEL_LIST_ENTRY::kSize];
        EncodeChannelListEntry(mine, x);
        EncodeChannelListEntry(other, y);
        if (std::memcmp(x, y, sizeof x) != 0)
            return "channel " + std::to_string(id) + "\n " + Hex(x, sizeof x) + "\n " + Hex(y, sizeof y);
    }
    for (const auto& [id, category] : a.GetCategories()) {
        CategoryBasics other;
        if (!b.TryGetCategory(id, other))
            return "category " + std::to_string(id) + " missing";
        if (other.Name != category.Name || other.ParentId != category.ParentId || other.Order != category.Order ||
            other.IconFlag != category.IconFlag)
            return "category " + std::to_string(id) + ": '" + category.Name + "' " +
                   std::to_string(category.ParentId) + " " + std::to_string(category.Order) + " / '" + other.Name +
                   "' " + std::to_string(other.ParentId) + " " + std::to_string(other.Order);
    }
    return std::string();
}

bool ReadOver(ChannelList& list, const std::string& bytes, int flags, ChanIdFilter* filter)
{
    std::istringstream in = kvrfuzz::BinaryInput(bytes);
    const bool read = kvrfuzz::Reads([&] { list.Read(in, flags, filter); });
    CheckLinks(list);
    return read;
}

std::int16_t FileKindOf(const std::string& bytes)
{
    constexpr std::size_t at = 16 + 68;
    if (bytes.size() < at + 2)
        return -1;
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// A list read whole writes as a master file that reads back the same.
void CheckWholeRoundTrip(const ChannelList& list)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    WriteChannelListFile(list, FullChannelList, kMasterFileDescription, out);
    ChannelList again;
    KVR_FUZZ_REQUIRE(ReadOver(again, out.str(), ReadAllOverrides, nullptr));
    KVR_FUZZ_REQUIRE_NONE(Difference(list, again));
}

// A list read as overrides writes as a user file that, read over the base,
// gives the same list again.
void CheckOverrideRoundTrip(const ChannelList& list, int flags)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    list.WriteOverrides(Base(), true, out, nullptr);
    ChannelList again(Base());
    KVR_FUZZ_REQUIRE(ReadOver(again, out.str(), flags, nullptr));
    KVR_FUZZ_REQUIRE_NONE(Difference(list, again));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = kvrfuzz::Text(data, size);
    const std::int16_t kind = FileKindOf(bytes);
    const bool overrides = kind == LocaleOverrideList || kind == UserOverrideList;

    // The master file: read into an empty list.
    {
        ChannelList list;
        if (ReadOver(list, bytes, ReadAllOverrides, nullptr)) {
            if (overrides)
                KVR_FUZZ_REQUIRE(list.GetChannels().empty() && list.GetCategories().empty());
            else
                CheckWholeRoundTrip(list);
        }
    }
    // The custom file: only ids the list does not hold get in.
    {
        ChannelList list(Base());
        CCustomChanIdFilter newIdsOnly(&list);
        if (ReadOver(list, bytes, ReadAllOverrides, &newIdsOnly) && kind == AddToChannelList) {
            for (const auto& [id, channel] : Base().GetChannels()) {
                CHANNEL_LIST_ENTRY now;
                KVR_FUZZ_REQUIRE(list.TryGetChannel(id, now));
                KVR_FUZZ_REQUIRE(FixedFieldText(now.Name, CHANNEL_LIST_ENTRY::kNameSize) == channel.Name);
            }
        }
    }
    // The locale and user files, with each set of flags.
    for (const int flags : {int(ReadAllOverrides), int(ReadNameOverrides), int(ReadUnitsOverrides), 0}) {
        ChannelList list(Base());
        if (ReadOver(list, bytes, flags, nullptr) && overrides) {
            KVR_FUZZ_REQUIRE(list.GetChannels().size() == Base().GetChannels().size());
            KVR_FUZZ_REQUIRE(list.GetCategories().size() == Base().GetCategories().size());
            if (flags == ReadAllOverrides)
                CheckOverrideRoundTrip(list, flags);
        }
    }
    return 0;
}
