#pragma once

#include "channels/dictionary/channel_list_entry.h"
#include "config/tree/tree_image_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// Fields of the serial and CAN templates of the comms section, as block
// offsets, and of their items area (which starts at block offset 2).
namespace comms_layout {

constexpr std::int64_t kItemsAreaOffset = 2;
constexpr std::int64_t kItemsAreaBytes = 7718;

// Serial template.
constexpr std::int64_t kSerialCarrierDetect = 7900;
constexpr std::int64_t kSerialDiagnostic = 7904;
constexpr std::int64_t kSerialName = 7908;
// CAN template.
constexpr std::int64_t kCanBus = 7880;
constexpr std::int64_t kCanDiagnostic = 7890;
constexpr std::int64_t kCanName = 7894;
constexpr std::int64_t kCanNameBytes = 128;
constexpr std::int64_t kCanExpanderSerialType = 8022;

// Items area.
constexpr std::int64_t kItemCount = 256;
constexpr std::int64_t kItemBytes = 30;
constexpr std::int64_t kMessageCount = 16;
constexpr std::int64_t kItemsPerMessage = 16;
constexpr std::int64_t kFormat = 7680;
constexpr std::int64_t kCompound = 7684;
constexpr std::int64_t kCounts = 7686;

// Item record.
constexpr std::int64_t kItemReceived = 0;
constexpr std::int64_t kItemOffset = 4;
constexpr std::int64_t kItemLength = 6;
constexpr std::int64_t kItemMask = 8;
constexpr std::int64_t kItemMultiplier = 10;
constexpr std::int64_t kItemDivisor = 12;
constexpr std::int64_t kItemAdder = 14;
constexpr std::int64_t kItemDisabled = 20;
constexpr std::int64_t kItemTransmitted = 22;

// Whether the template has any item: a count in its single list or, with
// compound messages, in any message.
inline bool HasCommsItems(const CTreeImageView& itemsArea)
{
    if (itemsArea.Int16(kCounts) != 0)
        return true;
    if (itemsArea.Int16(kCompound) == 0)
        return false;
    for (std::int64_t m = 1; m < kMessageCount; ++m)
        if (itemsArea.Int16(kCounts + 2 * m) != 0)
            return true;
    return false;
}

// The zero-terminated text of at most bytes bytes at offset of block; what
// lies outside the block is not read.
inline std::string FieldText(const CTreeImageView& block, std::int64_t offset, std::int64_t bytes)
{
    if (offset < 0)
        return {};
    const CTreeImageView field = block.Area(offset, std::min(bytes, block.Size() - offset));
    return field ? FixedFieldText(reinterpret_cast<const char*>(field.Data()), static_cast<std::size_t>(field.Size()))
                 : std::string();
}

} // namespace comms_layout
