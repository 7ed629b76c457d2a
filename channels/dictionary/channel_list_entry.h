#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The fixed 128-byte record a channel travels as outside the dictionary, and
// the body of the channel records of channel list files. Every number is a
// little-endian int16; bytes 92 to 127 are zero. A value-initialised record
// is all zero.
struct CHANNEL_LIST_ENTRY {
    static constexpr std::size_t kSize = 128;
    static constexpr std::size_t kNameSize = 30;
    static constexpr std::size_t kAbbreviationSize = 8;
    static constexpr int kSlots = 4;

    std::int16_t Id = 0;
    char Name[kNameSize] = {};
    char Abbreviation[kAbbreviationSize] = {};
    std::int16_t DataType = 0;
    std::int16_t Units = 0;
    std::int16_t DecimalExponent = 0;
    std::int16_t Spare1 = 0;
    std::int16_t UserDefined = 0;
    std::int16_t NameOverridden = 0;
    std::int16_t AbbreviationOverridden = 0;
    std::int16_t UnitsOverridden = 0;
    std::int16_t CategoryIds[kSlots] = {};
    std::int16_t CategoryPositions[kSlots] = {};
    std::int16_t DefaultRate = 0;
    std::int16_t MaxRecommendedRate = 0;
    std::int16_t MinRecommendedRate = 0;
    std::int16_t CheckRecommendedRate = 0;
    std::int16_t DisplayDecimals = 0;
    std::int16_t DisplayFilterTime = 0;
    std::int16_t Spare2 = 0;
    std::int16_t DisplayMin = 0;
    std::int16_t DisplayMax = 0;
    std::int16_t NoAntiAliasFilter = 0;
};

// Size of the older channel record body that files of version 1 hold.
inline constexpr std::size_t kChannelListEntryV1Size = 80;

void EncodeChannelListEntry(const CHANNEL_LIST_ENTRY& entry, unsigned char (&bytes)[CHANNEL_LIST_ENTRY::kSize]);
CHANNEL_LIST_ENTRY DecodeChannelListEntry(const unsigned char (&bytes)[CHANNEL_LIST_ENTRY::kSize]);
// The fields the older record lacks read 0.
CHANNEL_LIST_ENTRY DecodeChannelListEntryV1(const unsigned char (&bytes)[kChannelListEntryV1Size]);

// The text of a fixed field up to its first NUL or the end of the field.
std::string FixedFieldText(const char* field, std::size_t size);
// Copies at most size - 1 characters and NUL-fills the rest of the field.
void SetFixedFieldText(char* field, std::size_t size, const std::string& text);
