/*
 * Undoes the channel renames of a window unless told to keep them; after an explicit End the
 * destructor's own call finds nothing left to restore.
 */
#include "commssetup/windows/channel_rename_scope.h"

#include "channels/dictionary/channel_list.h"

void CChannelRenameScope::Remember(ChannelList& list, const CHANNEL_LIST_ENTRY& before)
{
    m_list = &list;
    m_before.emplace(before.Id, before);
}

void CChannelRenameScope::End(bool keep)
{
    // A channel that has since gone from the list is not brought back.
    if (m_list != nullptr && !keep) {
        for (const auto& [id, entry] : m_before)
            if (m_list->HasChannel(id))
                m_list->SetChannel(id, entry);
    }
    m_list = nullptr;
    m_before.clear();
}
