#pragma once

#include "config/tree/device_config_tree.h"

#include <cstdint>
#include <string>

namespace panel_studio_layout {

// The block is a list of CAN messages packed one after the other, each a
// header and its items; it ends at a zero mark, after 200 messages or at
// the end of the block, whichever comes first.
constexpr std::int32_t kMaxEntries = 200;
constexpr std::int64_t kHeaderBytes = 16;
constexpr std::int64_t kItemCountOffset = 8;
constexpr std::int64_t kItemBytes = 8;
constexpr std::int64_t kItemChannel = 4;
constexpr std::uint16_t kKindMask = 0x000F;
constexpr std::uint16_t kKindValue16 = 3;
constexpr std::uint16_t kKindValue32 = 5;

} // namespace panel_studio_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildPanelStudioChannelSystems(System* parent, const CTreeImageView& block)
{
    using namespace panel_studio_layout;
    if (!block)
        return;
    System* panel = CreateSystem("Panel Studio", 91, parent);
    System* channels = CreateSystem("Channels", 92, panel);
    std::int32_t number = 0;
    std::int64_t position = 0;
    bool inside = true;
    for (std::int32_t entry = 0; entry < kMaxEntries && inside; ++entry) {
        if (!block.Fits(position, kHeaderBytes) || block.Int16(position) == 0)
            break;
        const std::uint16_t items = static_cast<std::uint16_t>(block.Int16(position + kItemCountOffset));
        position += kHeaderBytes;
        for (std::uint32_t i = 0; i < items; ++i, position += kItemBytes) {
            if (!block.Fits(position, kItemBytes)) {
                inside = false; // the items that fit are listed, the walk ends
                break;
            }
            const std::uint16_t kind = static_cast<std::uint16_t>(block.Int16(position)) & kKindMask;
            if ((kind == kKindValue16 || kind == kKindValue32) && block.IsChannelSet(position + kItemChannel))
                AddInputField(channels, block, position + kItemChannel, "Channel " + std::to_string(++number));
        }
    }
    FinishSystem(channels);
    FinishSystem(panel);
}
