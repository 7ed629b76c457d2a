#pragma once

#include <string>
#include <vector>

namespace qrn {

// A location's TXT text: the items in record order, each cut at its first
// zero byte, made valid UTF-8 (malformed bytes become U+FFFD), enclosed in
// double quotes and separated by single spaces. `repaired` tells whether any
// byte was replaced.
std::string FormatTxtRecord(const std::vector<std::string>& items, bool* repaired = nullptr);

} // namespace qrn
