/*
 * Turns the tell-tale section of a configuration image, a raw byte block, into text rows for a
 * list and a printed report. BuildTelltaleRows walks the items in use, reads each one's channel
 * and kind through the offset helpers, and joins in the names from the channel list and the value
 * at the same item index. The helpers check neither the pointer nor the item, so the caller must
 * pass a whole section.
 */
#include "online/telltale_rows.h"

#include "channels/dictionary/channel_list.h"
#include "channels/units/display_units.h"
#include "platform/exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace telltale_view {

namespace {

// Copies the bytes because the section pointer need not be aligned for a 16-bit read; the value is
// taken in host byte order.
std::int16_t Int16At(const std::uint8_t* bytes)
{
    std::int16_t value = 0;
    std::memcpy(&value, bytes, 2);
    return value;
}

} // namespace

int ItemCount(const std::uint8_t* section)
{
    // The count follows the 40 records, at 3962 + 40 * 136 = 9402.
    return std::clamp<int>(Int16At(section + kCountOffset), 0, kItems);
}

std::int16_t ItemChannel(const std::uint8_t* section, int item)
{
    // Item 2, for example, starts at 3962 + 2 * 136 = 4234, and its kind lies 8 bytes further on,
    // at 4242.
    return Int16At(section + kItemsOffset + static_cast<std::size_t>(item) * kItemBytes);
}

std::int16_t ItemKind(const std::uint8_t* section, int item)
{
    return Int16At(section + kItemsOffset + static_cast<std::size_t>(item) * kItemBytes + kKindOffset);
}

std::vector<TelltaleRow> BuildTelltaleRows(const std::uint8_t* section, const ChannelList* channels,
                                           const std::int16_t* values)
{
    std::vector<TelltaleRow> rows;
    const int count = ItemCount(section);
    for (int item = 0; item < count; ++item) {
        const std::int16_t channel = ItemChannel(section, item);
        if (channel <= 0)
            continue;
        TelltaleRow row;
        row.Channel = channel;
        // Skipped items leave gaps, so the row keeps its item number; the row's position would not
        // lead back to the record or its value.
        row.Item = item;
        row.Kind = ItemKind(section, item) == kMaximumKind ? "Maximum" : "Minimum";
        CHANNEL_LIST_ENTRY entry;
        const bool listed = channels && channels->TryGetChannel(channel, entry);
        if (listed) {
            // A name that fills its array may have no terminator, so the length is bounded by the
            // array size.
            row.Name = std::string(entry.Name, strnlen(entry.Name, sizeof(entry.Name)));
            row.Abbreviation = std::string(entry.Abbreviation, strnlen(entry.Abbreviation, sizeof(entry.Abbreviation)));
        } else {
            row.Name = "Channel " + std::to_string(channel) + " not found";
            row.Abbreviation = "None";
        }
        if (values) {
            const std::int16_t raw = values[item];
            // Set before the conversion, so that it remains when the units throw or the channel is
            // not listed.
            row.Value = "[" + std::to_string(raw) + "]";
            if (listed) {
                try {
                    row.Value = DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1)
                                    .Raw16ToText(raw, true);
                } catch (const Exception&) {
                    // A channel record with units that do not exist keeps the raw value.
                }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string TelltaleReportLine(const std::string& name, const std::string& abbreviation, const std::string& kind,
                               const std::string& value)
{
    char line[128];
    // Width and precision are equal, so columns line up; a line is 79 characters with its newline
    // and fits the buffer.
    std::snprintf(line, sizeof(line), "%-30.30s %-15.15s %-10.10s %-20.20s\n", name.c_str(), abbreviation.c_str(),
                  kind.c_str(), value.c_str());
    return line;
}

} // namespace telltale_view
