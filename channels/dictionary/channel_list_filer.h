#pragma once

#include "channels/dictionary/chan_id_filter.h"
#include "channels/dictionary/channel_list.h"

#include <cstdint>
#include <memory>

// Owns one channel list, which starts as a copy of the parent filer's list;
// the concrete filers read their own file over it when they are built.
class CChannelListFiler {
public:
    // The parent is not owned and may be null.
    explicit CChannelListFiler(CChannelListFiler* parent);
    virtual ~CChannelListFiler();
    CChannelListFiler(const CChannelListFiler&) = delete;
    CChannelListFiler& operator=(const CChannelListFiler&) = delete;

    CChannelListFiler* GetParent() const { return m_parent; }
    // Whether the filer's own file was read as its layer requires; never
    // changes after construction.
    bool IsLoaded() const { return m_loaded; }
    // Never null while the filer lives; callers may change it.
    ChannelList* GetChannelList() const { return m_list.get(); }
    // A copy of the list; null changes nothing.
    void SetChannelList(const ChannelList* list);
    // A copy of the parent's list, or an empty list without a parent.
    void ResetToParent();
    // Replaces the listed channel of the id; EChannelNotFound when not listed.
    void AddChannel(std::int16_t id, const CHANNEL_LIST_ENTRY& entry);

protected:
    bool m_loaded = false;

private:
    CChannelListFiler* m_parent;
    std::unique_ptr<ChannelList> m_list;
};

// Accepts the ids a list does not hold yet (every id without a list), so a
// custom file can only add channels.
class CCustomChanIdFilter final : public ChanIdFilter {
public:
    // Not owned; may be null.
    explicit CCustomChanIdFilter(const ChannelList* list) : m_list(list) {}

    bool Accept(std::int16_t id) const override { return m_list == nullptr || !m_list->HasChannel(id); }

private:
    const ChannelList* m_list;
};
