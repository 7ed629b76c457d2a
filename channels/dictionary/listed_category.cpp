/*
 * Copies a category, carries name overrides between copies, and links a listed category into the
 * tree through the list's sibling insertion.
 */
#include "channels/dictionary/listed_category.h"

#include "channels/dictionary/channel_list_imp.h"

ListedCategory::ListedCategory() = default;

ListedCategory::ListedCategory(const ListedCategory& other)
    : CategoryBasics(other), ListedItem{other.Id, nullptr}, NameOverridden(other.NameOverridden)
{
}

ListedCategory::~ListedCategory() = default;

ListedCategory ListedCategory::MakeOverrides(const ListedCategory& base, const ListedCategory& current)
{
    ListedCategory overrides;
    overrides.Id = base.Id;
    overrides.Name = current.Name;
    // The name is copied even when it is equal; only this flag makes ApplyOverrides take it.
    overrides.NameOverridden = current.Name != base.Name;
    return overrides;
}

void ListedCategory::ApplyOverrides(const ListedCategory& source)
{
    if (source.NameOverridden)
        Name = source.Name;
}

void ListedCategory::LinkToParent()
{
    // Cleared before the early return, so no old parent remains during an update.
    m_parent = nullptr;
    if (List == nullptr || List->IsUpdating())
        return;
    if (ParentId >= 0) {
        const auto it = List->m_categories.find(ParentId);
        if (it != List->m_categories.end())
            m_parent = &it->second;
    }
    // A negative ParentId, or one with no listed category, leaves the parent null and puts the
    // category among the roots.
    List->AddToSiblings(m_parent != nullptr ? m_parent->m_children : List->m_rootCategories, *this);
}
