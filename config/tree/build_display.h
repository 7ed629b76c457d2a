/*
 * Builds the "Display" branch: buttons, output channels, one system per display mode and the
 * backlight. Most fields of a mode are read through a view of its own record, with offsets
 * relative to that record, while the button, page and brightness channels and the mode conditions
 * are read at offsets in the whole display block. Mixing up the two bases would read unrelated
 * bytes. The offsets in display_layout are stored positions and have to match the device
 * configuration image.
 */
#pragma once

#include "channels/references/image_sections.h"
#include "config/tree/device_config_tree.h"

#include <array>
#include <cstdint>
#include <string>

namespace display_layout {

constexpr std::int64_t kModeBytes = image_sections::kDisplayModeBytes;
constexpr std::int32_t kModeCount = image_sections::kDisplayModeCount;

// Fields of one display mode record.
constexpr std::int64_t kCentre = 56;
// Offsets from here to kNumericShowChannel are counted inside a mode record or one of its parts,
// not from the start of the display block.
constexpr std::int64_t kBarGraphInput = 112;
constexpr std::int64_t kBarGraphLimit = 150;
constexpr std::int64_t kBottomLines = 190;
constexpr std::int32_t kBottomLineCount = 20;
constexpr std::int64_t kBottomLineBytes = 192;
constexpr std::int32_t kLineValueCount = 3;
constexpr std::int64_t kLineValueBytes = 62;
constexpr std::int64_t kOverrideLines = 4034;
constexpr std::int32_t kOverrideLineCount = 4;
constexpr std::int64_t kOverrideLineBytes = 204;
constexpr std::int64_t kOverrideCondition = 4230 - kOverrideLines;
constexpr std::int64_t kNumerics = 4860;
// Each position holds three variants of 66 bytes, 198 in all, within a stride of 204. The strides
// must not be derived from one another.
constexpr std::int64_t kNumericPositionBytes = 204;
constexpr std::int64_t kNumericVariantBytes = 66;
constexpr std::int64_t kNumericShowMode = 32;
constexpr std::int64_t kNumericShowChannel = 36;
// The numeric is shown while its show channel is true.
constexpr std::int16_t kShowWhileChannelTrue = 2;

// Settings common to the display, behind the three mode records.
constexpr std::int64_t kModeConditions = 17364;
constexpr std::int64_t kModeConditionBytes = 114;
constexpr std::int32_t kModeConditionCount = 4;
constexpr std::int64_t kModeChannel = 17840;
constexpr std::int64_t kBrightness = 17848;
constexpr std::int64_t kPageUp = 17862;
constexpr std::int64_t kPageDown = 17866;
constexpr std::int64_t kPageReset = 17870;
constexpr std::int64_t kPageChannel = 17874;

} // namespace display_layout

template <class Dev>
void CDeviceConfigTree<Dev>::BuildDisplaySystems(System* parent, const CTreeImageView& block)
{
    using namespace display_layout;
    if (!block)
        return;
    System* display = CreateSystem("Display", 60, parent);

    System* buttons = CreateSystem("Buttons", 61, display);
    // These first four channels lie at the start of the block, in the range of the first mode
    // record; the fields read from that record begin at 56, so they do not meet.
    AddInputField(buttons, block, 0, "mode");
    AddInputField(buttons, block, 4, "clear");
    AddInputField(buttons, block, 8, "next");
    AddInputField(buttons, block, 12, "previous");
    AddInputField(buttons, block, kPageUp, "page up");
    AddInputField(buttons, block, kPageDown, "page down");
    AddInputField(buttons, block, kPageReset, "page reset");
    FinishSystem(buttons);

    System* outputs = CreateSystem("Output channels", 62, display);
    AddOutputField(outputs, block, kModeChannel, "Display mode channel");
    AddOutputField(outputs, block, kPageChannel, "Display page channel");
    FinishSystem(outputs);

    static constexpr std::array<const char*, 3> kPositions = {"Top", "Left", "Right"};
    static constexpr std::array<const char*, 3> kVariants = {"Default", "Override 1", "Override 2"};
    // The stored mode names are read only when all three mode records are there.
    const std::uint8_t* names = block.Fits(0, kModeCount * kModeBytes) ? block.Data() : nullptr;
    for (std::int32_t m = 0; m < kModeCount; ++m) {
        const CTreeImageView record = block.Record(0, kModeBytes, m, kModeCount);
        System* mode = CreateSystem(GetDisplayModeName(names, m, true), 63, display);
        AddInputField(mode, record, kCentre, "Centre");
        AddInputField(mode, record, kBarGraphInput, "Bar graph input");
        AddInputField(mode, record, kBarGraphLimit, "Bar graph limit");
        for (std::int32_t line = 1; line <= kBottomLineCount; ++line)
            for (std::int32_t value = 1; value <= kLineValueCount; ++value)
                AddInputField(mode, record,
                              kBottomLines + kBottomLineBytes * (line - 1) + kLineValueBytes * (value - 1),
                              "Bottom line " + std::to_string(line) + " value " + std::to_string(value));
        for (std::int32_t line = 1; line <= kOverrideLineCount; ++line) {
            const std::int64_t first = kOverrideLines + kOverrideLineBytes * (line - 1);
            for (std::int32_t value = 1; value <= kLineValueCount; ++value)
                AddInputField(mode, record, first + kLineValueBytes * (value - 1),
                              "Bottom override line " + std::to_string(line) + " value " + std::to_string(value));
            AddInputField(mode, record, first + kOverrideCondition,
                          "Bottom override line " + std::to_string(line) + " condition");
        }
        for (std::size_t p = 0; p < kPositions.size(); ++p) {
            for (std::size_t v = 0; v < kVariants.size(); ++v) {
                // "Right numeric Override 2" has p = 2 and v = 2: 4860 + 2 * 204 + 2 * 66 = 5400,
                // with its show mode at 5432 and show channel at 5436.
                const std::int64_t numeric = kNumerics + kNumericPositionBytes * static_cast<std::int64_t>(p) +
                                             kNumericVariantBytes * static_cast<std::int64_t>(v);
                const std::string label = std::string(kPositions[p]) + " numeric " + kVariants[v];
                AddInputField(mode, record, numeric, label);
                // In other show modes the show channel is not listed, whatever the field contains.
                if (record.Int16(numeric + kNumericShowMode) == kShowWhileChannelTrue)
                    AddInputField(mode, record, numeric + kNumericShowChannel, "Show " + label);
            }
        }
        // The conditions of a mode sit behind the mode records, so they are taken from block and
        // not from record. The third mode's start at 17364 + 2 * 114 = 17592.
        AddConditionInputs(mode, block.Area(kModeConditions + kModeConditionBytes * m, kModeConditionCount * kComparisonBytes),
                           kModeConditionCount, "Mode");
        FinishSystem(mode);
    }

    System* backlight = CreateSystem("Backlight", 64, display);
    AddInputField(backlight, block, kBrightness, "brightness input");
    FinishSystem(backlight);
    FinishSystem(display);
}
