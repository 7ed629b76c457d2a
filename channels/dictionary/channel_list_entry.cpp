/*
 * Converts channel records between the in-memory struct and their fixed byte layouts, and reads
 * and writes the fixed-size text fields. Numbers pass through Put16 and Get16 one byte at a time,
 * so the layout depends neither on the processor's byte order nor on struct padding. The current
 * layout is written and read through one shared set of offsets, while the older one is only read
 * and has its own.
 */
#include "channels/dictionary/channel_list_entry.h"

#include <algorithm>
#include <cstring>

namespace {

// Works on the unsigned form, so negative values split cleanly: -2 is 0xFFFE and is stored as FE,
// then FF.
void Put16(unsigned char* at, std::int16_t value)
{
    const auto u = static_cast<std::uint16_t>(value);
    at[0] = static_cast<unsigned char>(u & 0xFF);
    at[1] = static_cast<unsigned char>(u >> 8);
}

std::int16_t Get16(const unsigned char* at)
{
    // The bytes are joined as unsigned and only then made signed, so FE, FF gives 65534 and then
    // -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

// Offsets of the record fields.
constexpr std::size_t kId = 0;
// Each offset is the previous one plus that field's size: the name takes 30 bytes from 2, so the
// abbreviation starts at 32 and, 8 bytes later, the data type at 40. Moving one changes the stored
// format.
constexpr std::size_t kName = 2;
constexpr std::size_t kAbbreviation = 32;
constexpr std::size_t kDataType = 40;
constexpr std::size_t kUnits = 42;
constexpr std::size_t kDecimalExponent = 44;
constexpr std::size_t kSpare1 = 46;
constexpr std::size_t kUserDefined = 48;
constexpr std::size_t kNameOverridden = 50;
constexpr std::size_t kAbbreviationOverridden = 52;
constexpr std::size_t kUnitsOverridden = 54;
// Four int16 slots take 8 bytes, so the ids fill 56 to 63 and the positions 64 to 71.
constexpr std::size_t kCategoryIds = 56;
constexpr std::size_t kCategoryPositions = 64;
constexpr std::size_t kDefaultRate = 72;
constexpr std::size_t kMaxRecommendedRate = 74;
constexpr std::size_t kMinRecommendedRate = 76;
constexpr std::size_t kCheckRecommendedRate = 78;
constexpr std::size_t kDisplayDecimals = 80;
constexpr std::size_t kDisplayFilterTime = 82;
constexpr std::size_t kSpare2 = 84;
constexpr std::size_t kDisplayMin = 86;
constexpr std::size_t kDisplayMax = 88;
constexpr std::size_t kNoAntiAliasFilter = 90;

} // namespace

void EncodeChannelListEntry(const CHANNEL_LIST_ENTRY& entry, unsigned char (&bytes)[CHANNEL_LIST_ENTRY::kSize])
{
    // The parameter is a reference to an array, so sizeof gives the full 128 bytes. Clearing them
    // all zeroes the tail that no field below writes.
    std::memset(bytes, 0, sizeof bytes);
    Put16(bytes + kId, entry.Id);
    // The whole field is copied, including whatever follows the first NUL, so decoding gives back
    // the same bytes.
    std::memcpy(bytes + kName, entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
    std::memcpy(bytes + kAbbreviation, entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    Put16(bytes + kDataType, entry.DataType);
    Put16(bytes + kUnits, entry.Units);
    Put16(bytes + kDecimalExponent, entry.DecimalExponent);
    Put16(bytes + kSpare1, entry.Spare1);
    Put16(bytes + kUserDefined, entry.UserDefined);
    Put16(bytes + kNameOverridden, entry.NameOverridden);
    Put16(bytes + kAbbreviationOverridden, entry.AbbreviationOverridden);
    Put16(bytes + kUnitsOverridden, entry.UnitsOverridden);
    for (int s = 0; s < CHANNEL_LIST_ENTRY::kSlots; ++s) {
        // Slot 3 has its id at 56 + 6 = 62 and its position at 64 + 6 = 70.
        Put16(bytes + kCategoryIds + 2 * s, entry.CategoryIds[s]);
        Put16(bytes + kCategoryPositions + 2 * s, entry.CategoryPositions[s]);
    }
    Put16(bytes + kDefaultRate, entry.DefaultRate);
    Put16(bytes + kMaxRecommendedRate, entry.MaxRecommendedRate);
    Put16(bytes + kMinRecommendedRate, entry.MinRecommendedRate);
    Put16(bytes + kCheckRecommendedRate, entry.CheckRecommendedRate);
    Put16(bytes + kDisplayDecimals, entry.DisplayDecimals);
    Put16(bytes + kDisplayFilterTime, entry.DisplayFilterTime);
    Put16(bytes + kSpare2, entry.Spare2);
    Put16(bytes + kDisplayMin, entry.DisplayMin);
    Put16(bytes + kDisplayMax, entry.DisplayMax);
    Put16(bytes + kNoAntiAliasFilter, entry.NoAntiAliasFilter);
}

CHANNEL_LIST_ENTRY DecodeChannelListEntry(const unsigned char (&bytes)[CHANNEL_LIST_ENTRY::kSize])
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = Get16(bytes + kId);
    // Copied as stored with no NUL added, so a full field may lack one; FixedFieldText can read it
    // either way.
    std::memcpy(entry.Name, bytes + kName, CHANNEL_LIST_ENTRY::kNameSize);
    std::memcpy(entry.Abbreviation, bytes + kAbbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    entry.DataType = Get16(bytes + kDataType);
    entry.Units = Get16(bytes + kUnits);
    entry.DecimalExponent = Get16(bytes + kDecimalExponent);
    entry.Spare1 = Get16(bytes + kSpare1);
    entry.UserDefined = Get16(bytes + kUserDefined);
    entry.NameOverridden = Get16(bytes + kNameOverridden);
    entry.AbbreviationOverridden = Get16(bytes + kAbbreviationOverridden);
    entry.UnitsOverridden = Get16(bytes + kUnitsOverridden);
    for (int s = 0; s < CHANNEL_LIST_ENTRY::kSlots; ++s) {
        entry.CategoryIds[s] = Get16(bytes + kCategoryIds + 2 * s);
        entry.CategoryPositions[s] = Get16(bytes + kCategoryPositions + 2 * s);
    }
    entry.DefaultRate = Get16(bytes + kDefaultRate);
    entry.MaxRecommendedRate = Get16(bytes + kMaxRecommendedRate);
    entry.MinRecommendedRate = Get16(bytes + kMinRecommendedRate);
    entry.CheckRecommendedRate = Get16(bytes + kCheckRecommendedRate);
    entry.DisplayDecimals = Get16(bytes + kDisplayDecimals);
    entry.DisplayFilterTime = Get16(bytes + kDisplayFilterTime);
    entry.Spare2 = Get16(bytes + kSpare2);
    entry.DisplayMin = Get16(bytes + kDisplayMin);
    entry.DisplayMax = Get16(bytes + kDisplayMax);
    entry.NoAntiAliasFilter = Get16(bytes + kNoAntiAliasFilter);
    return entry;
}

// The two layouts agree up to offset 45 and then part: offset 46 holds CheckRecommendedRate here
// but Spare1 in the current record. The offsets above therefore cannot be used, and these must
// stay as they are for old files to read correctly.
CHANNEL_LIST_ENTRY DecodeChannelListEntryV1(const unsigned char (&bytes)[kChannelListEntryV1Size])
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = Get16(bytes + 0);
    std::memcpy(entry.Name, bytes + 2, CHANNEL_LIST_ENTRY::kNameSize);
    std::memcpy(entry.Abbreviation, bytes + 32, CHANNEL_LIST_ENTRY::kAbbreviationSize);
    // The older record's texts are cut like the current one hands them out.
    entry.Name[CHANNEL_LIST_ENTRY::kNameSize - 1] = '\0';
    // The last byte is given up for the NUL, so a full 8-character abbreviation keeps 7, as a full
    // 30-character name keeps 29.
    entry.Abbreviation[CHANNEL_LIST_ENTRY::kAbbreviationSize - 1] = '\0';
    entry.DataType = Get16(bytes + 40);
    entry.Units = Get16(bytes + 42);
    entry.DecimalExponent = Get16(bytes + 44);
    entry.CheckRecommendedRate = Get16(bytes + 46);
    // The ids lie at 48 to 55 and the positions at 60 to 67, with two single fields between them.
    for (int s = 0; s < CHANNEL_LIST_ENTRY::kSlots; ++s)
        entry.CategoryIds[s] = Get16(bytes + 48 + 2 * s);
    entry.Spare1 = Get16(bytes + 56);
    entry.UserDefined = Get16(bytes + 58);
    for (int s = 0; s < CHANNEL_LIST_ENTRY::kSlots; ++s)
        entry.CategoryPositions[s] = Get16(bytes + 60 + 2 * s);
    entry.NameOverridden = Get16(bytes + 68);
    entry.AbbreviationOverridden = Get16(bytes + 70);
    entry.UnitsOverridden = Get16(bytes + 72);
    entry.DefaultRate = Get16(bytes + 74);
    entry.MaxRecommendedRate = Get16(bytes + 76);
    // The last field, at 78 and 79, ends the 80-byte record.
    entry.MinRecommendedRate = Get16(bytes + 78);
    return entry;
}

std::string FixedFieldText(const char* field, std::size_t size)
{
    // With no NUL in the field, find returns its end, so the read never passes size.
    const char* end = std::find(field, field + size, '\0');
    return std::string(field, end);
}

void SetFixedFieldText(char* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    // Keeps size - 1 below from wrapping round to a huge unsigned number.
    if (size == 0)
        return;
    // Ten characters put in an 8-byte field are cut to 7; the last byte keeps the zero set above
    // and ends the text.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
}
