#pragma once

// Old images filled with a pattern in which every byte tells its offset
// apart from its neighbours', so that a block found at its destination was
// moved from the right place.

#include "conversion/cfg_convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace steptest {

inline std::uint8_t PatternByte(std::size_t offset)
{
    return static_cast<std::uint8_t>((offset * 7 + (offset >> 8) * 13 + (offset >> 16) * 31 + 1) & 0xFF);
}

inline std::vector<std::uint8_t> PatternImage(std::size_t size)
{
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = PatternByte(i);
    return image;
}

inline std::int16_t Get16(const std::vector<std::uint8_t>& image, std::size_t offset)
{
    return static_cast<std::int16_t>(image.at(offset) | (image.at(offset + 1) << 8));
}

inline void Put16(std::vector<std::uint8_t>& image, std::size_t offset, std::int16_t value)
{
    image.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    image.at(offset + 1) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

inline std::int32_t Get32HighFirst(const std::vector<std::uint8_t>& image, std::size_t offset)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(Get16(image, offset))) << 16) |
                                     static_cast<std::uint16_t>(Get16(image, offset + 2)));
}

// Runs the step over old (at the from-version), the new image pre-filled
// with 0xCC so that bytes the step fails to write show.
inline std::vector<std::uint8_t> RunStep(ICfgConvert& step, const std::vector<std::uint8_t>& old)
{
    std::vector<std::uint8_t> image(static_cast<std::size_t>(step.GetImageSize()), 0xCC);
    EXPECT_TRUE(step.Convert(image.data(), static_cast<std::int16_t>(step.GetFromVersion() * 10), old.data(), old.size()));
    return image;
}

// Whether new[target, +length) holds old[source, +length).
inline ::testing::AssertionResult Moved(const std::vector<std::uint8_t>& image, std::size_t target,
                                        const std::vector<std::uint8_t>& old, std::size_t source, std::size_t length)
{
    if (target + length > image.size() || source + length > old.size())
        return ::testing::AssertionFailure() << "range outside the images";
    for (std::size_t i = 0; i < length; ++i) {
        if (image[target + i] != old[source + i])
            return ::testing::AssertionFailure()
                   << "byte " << i << " of " << source << " -> " << target << " (" << length << ") differs";
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Zero(const std::vector<std::uint8_t>& image, std::size_t first, std::size_t length)
{
    if (first + length > image.size())
        return ::testing::AssertionFailure() << "range outside the image";
    for (std::size_t i = 0; i < length; ++i) {
        if (image[first + i] != 0)
            return ::testing::AssertionFailure() << "byte " << first + i << " is " << int(image[first + i]);
    }
    return ::testing::AssertionSuccess();
}

} // namespace steptest
