#pragma once

#include "channels/dictionary/channel_list_entry.h"

#include <cstdint>
#include <map>

class ChannelList;

// The channels of the configuration's dictionary that a window renamed, as
// they were before: kept by OK, put back by anything else, also when the
// window goes without being closed.
class CChannelRenameScope {
public:
    CChannelRenameScope() = default;
    ~CChannelRenameScope() { End(false); }
    CChannelRenameScope(const CChannelRenameScope&) = delete;
    CChannelRenameScope& operator=(const CChannelRenameScope&) = delete;

    // The channel as it was before the window changed it (not owned list);
    // a channel remembered already keeps its first record.
    void Remember(ChannelList& list, const CHANNEL_LIST_ENTRY& before);
    void End(bool keep);

private:
    ChannelList* m_list = nullptr;
    std::map<std::int16_t, CHANNEL_LIST_ENTRY> m_before;
};
