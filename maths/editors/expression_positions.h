#pragma once

#include <cstdint>
#include <string>

// The expression box counts a line break as one character; the texts it is
// compiled from hold every line break as CR LF.

// A box position as an index of the CR-LF text.
std::int32_t BoxToTextPosition(const std::string& crlfText, std::int32_t boxPosition);
// An index of the CR-LF text as a box position.
std::int32_t TextToBoxPosition(const std::string& crlfText, std::int32_t textPosition);
// The characters in front of the text that the compiler trims off; its error
// positions and the function help's caret count from behind them.
std::int32_t LeadingTrimmedLength(const std::string& text);
