#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/listed_item.h"

class ListedCategory;

// One channel of a dictionary: its record fields, which override flags it
// carries, and links to the categories of its slots while it is in a list.
class ListedChannel : public ChannelBasics, public ListedItem {
public:
    ListedChannel();
    explicit ListedChannel(const CHANNEL_LIST_ENTRY& entry);
    // Copies fields, id and flags; the copy is in no list and has no links.
    ListedChannel(const ListedChannel& other);
    ListedChannel& operator=(const ListedChannel&) = delete;
    virtual ~ListedChannel();

    // Zero-fills the record and fills it; a slot without a linked category
    // reports category id 0.
    void ToEntry(CHANNEL_LIST_ENTRY& entry) const;
    CHANNEL_LIST_ENTRY ToEntry() const;

    // A fresh channel with the base's id that carries the current channel's
    // name, abbreviation and unit id, flagged where they differ from the base.
    static ListedChannel MakeOverrides(const ListedChannel& base, const ListedChannel& current);
    bool HasOverrides() const;
    // Takes from source whatever its flags say it overrides.
    void ApplyOverrides(const ListedChannel& source);

    // Links the channel into the categories its slots name (nothing while the
    // list is updating or without a list).
    void LinkToCategories();

    // The linked category of a slot, or null.
    ListedCategory* GetCategory(int slot) const { return m_categories[slot]; }
    // The last slot naming the category, -1 when none does.
    int LastSlotOf(std::int16_t categoryId) const;

    bool NameOverridden = false;
    bool AbbreviationOverridden = false;
    bool UnitsOverridden = false;

private:
    friend class ChannelListImp;

    // Not owned: entries of the owning list's category map.
    ListedCategory* m_categories[kSlots] = {};
};
