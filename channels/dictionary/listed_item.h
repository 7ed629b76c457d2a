#pragma once

#include <cstdint>
#include <string>

class ChannelListImp;

// The plain fields of a listed channel, with the values of a fresh channel.
struct ChannelBasics {
    static constexpr int kSlots = 4;

    // A slot whose category id is 0 or below is empty.
    std::int16_t CategoryIds[kSlots] = {};
    // Position within the category of the same slot, from 1; 0 = append.
    std::int16_t CategoryPositions[kSlots] = {};
    std::string Name;
    std::string Abbreviation;
    std::int16_t DataType = 0;
    std::int16_t Units = 0;
    std::int16_t DecimalExponent = 0;
    std::int16_t Spare1 = 0;
    std::int16_t UserDefined = 0;
    std::int16_t CheckRecommendedRate = 1;
    std::int16_t DefaultRate = 0;
    std::int16_t MaxRecommendedRate = 0;
    std::int16_t MinRecommendedRate = 0;
    std::int16_t DisplayDecimals = 0;
    std::int16_t DisplayFilterTime = 0;
    std::int16_t Spare2 = 0;
    std::int16_t DisplayMin = 0;
    std::int16_t DisplayMax = 0;
    std::int16_t NoAntiAliasFilter = 1;
};

// The plain fields of a listed category, with the values of a fresh one.
struct CategoryBasics {
    // Negative for a root category.
    std::int16_t ParentId = -1;
    // Position among its siblings, from 1; 0 = append.
    std::int16_t Order = 0;
    std::string Name;
    // Shown with the alternate icon by the channel picker.
    bool IconFlag = false;
};

// What listed channels and categories share: the id and the list that holds
// the item.
struct ListedItem {
    std::int16_t Id = -1;
    // Not owned; null for a free-standing item.
    ChannelListImp* List = nullptr;
};
