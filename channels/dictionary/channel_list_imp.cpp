#include "channels/dictionary/channel_list_imp.h"

#include "channels/channel_list_generation.h"
#include "channels/dictionary/channel_list_exceptions.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// Whether any slot of the channel that names the category holds a position
// of at least p.
bool HoldsPositionFrom(const ListedChannel& channel, std::int16_t categoryId, std::int16_t p)
{
    for (int s = 0; s < ChannelBasics::kSlots; ++s) {
        if (channel.CategoryIds[s] == categoryId && channel.CategoryPositions[s] >= p)
            return true;
    }
    return false;
}

// Members in the order they are linked, with the position each brings.
template <typename Member>
struct Arrival {
    Member* member;
    std::int16_t position;
};

// With every position set and each member arriving once, linking one after
// another inserts each member before the first with a position at least as
// high: the result is ascending position, later arrivals first among equals.
template <typename Member>
bool CanSortArrivals(const std::vector<Arrival<Member>>& arrivals)
{
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        if (arrivals[i].position == 0)
            return false;
        if (i > 0 && arrivals[i].member == arrivals[i - 1].member)
            return false;
    }
    return true;
}

// What renumbering the category gives the channel's slots that name it.
void SetPositionIn(ListedChannel& channel, std::int16_t categoryId, std::int16_t number)
{
    for (int s = 0; s < ChannelBasics::kSlots; ++s) {
        if (channel.CategoryIds[s] == categoryId)
            channel.CategoryPositions[s] = number;
    }
}

// The highest position of the slots of the channel that name the category;
// below every position when none does.
int PositionKey(const ListedChannel& channel, std::int16_t categoryId)
{
    int key = std::numeric_limits<int>::min();
    for (int s = 0; s < ChannelBasics::kSlots; ++s) {
        if (channel.CategoryIds[s] == categoryId)
            key = std::max<int>(key, channel.CategoryPositions[s]);
    }
    return key;
}

int SlotsNaming(const ListedChannel& channel, std::int16_t categoryId)
{
    int count = 0;
    for (int s = 0; s < ChannelBasics::kSlots; ++s)
        count += channel.CategoryIds[s] == categoryId ? 1 : 0;
    return count;
}

// Where a channel with position p goes among the n members of a numbered
// category: before the first whose position is at least p; 0 appends.
std::size_t NumberedPlace(std::int16_t p, std::size_t n)
{
    if (p == 0)
        return n;
    if (p < 0)
        return 0;
    return std::min(std::size_t(p) - 1, n);
}

template <typename Members, typename Member>
Members SortedArrivals(std::vector<Arrival<Member>> arrivals)
{
    std::vector<std::size_t> order(arrivals.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (arrivals[a].position != arrivals[b].position)
            return arrivals[a].position < arrivals[b].position;
        return a > b;
    });
    Members result;
    for (std::size_t i : order)
        result.push_back(arrivals[i].member);
    return result;
}

} // namespace

ChannelListImp::ChannelListImp() = default;

ChannelListImp::~ChannelListImp()
{
    BeginUpdate();
    EraseAll();
}

void ChannelListImp::BeginUpdate()
{
    m_updating = true;
}

void ChannelListImp::EndUpdate()
{
    m_updating = false;
    Relink();
}

void ChannelListImp::NoteName(std::int16_t id, const std::string& name, bool added)
{
    if (!m_names.IsCurrent())
        m_names.Drop();
    else if (added)
        m_names.Add(id, name);
    else
        m_names.Remove(id, name);
}

const ChannelNameIndex& ChannelListImp::Names() const
{
    if (!m_names.IsCurrent())
        m_names.Rebuild(m_channels);
    return m_names;
}

void ChannelListImp::RenameChannel(ListedChannel& channel, const std::string& name)
{
    NoteName(channel.Id, channel.Name, false);
    channel.Name = name;
    NoteName(channel.Id, channel.Name, true);
}

void ChannelListImp::Relink()
{
    BumpChannelListGeneration();
    m_rootCategories.clear();
    for (auto& [id, category] : m_categories) {
        category.m_channels.clear();
        category.m_numbered = true;
        category.m_ascending = true;
        category.m_children.clear();
    }
    LinkAllChannels();
    LinkAllCategories();
    for (auto& [id, category] : m_categories) {
        RenumberChannels(category);
        RenumberSiblings(category.m_children);
    }
    RenumberSiblings(m_rootCategories);
}

