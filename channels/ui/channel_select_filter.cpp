#include "channels/ui/channel_select_filter.h"

namespace {

// The entry's own units; raises the units error for units not in the tables.
DisplayUnits EntryUnits(const CHANNEL_LIST_ENTRY& entry)
{
    return DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
}

} // namespace

bool ChannelSelectExcludeId::Accept(std::int16_t id, const CHANNEL_LIST_ENTRY&) const
{
    return id != m_id;
}

bool ChannelSelectAllowList::Accept(std::int16_t id, const CHANNEL_LIST_ENTRY&) const
{
    return m_ids.count(id) != 0;
}

bool ChannelSelectMatchUnits::Accept(std::int16_t, const CHANNEL_LIST_ENTRY& entry) const
{
    return EntryUnits(entry) == m_units;
}

bool ChannelSelectMatchDecimals::Accept(std::int16_t, const CHANNEL_LIST_ENTRY& entry) const
{
    return EntryUnits(entry).GetDisplayDecimals() == m_decimals;
}

bool ChannelSelectMatchDataType::Accept(std::int16_t, const CHANNEL_LIST_ENTRY& entry) const
{
    return static_cast<std::int32_t>(entry.DataType) == m_dataType;
}

ChannelSelectFilterList::~ChannelSelectFilterList()
{
    for (auto& filter : m_filters)
        filter.reset();
}

void ChannelSelectFilterList::AddFilter(std::unique_ptr<ChannelSelectFilter> filter)
{
    if (filter)
        m_filters.push_back(std::move(filter));
}

bool ChannelSelectFilterList::Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const
{
    for (const auto& filter : m_filters) {
        if (!filter->Accept(id, entry))
            return false;
    }
    return true;
}
