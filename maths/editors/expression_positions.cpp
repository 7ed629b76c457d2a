/*
 * Converts positions by counting the carriage returns in front of them, adding them one way and
 * subtracting them the other.
 */
#include "maths/editors/expression_positions.h"

#include "foundation/string_utils.h"

std::int32_t BoxToTextPosition(const std::string& crlfText, std::int32_t boxPosition)
{
    // Every carriage return met moves the end of the scan on by one.
    std::int32_t end = boxPosition;
    // In "ab\r\ncd" box position 3 meets one return and becomes index 4, the "c".
    for (std::int32_t i = 0; i < end && i < static_cast<std::int32_t>(crlfText.size()); ++i) {
        if (crlfText[static_cast<std::size_t>(i)] == '\r')
            ++end;
    }
    return end;
}

std::int32_t TextToBoxPosition(const std::string& crlfText, std::int32_t textPosition)
{
    std::int32_t returns = 0;
    for (std::int32_t i = 0; i < textPosition && i < static_cast<std::int32_t>(crlfText.size()); ++i) {
        if (crlfText[static_cast<std::size_t>(i)] == '\r')
            ++returns;
    }
    // Indexes 2 and 3 of "ab\r\ncd", the two halves of the break, both give box position 2.
    return textPosition - returns;
}

std::int32_t LeadingTrimmedLength(const std::string& text)
{
    return static_cast<std::int32_t>(text.size() - TrimLeftString(text).size());
}
