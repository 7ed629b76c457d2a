#pragma once

#include "channels/dictionary/chan_id_filter.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_imp.h"
#include "channels/units/display_units.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// Called by the enumerations with each id; returning false stops them.
using ItemCallback = bool (*)(void* user, std::int16_t id, void* data);

// Read flags of ChannelList::Read.
enum ChannelReadFlags : int {
    ReadNameOverrides = 0x01,
    ReadUnitsOverrides = 0x02,
    ReadAllOverrides = ReadNameOverrides | ReadUnitsOverrides,
};

// The channel dictionary: every channel the program knows by id, with its
// name, units and defaults, and the category tree the channel picker shows.
// Ids are signed 16-bit; a channel id of 0 or below means no channel.
class ChannelList : public ChannelListImp {
public:
    ChannelList();
    // An independent copy (Assign).
    ChannelList(const ChannelList& other);
    ChannelList& operator=(const ChannelList& other);
    ~ChannelList() override;

    // False, leaving the record untouched, when the id is not listed.
    bool TryGetChannel(std::int16_t id, CHANNEL_LIST_ENTRY& entry) const;
    bool HasChannel(std::int16_t id) const;
    std::string GetChannelName(std::int16_t id, const std::string& notFoundText,
                               const std::string& noChannelText) const;
    // Raise EChannelNotFound for an id that is not listed.
    DisplayUnits GetDisplayUnits(std::int16_t id) const;
    DisplayUnits GetBaseDisplayUnits(std::int16_t id) const;
    // Replaces the listed channel of the id; EChannelNotFound when not listed.
    void SetChannel(std::int16_t id, const CHANNEL_LIST_ENTRY& entry);
    // Adds a channel whose id is not listed yet; otherwise nothing changes.
    void AddChannel(const CHANNEL_LIST_ENTRY& entry);
    // Names compare trimmed and without regard to case. The first lookup
    // builds a name index that later edits keep current, so lookups of one
    // list are not for two threads at once.
    bool FindChannelByName(const std::string& name, std::int16_t& id) const;
    bool IsChannelNameUsed(const std::string& name, std::int16_t skipId) const;
    const ChannelMap& GetChannels() const { return m_channels; }
    void ForEachChannel(ItemCallback callback, void* user, void* data) const;
    const CategoryMap& GetCategories() const { return m_categories; }

    bool TryGetCategory(std::int16_t id, CategoryBasics& category) const;
    // Raise ECategoryNotFound for an id that is not listed.
    std::int16_t GetCategoryParent(std::int16_t id) const;
    void ForEachRootCategory(ItemCallback callback, void* user, void* data) const;
    void ForEachChildCategory(std::int16_t id, ItemCallback callback, void* user, void* data) const;
    void ForEachChannelInCategory(std::int16_t id, ItemCallback callback, void* user, void* data) const;

    // Whether name, abbreviation or unit id (a category: its name) differ
    // from the same item in the base list; not-found when either lacks it.
    bool IsChannelModified(std::int16_t id, const ChannelList& base) const;
    bool IsCategoryModified(std::int16_t id, const ChannelList& base) const;

    void Clear();
    void Assign(const ChannelList& source);
    // Copies of the source's categories and no channels.
    void AssignCategories(const ChannelList& source);

    // Reads one channel list file from the stream's position over the list.
    // Raises EFileFormat, EFileVersion and EDuplicateIdentifier; records read
    // before a failure stay.
    void Read(std::istream& stream, int flags, ChanIdFilter* filter);
    // Writes what this list changes against the base as a locale file, or a
    // user file with the flag. Raises EFileWrite.
    void WriteOverrides(const ChannelList& base, bool userFile, std::ostream& stream, ChanIdFilter* filter) const;
};
