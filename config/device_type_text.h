#pragma once

#include <optional>
#include <string>
#include <vector>

// The value texts of the device type lists: comma text of name=value pairs
// and their integers.

// The items of a comma text: commas and blanks separate items, double quotes
// group (a doubled quote inside them is one quote); empty items are dropped.
std::vector<std::string> SplitCommaText(const std::string& text);

// The value of the first name=value item whose name equals name without
// regard to ASCII case; nothing when there is none.
std::optional<std::string> CommaTextValue(const std::vector<std::string>& items, const std::string& name);

// A 32-bit integer: an optional sign, then decimal digits or hexadecimal
// ones behind "$" or "0x"; nothing for any other text or a value outside
// 32 bits.
std::optional<long long> ParseIntegerText(const std::string& text);
