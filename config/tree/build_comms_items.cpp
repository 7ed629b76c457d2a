/*
 * Lists the items of a communications template as inputs when transmitted and as outputs when
 * received. AddCommsItems walks either one flat list or the slots of several compound messages,
 * and GetCommsItemDescription supplies the text that becomes each item's role. Counts come from
 * the image and are bounded before they are used as loop limits.
 */
#include "config/tree/comms_template_layout.h"
#include "config/tree/device_config_tree.h"
#include "foundation/support_routines.h"

#include <cstdio>
#include <span>
#include <string>

namespace {

// A count read from the image, with 0..limit kept and anything else
// (too large or negative) taken as the limit.
std::int64_t BoundedCount(std::int16_t count, std::int64_t limit)
{
    // With a limit of 10, a count of 3 stays 3, while 11 and -1 both become 10.
    return (count < 0 || count >= limit) ? limit : count;
}

std::span<const std::uint8_t> Bytes(const CTreeImageView& view)
{
    // The span only refers to the image's bytes and is valid no longer than they are.
    return {view.Data(), static_cast<std::size_t>(view.Size())};
}

template <class... Args>
std::string Format(const char* format, Args... args)
{
    // Longer text would be cut at 63 characters; the longest piece used here, three 16-bit numbers
    // with labels, takes 36.
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

// One input (transmitted) or output (received) of list per item of the
// template's single list or of each of its compound messages.
template <class Dev>
void CDeviceConfigTree<Dev>::AddCommsItems(System* list, const CTreeImageView& itemsArea, bool transmit)
{
    using namespace comms_layout;
    // Checking the whole area once covers the counts and item records read below.
    if (list == nullptr || !itemsArea.Fits(0, kItemsAreaBytes))
        return;
    const auto addItem = [&](const CTreeImageView& item, const std::string& role) {
        if (transmit) {
            AddInputField(list, item, kItemTransmitted, role);
            return;
        }
        // Only received items are dropped when disabled or without a channel; transmitted ones go
        // straight to AddInputField.
        if (item.Int16(kItemDisabled) != 0 || !item.IsChannelSet(kItemReceived))
            return;
        Channel* node = GetChannel(item.Chanx(kItemReceived));
        if (CheckItemModeCompatible(Bytes(itemsArea), Bytes(item)))
            node->SetFlags(tree_flags::kChannel32Bit);
        list->AddOutput(node, role);
    };
    if (itemsArea.Int16(kCompound) != 0) {
        // Messages may repeat a channel without a conflict.
        list->SetFlags(tree_flags::kSystemRepeatsOutputs);
        for (std::int64_t m = 0; m < kMessageCount; ++m) {
            // The counts are 16-bit words, one per message, hence the step of 2.
            const std::int64_t n = BoundedCount(itemsArea.Int16(kCounts + 2 * m), kItemsPerMessage);
            for (std::int64_t j = 0; j < n; ++j) {
                // Every message owns a fixed run of kItemsPerMessage slots, however few it uses,
                // so message 2 starts at slot 2 * kItemsPerMessage and is shown as Id[3].
                const CTreeImageView item = itemsArea.Record(0, kItemBytes, kItemsPerMessage * m + j, kItemCount);
                const std::string description =
                    GetCommsItemDescription(itemsArea, item, static_cast<std::int32_t>(j + 1));
                addItem(item, "Id[" + std::to_string(m + 1) + "] " + description);
            }
        }
        return;
    }
    // A flat list takes its length from the first count word and may use all the slots.
    const std::int64_t n = BoundedCount(itemsArea.Int16(kCounts), kItemCount);
    for (std::int64_t j = 0; j < n; ++j) {
        const CTreeImageView item = itemsArea.Record(0, kItemBytes, j, kItemCount);
        addItem(item, GetCommsItemDescription(itemsArea, item, static_cast<std::int32_t>(j + 1)));
    }
}

template <class Dev>
std::string CDeviceConfigTree<Dev>::GetCommsItemDescription(const CTreeImageView& itemsArea,
                                                            const CTreeImageView& item, std::int32_t number) const
{
    using namespace comms_layout;
    // Bit 0 of the creation value selects the detailed text; without it the third item is simply
    // "Item 3".
    if ((GetCreationValue() & 1) == 0)
        return "Item " + std::to_string(number);
    const std::int16_t format = itemsArea.Int16(kFormat);
    const bool delimited = format == 3 || format == 4;
    const bool decimal = format == 2 || format == 4;
    const bool hasLength = format == 0 || format == 1 || format == 2 || format == 5;
    // Going through the unsigned type keeps a negative word to 16 bits: -1 shows as FFFF or 65535.
    const unsigned mask = static_cast<std::uint16_t>(item.Int16(kItemMask));
    std::string text = delimited ? "var:" : "off:";
    text += Format("%3d, ", item.Int16(kItemOffset));
    if (hasLength)
        text += Format("len:%3d, ", item.Int16(kItemLength));
    // Format 2 with offset 4, length 2, multiplier 1, divisor 10, adder 0 and mask 255 gives "off:
    // 4, len:  2, mul:  1, div: 10, add:  0, mod: 255".
    text += Format("mul:%3d, div:%3d, add:%3d, ", item.Int16(kItemMultiplier), item.Int16(kItemDivisor),
                   item.Int16(kItemAdder));
    text += decimal ? Format("mod:%4d", static_cast<int>(mask)) : Format("mask:0x%4X", mask);
    return text;
}

#define KVR_INSTANTIATE_COMMS_ITEMS(Kind)                                                                 \
    template void CDeviceConfigTree<Kind>::AddCommsItems(System*, const CTreeImageView&, bool);           \
    template std::string CDeviceConfigTree<Kind>::GetCommsItemDescription(                                \
        const CTreeImageView&, const CTreeImageView&, std::int32_t) const;

KVR_INSTANTIATE_COMMS_ITEMS(Dev_WFT)
KVR_INSTANTIATE_COMMS_ITEMS(Dev_RQV3)
KVR_INSTANTIATE_COMMS_ITEMS(Dev_NQV3)
KVR_INSTANTIATE_COMMS_ITEMS(Dev_HQV3)