void ChannelListImp::LinkAllChannels()
{
    // The same result as linking every channel in ascending id order; lists
    // whose order follows from their positions alone are sorted at once.
    std::unordered_map<ListedCategory*, std::vector<Arrival<ListedChannel>>> arrivals;
    m_channelsById.ForEach([&](ListedChannel& channel) {
        for (int s = 0; s < ChannelBasics::kSlots; ++s) {
            channel.m_categories[s] = nullptr;
            if (channel.CategoryIds[s] <= 0)
                continue;
            const auto it = m_categories.find(channel.CategoryIds[s]);
            if (it == m_categories.end())
                continue;
            channel.m_categories[s] = &it->second;
            const int last = channel.LastSlotOf(channel.CategoryIds[s]);
            arrivals[&it->second].push_back({&channel, channel.CategoryPositions[last]});
        }
    });
    for (auto& [category, members] : arrivals) {
        if (CanSortArrivals(members)) {
            category->m_channels = SortedArrivals<std::vector<ListedChannel*>>(std::move(members));
            category->m_numbered = false;
        } else {
            for (const Arrival<ListedChannel>& a : members)
                AddToCategory(*category, *a.member);
        }
    }
}

void ChannelListImp::LinkAllCategories()
{
    std::unordered_map<std::list<ListedCategory*>*, std::vector<Arrival<ListedCategory>>> arrivals;
    for (auto& [id, category] : m_categories) {
        category.m_parent = nullptr;
        if (category.ParentId >= 0) {
            const auto it = m_categories.find(category.ParentId);
            if (it != m_categories.end())
                category.m_parent = &it->second;
        }
        std::list<ListedCategory*>* siblings =
            category.m_parent != nullptr ? &category.m_parent->m_children : &m_rootCategories;
        arrivals[siblings].push_back({&category, category.Order});
    }
    for (auto& [siblings, members] : arrivals) {
        if (CanSortArrivals(members)) {
            *siblings = SortedArrivals<std::list<ListedCategory*>>(std::move(members));
        } else {
            for (const Arrival<ListedCategory>& a : members)
                AddToSiblings(*siblings, *a.member);
        }
    }
}

void ChannelListImp::AddToCategory(ListedCategory& category, ListedChannel& channel)
{
    const int slot = channel.LastSlotOf(category.Id);
    if (slot < 0)
        throw ECategoryNotFound();
    std::vector<ListedChannel*>& members = category.m_channels;
    const std::int16_t p = channel.CategoryPositions[slot];
    // A numbered category is ascending too.
    const bool ascending = category.m_numbered || category.m_ascending;
    auto before = members.end();
    if (p != 0 && category.m_numbered) {
        before = members.begin() + static_cast<std::ptrdiff_t>(NumberedPlace(p, members.size()));
    } else if (p != 0 && ascending) {
        // The first member holding a position of at least p, found without
        // a walk; often the end, as lists are mostly filled in order.
        if (members.empty() || PositionKey(*members.back(), category.Id) >= p)
            before = std::partition_point(members.begin(), members.end(), [&](const ListedChannel* m) {
                return PositionKey(*m, category.Id) < p;
            });
    } else if (p != 0) {
        before = std::find_if(members.begin(), members.end(),
                              [&](const ListedChannel* m) { return HoldsPositionFrom(*m, category.Id, p); });
    }
    const bool appended = before == members.end();
    const auto at = members.insert(before, &channel);
    if (p == 0)
        channel.CategoryPositions[slot] = static_cast<std::int16_t>(members.size());
    int linked = 0;
    for (ListedCategory* linkedCategory : channel.m_categories)
        linked += linkedCategory == &category ? 1 : 0;
    // Numbered still when the channel took the next number at the end.
    category.m_numbered = category.m_numbered && appended && linked == 1 && SlotsNaming(channel, category.Id) == 1 &&
                          std::size_t(channel.CategoryPositions[slot]) == members.size();
    // Ascending still when the channel's position lies between its neighbours'.
    const int key = PositionKey(channel, category.Id);
    category.m_ascending = ascending && (at == members.begin() || PositionKey(**std::prev(at), category.Id) <= key) &&
                           (std::next(at) == members.end() || key <= PositionKey(**std::next(at), category.Id));
}

void ChannelListImp::AddToSiblings(std::list<ListedCategory*>& siblings, ListedCategory& category)
{
    const std::int16_t p = category.Order;
    if (p != 0) {
        const auto before = std::find_if(siblings.begin(), siblings.end(),
                                         [&](const ListedCategory* m) { return m->Order >= p; });
        siblings.insert(before, &category);
    } else {
        siblings.push_back(&category);
        category.Order = static_cast<std::int16_t>(siblings.size());
    }
}

