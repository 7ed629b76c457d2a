#pragma once

#include "channels/dictionary/listed_item.h"

#include <list>
#include <vector>

class ListedChannel;

// One category of a dictionary: its fields and, while it is in a list, its
// parent, its ordered child categories and its ordered channels.
class ListedCategory : public CategoryBasics, public ListedItem {
public:
    ListedCategory();
    // Copies fields, id and flag; the copy is in no list and has no links.
    ListedCategory(const ListedCategory& other);
    ListedCategory& operator=(const ListedCategory&) = delete;
    virtual ~ListedCategory();

    // A fresh category with the base's id and the current name, flagged when
    // the name differs from the base's.
    static ListedCategory MakeOverrides(const ListedCategory& base, const ListedCategory& current);
    bool HasOverrides() const { return NameOverridden; }
    void ApplyOverrides(const ListedCategory& source);

    // Links the category under its parent, or among the roots (nothing while
    // the list is updating or without a list).
    void LinkToParent();

    ListedCategory* GetParent() const { return m_parent; }
    const std::list<ListedCategory*>& GetChildren() const { return m_children; }
    const std::vector<ListedChannel*>& GetChannels() const { return m_channels; }

    bool NameOverridden = false;

private:
    friend class ChannelListImp;

    // None of these own: they point into the owning list's maps.
    ListedCategory* m_parent = nullptr;
    std::list<ListedCategory*> m_children;
    std::vector<ListedChannel*> m_channels;
    // Whether each member is listed once, through one slot that names the
    // category, with the position of its place (1, 2, 3 ...): then a
    // position is its place.
    bool m_numbered = true;
    // Whether each member's highest position among the slots that name the
    // category is at least that of the member before it: then the place
    // for a position is found by halving.
    bool m_ascending = true;
};
