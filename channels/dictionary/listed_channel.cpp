/*
 * Converts a channel to and from its fixed-layout record, extracts and applies overrides, and
 * links a listed channel to its categories. The category ids are plain data, while the links
 * beside them exist only after LinkToCategories has found those ids in the owning list. Writing a
 * record depends on the links, so a channel just built from a record or copied must be listed and
 * linked before its category ids are written out.
 */
#include "channels/dictionary/listed_channel.h"

#include "channels/dictionary/channel_list_exceptions.h"
#include "channels/dictionary/channel_list_imp.h"

ListedChannel::ListedChannel() = default;

ListedChannel::ListedChannel(const CHANNEL_LIST_ENTRY& entry)
{
    Id = entry.Id;
    Name = FixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
    Abbreviation = FixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    for (int s = 0; s < kSlots; ++s) {
        CategoryIds[s] = entry.CategoryIds[s];
        CategoryPositions[s] = entry.CategoryPositions[s];
    }
    DataType = entry.DataType;
    Units = entry.Units;
    DecimalExponent = entry.DecimalExponent;
    Spare1 = entry.Spare1;
    UserDefined = entry.UserDefined;
    CheckRecommendedRate = entry.CheckRecommendedRate;
    DefaultRate = entry.DefaultRate;
    MaxRecommendedRate = entry.MaxRecommendedRate;
    MinRecommendedRate = entry.MinRecommendedRate;
    DisplayDecimals = entry.DisplayDecimals;
    DisplayFilterTime = entry.DisplayFilterTime;
    Spare2 = entry.Spare2;
    DisplayMin = entry.DisplayMin;
    DisplayMax = entry.DisplayMax;
    NoAntiAliasFilter = entry.NoAntiAliasFilter;
    // Any non-zero value in the record counts as set; ToEntry writes it back as 1.
    NameOverridden = entry.NameOverridden != 0;
    AbbreviationOverridden = entry.AbbreviationOverridden != 0;
    UnitsOverridden = entry.UnitsOverridden != 0;
}

// The category links are left out of the initializers and so start as null: they belong to the
// list that holds the original.
ListedChannel::ListedChannel(const ListedChannel& other)
    : ChannelBasics(other),
      ListedItem{other.Id, nullptr},
      NameOverridden(other.NameOverridden),
      AbbreviationOverridden(other.AbbreviationOverridden),
      UnitsOverridden(other.UnitsOverridden)
{
}

ListedChannel::~ListedChannel() = default;

void ListedChannel::ToEntry(CHANNEL_LIST_ENTRY& entry) const
{
    // Resetting first clears what the caller's record held before, including any bytes behind a
    // shorter name.
    entry = CHANNEL_LIST_ENTRY();
    entry.Id = Id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, Name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, Abbreviation);
    entry.DataType = DataType;
    entry.Units = Units;
    entry.DecimalExponent = DecimalExponent;
    entry.Spare1 = Spare1;
    entry.UserDefined = UserDefined;
    entry.NameOverridden = NameOverridden ? 1 : 0;
    entry.AbbreviationOverridden = AbbreviationOverridden ? 1 : 0;
    entry.UnitsOverridden = UnitsOverridden ? 1 : 0;
    for (int s = 0; s < kSlots; ++s) {
        // If a slot names category 12 but was never linked, 0 is written for the id, while its
        // position is still written unchanged.
        entry.CategoryIds[s] = m_categories[s] != nullptr ? CategoryIds[s] : 0;
        entry.CategoryPositions[s] = CategoryPositions[s];
    }
    entry.DefaultRate = DefaultRate;
    entry.MaxRecommendedRate = MaxRecommendedRate;
    entry.MinRecommendedRate = MinRecommendedRate;
    entry.CheckRecommendedRate = CheckRecommendedRate;
    entry.DisplayDecimals = DisplayDecimals;
    entry.DisplayFilterTime = DisplayFilterTime;
    entry.Spare2 = Spare2;
    entry.DisplayMin = DisplayMin;
    entry.DisplayMax = DisplayMax;
    entry.NoAntiAliasFilter = NoAntiAliasFilter;
}

CHANNEL_LIST_ENTRY ListedChannel::ToEntry() const
{
    CHANNEL_LIST_ENTRY entry;
    ToEntry(entry);
    return entry;
}

ListedChannel ListedChannel::MakeOverrides(const ListedChannel& base, const ListedChannel& current)
{
    ListedChannel overrides;
    overrides.Id = base.Id;
    overrides.Name = current.Name;
    overrides.Abbreviation = current.Abbreviation;
    overrides.Units = current.Units;
    // The three values are copied in any case; the flags alone decide what ApplyOverrides takes. A
    // base "Speed" and a current "Velocity" set the name flag, and equal units leave theirs unset.
    overrides.NameOverridden = current.Name != base.Name;
    overrides.AbbreviationOverridden = current.Abbreviation != base.Abbreviation;
    overrides.UnitsOverridden = current.Units != base.Units;
    return overrides;
}

bool ListedChannel::HasOverrides() const
{
    return NameOverridden || AbbreviationOverridden || UnitsOverridden;
}

void ListedChannel::ApplyOverrides(const ListedChannel& source)
{
    if (source.NameOverridden)
        Name = source.Name;
    if (source.AbbreviationOverridden)
        Abbreviation = source.Abbreviation;
    if (source.UnitsOverridden)
        Units = source.Units;
}

int ListedChannel::LastSlotOf(std::int16_t categoryId) const
{
    // Runs from the top down, so if slots 0 and 1 both name category 5 the answer is 1.
    for (int s = kSlots - 1; s >= 0; --s) {
        if (CategoryIds[s] == categoryId)
            return s;
    }
    return -1;
}

void ListedChannel::LinkToCategories()
{
    // Old links go before the early return, so during an update no slot keeps a pointer to a
    // category that may be erased.
    for (ListedCategory*& category : m_categories)
        category = nullptr;
    if (List == nullptr || List->IsUpdating())
        return;
    for (int s = 0; s < kSlots; ++s) {
        // Ids of 0 and below mean an empty slot, which matches the 0 that ToEntry writes for an
        // unlinked one.
        if (CategoryIds[s] <= 0)
            continue;
        const auto it = List->m_categories.find(CategoryIds[s]);
        // An id without a listed category keeps its value in CategoryIds but gets no link, so a
        // later relink can still find the category.
        if (it == List->m_categories.end())
            continue;
        // Map elements keep their address while others come and go, so the pointer holds until
        // this category is erased. The link is set before the insertion, which expects a linked
        // channel.
        m_categories[s] = &it->second;
        List->AddToCategory(it->second, *this);
    }
}
