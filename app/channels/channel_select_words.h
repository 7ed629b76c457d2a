#pragma once

// Shared by the parts of the channel picker: the words its tree nodes and
// search lines carry, and the dictionary walks it makes.

#include "app/channels/channel_select.h"
#include "channels/dictionary/channel_list.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QListWidgetItem>
#include <QTreeWidgetItem>

#include <vector>

namespace channel_select_detail {

// Collects the ids of a dictionary walk into the vector given as user data.
inline bool CollectId(void* user, std::int16_t id, void*)
{
    static_cast<std::vector<std::int16_t>*>(user)->push_back(id);
    return true;
}

inline std::vector<std::int16_t> RootCategories(const ChannelList& list)
{
    std::vector<std::int16_t> ids;
    list.ForEachRootCategory(CollectId, &ids, nullptr);
    return ids;
}

inline std::vector<std::int16_t> ChildCategories(const ChannelList& list, std::int16_t id)
{
    std::vector<std::int16_t> ids;
    list.ForEachChildCategory(id, CollectId, &ids, nullptr);
    return ids;
}

inline std::vector<std::int16_t> ChannelsInCategory(const ChannelList& list, std::int16_t id)
{
    std::vector<std::int16_t> ids;
    list.ForEachChannelInCategory(id, CollectId, &ids, nullptr);
    return ids;
}

inline std::vector<std::int16_t> AllChannels(const ChannelList& list)
{
    std::vector<std::int16_t> ids;
    list.ForEachChannel(CollectId, &ids, nullptr);
    return ids;
}

inline QString ChannelName(const CHANNEL_LIST_ENTRY& entry)
{
    return AnsiToUnicode(FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize));
}

inline std::uint32_t NodeWord(const QTreeWidgetItem* node)
{
    return node->data(0, TChannelSelect::NodeDataRole).toUInt();
}

inline bool IsChannelNode(const QTreeWidgetItem* node)
{
    return (NodeWord(node) & TChannelSelect::CHANNEL_NODE_FLAG) != 0;
}

inline std::int16_t WordId(std::uint32_t word)
{
    return static_cast<std::int16_t>(word & 0xFFFFu);
}

inline std::uint32_t IdWord(std::int16_t id)
{
    return static_cast<std::uint16_t>(id);
}

inline std::uint32_t LineWord(const QListWidgetItem* item)
{
    return static_cast<std::uint32_t>(item->data(kItemObjectRole).toInt());
}

// The text before the first "(", compared without case by the user's locale.
inline QString SortKey(const QString& line)
{
    const qsizetype bracket = line.indexOf(QLatin1Char('('));
    return (bracket < 0 ? line : line.left(bracket)).toLower();
}

} // namespace channel_select_detail
