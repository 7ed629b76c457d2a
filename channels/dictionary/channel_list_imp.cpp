#include "channels/dictionary/channel_list_imp.h"

#include "channels/channel_list_generation.h"
#include "channels/dictionary/channel_list_exceptions.h"

#include <algorithm>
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

template <typename Member>
std::list<Member*> SortedArrivals(std::vector<Arrival<Member>> arrivals)
{
    std::vector<std::size_t> order(arrivals.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (arrivals[a].position != arrivals[b].position)
            return arrivals[a].position < arrivals[b].position;
        return a > b;
    });
    std::list<Member*> result;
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

void ChannelListImp::Relink()
{
    BumpChannelListGeneration();
    m_rootCategories.clear();
    for (auto& [id, category] : m_categories) {
        category.m_channels.clear();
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
    for (auto& [id, channel] : m_channels) {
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
    }
    for (auto& [category, members] : arrivals) {
        if (CanSortArrivals(members)) {
            category->m_channels = SortedArrivals(std::move(members));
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
            *siblings = SortedArrivals(std::move(members));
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
    std::list<ListedChannel*>& members = category.m_channels;
    const std::int16_t p = channel.CategoryPositions[slot];
    if (p != 0) {
        const auto before = std::find_if(members.begin(), members.end(), [&](const ListedChannel* m) {
            return HoldsPositionFrom(*m, category.Id, p);
        });
        members.insert(before, &channel);
    } else {
        members.push_back(&channel);
        channel.CategoryPositions[slot] = static_cast<std::int16_t>(members.size());
    }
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
    for (ListedChannel* channel : category.m_channels) {
        ++number;
        for (int s = 0; s < ChannelBasics::kSlots; ++s) {
            if (channel->CategoryIds[s] == category.Id)
                channel->CategoryPositions[s] = number;
        }
    }
}

void ChannelListImp::RenumberSiblings(std::list<ListedCategory*>& siblings)
{
    std::int16_t number = 0;
    for (ListedCategory* category : siblings)
        category->Order = ++number;
}

void ChannelListImp::InsertChannel(const ListedChannel& channel)
{
    const auto [it, inserted] = m_channels.try_emplace(channel.Id, channel);
    if (!inserted)
        return;
    BumpChannelListGeneration();
    it->second.List = this;
    it->second.LinkToCategories();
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
    const auto it = m_channels.find(id);
    if (it == m_channels.end())
        throw EChannelNotFound();
    // The caller may change the channel through the reference.
    BumpChannelListGeneration();
    return it->second;
}

const ListedChannel& ChannelListImp::GetListedChannel(std::int16_t id) const
{
    const auto it = m_channels.find(id);
    if (it == m_channels.end())
        throw EChannelNotFound();
    return it->second;
}

ListedCategory& ChannelListImp::GetListedCategory(std::int16_t id)
{
    const auto it = m_categories.find(id);
    if (it == m_categories.end())
        throw ECategoryNotFound();
    BumpChannelListGeneration();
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
            category->m_channels.remove(&channel);
            RenumberChannels(*category);
        }
    }
    m_channels.erase(it);
}

void ChannelListImp::EraseAll()
{
    BumpChannelListGeneration();
    m_rootCategories.clear();
    for (auto& [id, category] : m_categories) {
        category.m_channels.clear();
        category.m_children.clear();
    }
    m_channels.clear();
    m_categories.clear();
}