void ChannelListImp::RenumberChannels(ListedCategory& category)
{
    std::int16_t number = 0;
    bool numbered = true;
    bool ascending = true;
    for (ListedChannel* channel : category.m_channels) {
        ++number;
        int named = 0;
        int linked = 0;
        for (int s = 0; s < ChannelBasics::kSlots; ++s) {
            if (channel->CategoryIds[s] == category.Id) {
                channel->CategoryPositions[s] = number;
                ++named;
            }
            if (channel->m_categories[s] == &category) {
                ++linked;
                numbered = numbered && channel->CategoryIds[s] == category.Id;
            }
        }
        numbered = numbered && named == 1 && linked == 1;
        ascending = ascending && named >= 1;
    }
    category.m_numbered = numbered;
    category.m_ascending = ascending;
}

void ChannelListImp::RenumberSiblings(std::list<ListedCategory*>& siblings)
{
    std::int16_t number = 0;
    for (ListedCategory* category : siblings)
        category->Order = ++number;
}

bool ChannelListImp::InsertChannel(const ListedChannel& channel)
{
    // A listed id keeps its channel.
    if (FindChannel(channel.Id) != nullptr)
        return false;
    // Lists are mostly filled in ascending id order, and then the end is the
    // place without a search.
    const bool last = m_channels.empty() || std::prev(m_channels.end())->first < channel.Id;
    const auto place = last ? m_channels.end() : m_channels.lower_bound(channel.Id);
    // The id's page first, so that a failed allocation leaves the map alone.
    m_channelsById.Set(channel.Id, nullptr);
    const auto it = m_channels.emplace_hint(place, std::piecewise_construct, std::forward_as_tuple(channel.Id),
                                            std::forward_as_tuple(channel));
    m_channelsById.Set(channel.Id, &it->second);
    BumpChannelListGeneration();
    it->second.List = this;
    NoteName(it->first, it->second.Name, true);
    it->second.LinkToCategories();
    return true;
}

void ChannelListImp::InsertCategory(const ListedCategory& category)
{
    const auto [it, inserted] = m_categories.try_emplace(category.Id, category);
    if (!inserted)
        return;
    BumpChannelListGeneration();
    it->second.List = this;
    it->second.LinkToParent();
}

ListedChannel& ChannelListImp::GetListedChannel(std::int16_t id)
{
    ListedChannel* channel = FindChannel(id);
    if (channel == nullptr)
        throw EChannelNotFound();
    // The caller may change the channel through the reference: its name and
    // its positions are no longer known.
    BumpChannelListGeneration();
    m_names.Drop();
    for (ListedCategory* category : channel->m_categories) {
        if (category != nullptr) {
            category->m_numbered = false;
            category->m_ascending = false;
        }
    }
    return *channel;
}

const ListedChannel& ChannelListImp::GetListedChannel(std::int16_t id) const
{
    const ListedChannel* channel = FindChannel(id);
    if (channel == nullptr)
        throw EChannelNotFound();
    return *channel;
}

ListedCategory& ChannelListImp::GetListedCategory(std::int16_t id)
{
    const auto it = m_categories.find(id);
    if (it == m_categories.end())
        throw ECategoryNotFound();
    BumpChannelListGeneration();
    it->second.m_numbered = false;
    it->second.m_ascending = false;
    return it->second;
}

const ListedCategory& ChannelListImp::GetListedCategory(std::int16_t id) const
{
    const auto it = m_categories.find(id);
    if (it == m_categories.end())
        throw ECategoryNotFound();
    return it->second;
}

void ChannelListImp::EraseChannel(ChannelMap::iterator it)
{
    BumpChannelListGeneration();
    ListedChannel& channel = it->second;
    if (!m_updating) {
        // Each category once, even when several slots point to it.
        std::vector<ListedCategory*> categories;
        for (ListedCategory* category : channel.m_categories) {
            if (category != nullptr && std::find(categories.begin(), categories.end(), category) == categories.end())
                categories.push_back(category);
        }
        for (ListedCategory* category : categories) {
            std::vector<ListedChannel*>& members = category->m_channels;
            members.erase(std::remove(members.begin(), members.end(), &channel), members.end());
            RenumberChannels(*category);
        }
    }
    NoteName(it->first, channel.Name, false);
    m_channelsById.Remove(it->first);
    m_channels.erase(it);
}

void ChannelListImp::ClearChannels()
{
    m_channels.clear();
    m_channelsById.Clear();
}

void ChannelListImp::EraseAll()
{
    BumpChannelListGeneration();
    m_rootCategories.clear();
    for (auto& [id, category] : m_categories) {
        category.m_channels.clear();
        category.m_children.clear();
    }
    ClearChannels();
    m_categories.clear();
    m_names.Drop();
}

