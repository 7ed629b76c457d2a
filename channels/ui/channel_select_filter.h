#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/display_units.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// Decides whether one channel of the dictionary may be offered for
// selection. Callers pass the id and that id's dictionary entry. Windows of
// other subsystems derive their own filters from it.
class ChannelSelectFilter {
public:
    virtual ~ChannelSelectFilter() = default;
    virtual bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const = 0;
};

// Refuses one channel id.
class ChannelSelectExcludeId : public ChannelSelectFilter {
public:
    explicit ChannelSelectExcludeId(std::int16_t id) : m_id(id) {}
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    std::int16_t m_id;
};

// Accepts only the ids added to it; none until one is added.
class ChannelSelectAllowList : public ChannelSelectFilter {
public:
    void AddChannel(std::int16_t id) { m_ids.insert(id); }
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    std::set<std::int16_t> m_ids;
};

// Accepts channels stored in exactly these units: data type, unit and
// decimal exponent. Raises the units error for an entry whose units are not
// in the unit tables.
class ChannelSelectMatchUnits : public ChannelSelectFilter {
public:
    explicit ChannelSelectMatchUnits(const DisplayUnits& units) : m_units(units) {}
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    DisplayUnits m_units;
};

// Accepts channels shown with this many decimals in their own units. Raises
// the units error for an entry whose units are not in the unit tables.
class ChannelSelectMatchDecimals : public ChannelSelectFilter {
public:
    explicit ChannelSelectMatchDecimals(std::int32_t decimals) : m_decimals(decimals) {}
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    std::int32_t m_decimals;
};

// Accepts channels of one data type.
class ChannelSelectMatchDataType : public ChannelSelectFilter {
public:
    explicit ChannelSelectMatchDataType(std::int32_t dataType) : m_dataType(dataType) {}
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    std::int32_t m_dataType;
};

// Accepts what every filter it holds accepts, asking them in the order they
// were added and stopping at the first refusal; an empty list accepts all.
class ChannelSelectFilterList : public ChannelSelectFilter {
public:
    ChannelSelectFilterList() = default;
    // Destroys the filters in the order they were added.
    ~ChannelSelectFilterList() override;
    ChannelSelectFilterList(const ChannelSelectFilterList&) = delete;
    ChannelSelectFilterList& operator=(const ChannelSelectFilterList&) = delete;

    // Takes ownership; a null filter is not added.
    void AddFilter(std::unique_ptr<ChannelSelectFilter> filter);
    bool Accept(std::int16_t id, const CHANNEL_LIST_ENTRY& entry) const override;

private:
    std::vector<std::unique_ptr<ChannelSelectFilter>> m_filters;
};
