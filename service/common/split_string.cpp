#include "service/common/split_string.h"

namespace qrn {

namespace {

template <typename String>
std::size_t Split(const String& text, const String& separator, std::vector<String>& parts)
{
    parts.clear();
    typename String::size_type position = 0;
    // An empty separator would match everywhere without moving on.
    while (!separator.empty() && position < text.size()) {
        const auto found = text.find(separator, position);
        if (found == String::npos)
            break;
        parts.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
    if (position < text.size())
        parts.push_back(text.substr(position));
    return parts.size();
}

} // namespace

std::size_t SplitString(const std::string& text, const char* separator, std::vector<std::string>& parts)
{
    return Split(text, std::string(separator ? separator : ""), parts);
}

std::size_t SplitString(const std::wstring& text, const wchar_t* separator, std::vector<std::wstring>& parts)
{
    return Split(text, std::wstring(separator ? separator : L""), parts);
}

} // namespace qrn
