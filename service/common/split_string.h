#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qrn {

// Splits at every occurrence of the separator (one or more characters); the
// list is cleared first. "a;;b" gives a, an empty part and b; "a;" only a; an
// empty text no part. Returns the number of parts.
std::size_t SplitString(const std::string& text, const char* separator, std::vector<std::string>& parts);
std::size_t SplitString(const std::wstring& text, const wchar_t* separator, std::vector<std::wstring>& parts);

} // namespace qrn