bool ChannelListImp::ReplaceInPlace(ListedChannel& channel, const ListedChannel& replacement)
{
    constexpr int kSlots = ChannelBasics::kSlots;
    if (m_updating)
        return false;
    ListedCategory* links[kSlots] = {};
    for (int s = 0; s < kSlots; ++s) {
        if (replacement.CategoryIds[s] <= 0)
            continue;
        // A slot that keeps its category keeps its link; a link gone stale
        // through GetListedChannel leaves its category unnumbered, which
        // stops the replacement below.
        if (replacement.CategoryIds[s] == channel.CategoryIds[s] && channel.m_categories[s] != nullptr) {
            links[s] = channel.m_categories[s];
            continue;
        }
        const auto it = m_categories.find(replacement.CategoryIds[s]);
        if (it != m_categories.end())
            links[s] = &it->second;
    }

    // Each category the channel leaves (from a slot), stays in or joins (to
    // a slot); every one numbered and named by one slot on either side.
    struct Move {
        ListedCategory* category;
        int from;
        int to;
    };
    Move moves[2 * kSlots];
    int count = 0;
    const auto find = [&](const ListedCategory* category) -> Move* {
        for (int m = 0; m < count; ++m) {
            if (moves[m].category == category)
                return &moves[m];
        }
        return nullptr;
    };
    for (int s = 0; s < kSlots; ++s) {
        ListedCategory* category = channel.m_categories[s];
        if (category == nullptr)
            continue;
        if (find(category) != nullptr || !category->m_numbered)
            return false;
        moves[count++] = {category, s, -1};
    }
    for (int s = 0; s < kSlots; ++s) {
        ListedCategory* category = links[s];
        if (category == nullptr)
            continue;
        Move* move = find(category);
        if (move == nullptr) {
            if (!category->m_numbered)
                return false;
            moves[count++] = {category, -1, s};
        } else if (move->to >= 0) {
            return false;
        } else {
            move->to = s;
        }
    }
    // In a numbered category the channel's position gives its place.
    for (int m = 0; m < count; ++m) {
        const Move& move = moves[m];
        if (move.to >= 0 && move.category->Id != replacement.CategoryIds[move.to])
            return false;
    }

    BumpChannelListGeneration();
    std::int16_t placed[2 * kSlots] = {};
    for (int m = 0; m < count; ++m) {
        ListedCategory& category = *moves[m].category;
        std::vector<ListedChannel*>& members = category.m_channels;
        const std::int16_t id = category.Id;
        // The numbers the members from the first index on take from their places.
        const auto renumber = [&](std::size_t first, std::size_t end) {
            for (std::size_t k = first; k < end; ++k)
                SetPositionIn(*members[k], id, static_cast<std::int16_t>(k + 1));
        };
        const auto at = [&](std::size_t k) { return members.begin() + static_cast<std::ptrdiff_t>(k); };
        const std::size_t n = members.size();
        std::size_t j = 0;
        if (moves[m].from >= 0) {
            const std::size_t i = std::size_t(channel.CategoryPositions[moves[m].from]) - 1;
            if (moves[m].to < 0) {
                members.erase(at(i));
                renumber(i, n - 1);
                continue;
            }
            // Taken out, the members after it renumbered, and put back.
            j = NumberedPlace(replacement.CategoryPositions[moves[m].to], n - 1);
            if (j > i) {
                std::rotate(at(i), at(i + 1), at(j + 1));
                renumber(i, j);
            } else if (j < i) {
                std::rotate(at(j), at(i), at(i + 1));
                renumber(j + 1, i + 1);
            }
        } else {
            j = NumberedPlace(replacement.CategoryPositions[moves[m].to], n);
            members.insert(at(j), &channel);
            renumber(j + 1, n + 1);
        }
        placed[m] = static_cast<std::int16_t>(j + 1);
    }

    const bool renamed = channel.Name != replacement.Name;
    if (renamed)
        NoteName(channel.Id, channel.Name, false);
    static_cast<ChannelBasics&>(channel) = replacement;
    channel.NameOverridden = replacement.NameOverridden;
    channel.AbbreviationOverridden = replacement.AbbreviationOverridden;
    channel.UnitsOverridden = replacement.UnitsOverridden;
    for (int s = 0; s < kSlots; ++s)
        channel.m_categories[s] = links[s];
    for (int m = 0; m < count; ++m) {
        if (moves[m].to >= 0)
            channel.CategoryPositions[moves[m].to] = placed[m];
    }
    if (renamed)
        NoteName(channel.Id, channel.Name, true);
    return true;
}
