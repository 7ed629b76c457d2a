#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChannelList;

// The tell-tale items of a configuration with the values the logger holds,
// as the tell-tale viewer lists and prints them.
namespace telltale_view {

constexpr int kItems = 40;
// Values 0 to 19 are in area 25, 20 to 39 in area 44.
constexpr int kValuesPerArea = 20;
constexpr std::size_t kItemsOffset = 3962;
constexpr std::size_t kItemBytes = 136;
constexpr std::size_t kKindOffset = 8;
constexpr std::size_t kCountOffset = kItemsOffset + kItems * kItemBytes;
constexpr std::size_t kSectionBytes = kCountOffset + 2;
constexpr std::int16_t kMaximumKind = 1;

// The number of items in use, held to the 40 records; negative gives 0.
int ItemCount(const std::uint8_t* section);
std::int16_t ItemChannel(const std::uint8_t* section, int item);
std::int16_t ItemKind(const std::uint8_t* section, int item);

struct TelltaleRow {
    std::string Name;
    std::string Abbreviation;
    std::string Kind;
    std::string Value;
    std::int16_t Channel = 0;
    int Item = -1;
};

// One row per item in use with a channel, in item order. channels may be null
// (no channel is then listed); values holds the 40 values in host order, or
// is null while they are not read (the value cells stay empty).
std::vector<TelltaleRow> BuildTelltaleRows(const std::uint8_t* section, const ChannelList* channels,
                                           const std::int16_t* values);

// A report line of the four fields, each cut and padded to its column.
std::string TelltaleReportLine(const std::string& name, const std::string& abbreviation, const std::string& kind,
                               const std::string& value);

} // namespace telltale_view
