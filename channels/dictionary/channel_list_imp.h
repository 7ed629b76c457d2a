#pragma once

#include "channels/dictionary/channel_id_table.h"
#include "channels/dictionary/channel_name_index.h"
#include "channels/dictionary/listed_category.h"
#include "channels/dictionary/listed_channel.h"

#include <cstdint>
#include <istream>
#include <list>
#include <map>
#include <ostream>

class ChanIdFilter;
struct TFileChunkHeader;

// How the records of one channel list file are taken into a list.
struct ChannelReadMode {
    // Override records change names, abbreviations and unit ids of listed
    // items; full records are added.
    bool Overrides = false;
    // Bit 0: names and abbreviations may be overridden; bit 1: unit ids.
    int Flags = 0;
    // Not owned; channel records it rejects are skipped. May be null.
    const ChanIdFilter* Filter = nullptr;
};

// Owns the channels and categories of a dictionary by id and keeps the
// category tree and each category's channel order as links between them.
class ChannelListImp {
public:
    using ChannelMap = std::map<std::int16_t, ListedChannel>;
    using CategoryMap = std::map<std::int16_t, ListedCategory>;

    ChannelListImp();
    virtual ~ChannelListImp();
    ChannelListImp(const ChannelListImp&) = delete;
    ChannelListImp& operator=(const ChannelListImp&) = delete;

    // While updating, inserted items are not linked and erased ones not
    // unlinked; EndUpdate rebuilds every link.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return m_updating; }
    void Relink();

    // Copies the item in under its id and links it; an id that is already
    // listed leaves the list unchanged (a channel: false).
    bool InsertChannel(const ListedChannel& channel);
    void InsertCategory(const ListedCategory& category);

    ListedChannel& GetListedChannel(std::int16_t id);
    const ListedChannel& GetListedChannel(std::int16_t id) const;
    ListedCategory& GetListedCategory(std::int16_t id);
    const ListedCategory& GetListedCategory(std::int16_t id) const;

    // Channel list file records; the chunk header has been read already.
    void ReadChannelRecord(const TFileChunkHeader& header, std::istream& stream, const ChannelReadMode& mode);
    void ReadCategoryRecord(const TFileChunkHeader& header, std::istream& stream, const ChannelReadMode& mode);
    static void WriteChannelRecord(const ListedChannel& channel, std::ostream& stream);
    static void WriteCategoryRecord(const ListedCategory& category, std::ostream& stream);

    // Ordered insertion of a linked channel into one of its categories, and
    // of a linked category among its siblings; position 0 appends and takes
    // the new length as position.
    void AddToCategory(ListedCategory& category, ListedChannel& channel);
    void AddToSiblings(std::list<ListedCategory*>& siblings, ListedCategory& category);

    // Numbers the members 1, 2, 3 ... in list order.
    static void RenumberChannels(ListedCategory& category);
    static void RenumberSiblings(std::list<ListedCategory*>& siblings);

protected:
    // Erases a channel; outside an update it leaves its categories first.
    void EraseChannel(ChannelMap::iterator it);
    // Erases everything; inside an update no links are undone one by one.
    void EraseAll();
    // What erasing the channel and inserting the replacement (same id) would
    // leave, done in place at a cost that grows with how far the channel
    // moves, not with the list; false, changing nothing, where the channel's
    // categories are not all numbered or the list is updating.
    bool ReplaceInPlace(ListedChannel& channel, const ListedChannel& replacement);
    void RenameChannel(ListedChannel& channel, const std::string& name);
    // A built name index follows a channel's name coming or going; a stale
    // one is dropped.
    void NoteName(std::int16_t id, const std::string& name, bool added);
    // The name index, built for the first lookup after it was dropped.
    const ChannelNameIndex& Names() const;
    // The listed channel of the id, or null.
    ListedChannel* FindChannel(std::int16_t id) const { return m_channelsById.Find(id); }
    // Empties the channel map and its id table.
    void ClearChannels();

    CategoryMap m_categories;
    // Changed only through InsertChannel, EraseChannel and ClearChannels,
    // which keep the id table beside it.
    ChannelMap m_channels;
    ChannelIdTable m_channelsById;
    std::list<ListedCategory*> m_rootCategories;
    mutable ChannelNameIndex m_names;
    bool m_updating = false;

private:
    friend class ListedChannel;
    friend class ListedCategory;

    void LinkAllChannels();
    void LinkAllCategories();
};
