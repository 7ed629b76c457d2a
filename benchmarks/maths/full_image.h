/*
 * Builds a zero-filled logger image in memory and writes three regions of it through Put, each
 * with its own running offset, so the regions can be filled in any order.
 */
#pragma once

#include "channels/references/image_sections.h"
#include "channels/references/image_word.h"

#include <cstdint>
#include <vector>

namespace benchimage {

inline void Put(std::vector<std::uint8_t>& image, std::int32_t offset, std::int16_t value)
{
    SetImageWord(image, offset, value);
}

// An image whose variable parts are full: a packet table of 300 telemetry
// channels in 13 groups, Panel Studio messages filling their block and a
// maths code block of 300 expressions.
inline std::vector<std::uint8_t> FullImage()
{
    namespace is = image_sections;
    std::vector<std::uint8_t> image(is::kImageSize, 0);

    const std::int32_t table = is::kComms + 548548;
    Put(image, is::kComms + 548452, 13);
    std::int32_t at = table;
    for (int group = 0; group < 13; ++group) {
        // 24 + 12 * 23 gives the 300 channels; with a 20-byte header per group and 8 bytes per
        // channel the table takes 2660 bytes.
        const int channels = group < 1 ? 24 : 23;
        Put(image, at + 2, static_cast<std::int16_t>(channels));
        at += 20;
        for (int c = 0; c < channels; ++c, at += 8)
            Put(image, at, static_cast<std::int16_t>(100 + c));
    }

    at = is::kPanelStudio;
    const std::int32_t end = is::kPanelStudio + is::kPanelStudioBytes;
    // An entry takes 16 + 4 * 8 = 48 bytes and is started only if it fits whole, so nothing is
    // written past the block; 200 entries is the upper limit.
    for (int entry = 0; entry < 200 && at + 16 + 4 * 8 <= end; ++entry) {
        Put(image, at, 1);
        Put(image, at + 8, 4);
        at += 16;
        for (int item = 0; item < 4; ++item, at += 8) {
            Put(image, at, item % 2 == 0 ? 3 : 5);
            Put(image, at + 4, static_cast<std::int16_t>(200 + item));
        }
    }

    std::int32_t word = 0;
    auto code = [&](std::int16_t value) { Put(image, is::kAdvancedMaths + 2 * word++, value); };
    for (int expression = 0; expression < 300; ++expression) {
        // The comma operator runs the calls left to right, which keeps the words in order; each
        // expression takes 10 words, 6000 bytes for all 300.
        code(301), code(static_cast<std::int16_t>(10 + expression)), code(0);
        code(301), code(11), code(0);
        code(200);
        code(302), code(static_cast<std::int16_t>(1000 + expression)), code(0);
    }
    return image;
}

} // namespace benchimage
