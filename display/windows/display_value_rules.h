#pragma once

#include <cstdint>

struct CHANNEL_LIST_ENTRY;
class QComboBox;

// What the display item editors share about a shown value: the formats a
// channel offers, its units list, and what a format does to the units and
// decimal places.

// Clears the list and adds each display format the channel offers, in table
// order, with its index as the item's object.
void FillDisplayFormatList(QComboBox& combo, const CHANNEL_LIST_ENTRY& channel);
// Every unit of the data type as "name (abbreviation)" with its id; the
// unit given is selected, else the first.
void FillDisplayUnitsList(QComboBox& combo, std::int32_t dataType, std::int16_t units);

// The power of ten of one shown step in the data type's base unit, for the
// unit and decimal places; the decimal places back from it.
std::int16_t DisplayResolution(std::int32_t dataType, std::int16_t units, std::int32_t decimals);
std::int32_t DisplayDecimals(std::int32_t dataType, std::int16_t units, std::int16_t resolution);

// The units, decimals and enabling that a format asks for; -1 keeps the
// current value.
struct DisplayFormatRule {
    bool Enabled;
    std::int16_t Units;
    std::int32_t Decimals;
};
// The numeric editor shows H.MM.S from seconds, the alpha value editor from
// minutes.
DisplayFormatRule FormatRuleOf(std::int32_t format, bool hmmsFromMinutes);

// The format of a newly picked channel: SS.HH for a Time channel in seconds
// with hundredths or finer, except two lap channels shown as decimals.
std::int16_t DefaultDisplayFormat(const CHANNEL_LIST_ENTRY& channel);
