#pragma once

#include <cstdint>
#include <ostream>
#include <string>

class ChannelList;

// The chunk tags, versions and list kinds of channel list files.

inline constexpr const char* kChannelListTag = "CHANLST";
inline constexpr const char* kChannelRecordTag = "CHANL_D";
inline constexpr const char* kCategoryRecordTag = "CATEG_D";
inline constexpr std::int32_t kChannelListVersion = 1;
inline constexpr std::int32_t kChannelRecordVersion = 2;
inline constexpr std::int32_t kOldChannelRecordVersion = 1;
inline constexpr std::int32_t kCategoryRecordVersion = 1;
// Bytes of a category record before its name: chunk header and fixed part.
inline constexpr std::int32_t kCategoryRecordFixedLength = 32;

// List kinds (the description block's int16 at 68). Any kind but these three
// is a full list that replaces the list's content.
enum ChannelListKind : std::int16_t {
    FullChannelList = 0,
    LocaleOverrideList = 1,
    UserOverrideList = 2,
    AddToChannelList = 4,
};

inline constexpr const char* kLocaleFileDescription = "Channel List Locale File";
inline constexpr const char* kUserFileDescription = "Channel List User File";
inline constexpr const char* kMasterFileDescription = "Channel List Master File";

// Writes every channel and category of the list as full records: a master
// list (FullChannelList) or a list to add (AddToChannelList). Channels come
// first, then categories, each in ascending id order. Raises EFileWrite.
void WriteChannelListFile(const ChannelList& list, ChannelListKind kind, const std::string& description,
                          std::ostream& stream);
