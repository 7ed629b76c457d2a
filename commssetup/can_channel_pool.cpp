/*
 * Sorts the free channels into kinds once, then lends them out: Take removes a kind's lowest one
 * and GiveBack returns it through m_kindOf.
 */
#include "commssetup/can_channel_pool.h"

#include "channels/dictionary/channel_list.h"

#include <tuple>

CanChannelPool::CanChannelPool(const ChannelList& channels, const std::function<bool(std::int16_t)>& isFree,
                               const std::set<std::int16_t>& received)
{
    std::map<std::tuple<std::int32_t, std::int16_t, std::int16_t>, std::size_t> kinds;
    for (const auto& [id, channel] : channels.GetChannels()) {
        if (channel.UserDefined == 0 || (isFree && !isFree(id)))
            continue;
        const auto key = std::make_tuple(std::int32_t {channel.DataType}, channel.Units, channel.DecimalExponent);
        // try_emplace offers the next index and uses it only for a new key, so the indexes stay in
        // step with m_kinds.
        const auto [at, fresh] = kinds.try_emplace(key, m_kinds.size());
        if (fresh)
            m_kinds.push_back({channel.DataType, channel.Units, channel.DecimalExponent, {}});
        // Entered before the check on received, so that GiveBack can later free a channel the
        // template receives now.
        m_kindOf.emplace(id, at->second);
        if (received.count(id) == 0)
            m_kinds[at->second].Free.insert(id);
    }
}

std::int16_t CanChannelPool::Take(std::size_t kind)
{
    std::set<std::int16_t>& free = m_kinds[kind].Free;
    if (free.empty())
        return 0;
    const std::int16_t id = *free.begin();
    free.erase(free.begin());
    return id;
}

void CanChannelPool::GiveBack(std::int16_t id)
{
    const auto at = m_kindOf.find(id);
    if (at != m_kindOf.end())
        m_kinds[at->second].Free.insert(id);
}
