/*
 * Gives the channel dictionary its public lookups, edits, enumerations and whole-list copies, on
 * top of the maps, id table and name index kept by ChannelListImp. Lookups by channel id go
 * through FindChannel or GetListedChannel, and name searches through the index from Names(). Edits
 * use the base's insert, erase and replace steps, and whole-list changes run between BeginUpdate
 * and EndUpdate.
 */
#include "channels/dictionary/channel_list.h"

#include "channels/dictionary/channel_list_exceptions.h"

namespace {

// Walks a list of member pointers and passes on their ids, stopping at the first false. The
// callback must not change the list being walked, since the loop runs over the live container.
template <typename Members>
void ForEachMember(const Members& members, ItemCallback callback, void* user, void* data)
{
    for (const auto* member : members) {
        if (!callback(user, member->Id, data))
            return;
    }
}

} // namespace

ChannelList::ChannelList() = default;

// Starts from an empty base and inserts the items anew, because the category lists hold pointers,
// which must lead to this list's own items and not to the source's.
ChannelList::ChannelList(const ChannelList& other) : ChannelListImp()
{
    Assign(other);
}

ChannelList& ChannelList::operator=(const ChannelList& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

ChannelList::~ChannelList() = default;

bool ChannelList::TryGetChannel(std::int16_t id, CHANNEL_LIST_ENTRY& entry) const
{
    const ListedChannel* channel = FindChannel(id);
    if (channel == nullptr)
        return false;
    channel->ToEntry(entry);
    return true;
}

bool ChannelList::HasChannel(std::int16_t id) const
{
    return FindChannel(id) != nullptr;
}

std::string ChannelList::GetChannelName(std::int16_t id, const std::string& notFoundText,
                                        const std::string& noChannelText) const
{
    // Decided before the lookup, so 0 and negative ids get this text and never notFoundText.
    if (id <= 0)
        return noChannelText;
    CHANNEL_LIST_ENTRY entry;
    if (!TryGetChannel(id, entry))
        return notFoundText;
    return FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
}

DisplayUnits ChannelList::GetDisplayUnits(std::int16_t id) const
{
    const ListedChannel& channel = GetListedChannel(id);
    return DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
}

DisplayUnits ChannelList::GetBaseDisplayUnits(std::int16_t id) const
{
    const ListedChannel& channel = GetListedChannel(id);
    // Only the unit is swapped for the base unit of the data type; the decimal exponent stays the
    // channel's own.
    const DisplayUnits base = DisplayUnits::GetBaseUnits(channel.DataType);
    return DisplayUnits(channel.DataType, base.GetUnits(), channel.DecimalExponent, -1);
}

void ChannelList::SetChannel(std::int16_t id, const CHANNEL_LIST_ENTRY& entry)
{
    ListedChannel* channel = FindChannel(id);
    if (channel == nullptr)
        throw EChannelNotFound();
    ListedChannel replacement(entry);
    // The map key decides which channel is replaced, whatever the record says.
    replacement.Id = id;
    // A replacement that can be made in place ends here; otherwise the channel is erased and
    // inserted again below.
    if (ReplaceInPlace(*channel, replacement))
        return;
    EraseChannel(m_channels.find(id));
    InsertChannel(replacement);

    // Looked up again, because the erase above removed the channel that the earlier pointer led
    // to.
    const ListedChannel& inserted = *FindChannel(id);
    // Slots without a category are skipped; the categories that hold the new channel get their
    // channels renumbered.
    for (int s = 0; s < ChannelBasics::kSlots; ++s) {
        if (ListedCategory* category = inserted.GetCategory(s))
            RenumberChannels(*category);
    }
}

void ChannelList::AddChannel(const CHANNEL_LIST_ENTRY& entry)
{
    if (HasChannel(entry.Id))
        return;
    InsertChannel(ListedChannel(entry));
}

bool ChannelList::FindChannelByName(const std::string& name, std::int16_t& id) const
{
    // The key is made by the index that is searched, so the name is folded the same way as the
    // stored ones.
    const ChannelNameIndex& names = Names();
    return names.FindFirst(names.KeyOf(name), id);
}

bool ChannelList::IsChannelNameUsed(const std::string& name, std::int16_t skipId) const
{
    const ChannelNameIndex& names = Names();
    // Lets a channel keep its own name: if only id 12 has the name, skipId 12 gives false and any
    // other skipId gives true.
    return names.HasIdOtherThan(names.KeyOf(name), skipId);
}

void ChannelList::ForEachChannel(ItemCallback callback, void* user, void* data) const
{
    // The callback must not remove the channel it is called with, as the loop still stands on that
    // map entry.
    for (const auto& [id, channel] : m_channels) {
        if (!callback(user, id, data))
            return;
    }
}

bool ChannelList::TryGetCategory(std::int16_t id, CategoryBasics& category) const
{
    const auto it = m_categories.find(id);
    if (it == m_categories.end())
        return false;
    category = it->second;
    return true;
}

std::int16_t ChannelList::GetCategoryParent(std::int16_t id) const
{
    return GetListedCategory(id).ParentId;
}

void ChannelList::ForEachRootCategory(ItemCallback callback, void* user, void* data) const
{
    ForEachMember(m_rootCategories, callback, user, data);
}

void ChannelList::ForEachChildCategory(std::int16_t id, ItemCallback callback, void* user, void* data) const
{
    ForEachMember(GetListedCategory(id).GetChildren(), callback, user, data);
}

void ChannelList::ForEachChannelInCategory(std::int16_t id, ItemCallback callback, void* user, void* data) const
{
    ForEachMember(GetListedCategory(id).GetChannels(), callback, user, data);
}

bool ChannelList::IsChannelModified(std::int16_t id, const ChannelList& base) const
{
    const ListedChannel& baseChannel = base.GetListedChannel(id);
    // The overrides that lead from the base channel to this one are worked out; none at all means
    // unmodified.
    return ListedChannel::MakeOverrides(baseChannel, GetListedChannel(id)).HasOverrides();
}

bool ChannelList::IsCategoryModified(std::int16_t id, const ChannelList& base) const
{
    const ListedCategory& baseCategory = base.GetListedCategory(id);
    return ListedCategory::MakeOverrides(baseCategory, GetListedCategory(id)).HasOverrides();
}

void ChannelList::Clear()
{
    BeginUpdate();
    EraseAll();
    EndUpdate();
}

void ChannelList::Assign(const ChannelList& source)
{
    // Without this test, Clear would empty the source before anything was copied.
    if (&source == this)
        return;
    Clear();
    BeginUpdate();
    // Categories go in before the channels, whose slots refer to them.
    for (const auto& [id, category] : source.m_categories)
        InsertCategory(category);
    source.m_channelsById.ForEach([&](const ListedChannel& channel) { InsertChannel(channel); });
    EndUpdate();
}

void ChannelList::AssignCategories(const ChannelList& source)
{
    // Clear would also drop the categories that are to be kept, so a list given itself loses just
    // its channels, and with them the name index built from their names.
    if (&source == this) {
        BeginUpdate();
        ClearChannels();
        m_names.Drop();
        EndUpdate();
        return;
    }
    Clear();
    BeginUpdate();
    for (const auto& [id, category] : source.m_categories)
        InsertCategory(category);
    EndUpdate();
}
